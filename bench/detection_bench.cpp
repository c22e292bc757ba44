/*
 * Measures one scan of the game detector, over a made-up process list and over the live table,
 * with a bare process snapshot for comparison. Both scan benchmarks use a made-up catalogue and
 * Steam library, and load that library before the timed loop so that its loading is not part of
 * the figures.
 */
#include "ProcessFiller.h"
#include "games/GameDetector.h"
#include "processes/ProcessSnapshot.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int ProcessCount = 500;
constexpr int SteamApps = 200;

QString steamFolder(int appId)
{
    // The trailing backslash lets fakeProcesses append a file name directly.
    return QStringLiteral("\\home\\player\\.steam\\steam\\steamapps\\common\\game %1\\").arg(appId);
}

SteamFolders fakeSteamLibrary()
{
    SteamFolders folders;
    // The ids run 10, 20 up to 2000, so 1230 and 450, used by the fake processes, are among them.
    for (int id = 1; id <= SteamApps; ++id)
        folders.insert(id * 10, steamFolder(id * 10));
    return folders;
}

// A desktop's worth of processes: system programs, browser and chat helpers,
// and a Steam game with its helpers near the end of the list, so every profile
// rule and the Steam weighting walk the whole list.
QList<ProcessInfo> fakeProcesses(bool withProfileGame)
{
    QList<ProcessInfo> processes;
    const QString common[] = {QStringLiteral("systemd"), QStringLiteral("bash"), QStringLiteral("kworker"),
                              QStringLiteral("pipewire"), QStringLiteral("chrome"), QStringLiteral("discord"),
                              QStringLiteral("steamwebhelper"), QStringLiteral("gnome-shell")};
    // 496 entries, 62 of each name, leave room for the four below to make 500.
    for (int i = 0; i < ProcessCount - 4; ++i) {
        const QString exe = common[i % 8];
        processes.append({static_cast<quint32>(1000 + i), exe, QStringLiteral("\\usr\\bin\\") + exe,
                          static_cast<quint64>(i) * 4096, ::getuid()});
    }
    processes.append({9001, QStringLiteral("game.exe"), steamFolder(1230) + QLatin1String("bin\\game.exe"), 3ULL << 30, ::getuid()});
    processes.append({9002, QStringLiteral("crashpad_handler"), steamFolder(1230) + QLatin1String("crashpad_handler"),
                      1ULL << 20, ::getuid()});
    processes.append({9003, QStringLiteral("other.exe"), steamFolder(450) + QLatin1String("other.exe"), 1ULL << 30, ::getuid()});
    // Only this last entry depends on the argument, so both variants scan a list of the same
    // length.
    processes.append({9004, withProfileGame ? QStringLiteral("rustclient.exe") : QStringLiteral("sleep"),
                      QString(), 1ULL << 20, ::getuid()});
    return processes;
}

GameDetector::CatalogueLookups fakeCatalogue()
{
    return {[](int id) { return QStringLiteral("Game %1").arg(id); }, [](const QString&) { return QList<int>{1230}; },
            [](const QString& name) { return name; }};
}

// The first scan starts the library scan; let its result arrive.
void loadSteamLibrary(GameDetector& detector)
{
    // The order matters: scan puts the library work on the global pool, waitForDone lets it
    // finish, and processEvents delivers the result queued for this thread. It needs the
    // application object made in main.
    detector.scan();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

void detectionScanFakeList(benchmark::State& state)
{
    const QList<ProcessInfo> processes = fakeProcesses(state.range(0) != 0);
    GameDetector detector(fakeCatalogue());
    // The list is captured by reference, so it must be declared before the detector and outlive
    // it. Returning it shares Qt's data instead of copying 500 entries.
    detector.setProcessSource([&processes] { return processes; });
    detector.setSteamLibraryScan(fakeSteamLibrary);
    loadSteamLibrary(detector);
    for (auto _ : state)
        detector.scan();
    // The label names the game found, which shows whether the two variants really chose
    // differently.
    state.SetLabel(detector.runningGame().toStdString());
    state.counters["processes"] = static_cast<double>(processes.size());
}
BENCHMARK(detectionScanFakeList)->Arg(0)->Arg(1)->ArgName("profileGame")->Unit(benchmark::kMicrosecond);

void liveProcessSnapshot(benchmark::State& state)
{
    const ProcessFiller filler(ProcessCount);
    std::size_t seen = 0;
    for (auto _ : state)
        seen = platform::snapshotProcesses().size();
    state.counters["processes"] = static_cast<double>(seen);
}
BENCHMARK(liveProcessSnapshot)->Unit(benchmark::kMillisecond);

void detectionScanLive(benchmark::State& state)
{
    const ProcessFiller filler(ProcessCount);
    GameDetector detector(fakeCatalogue());
    detector.setSteamLibraryScan(fakeSteamLibrary);
    loadSteamLibrary(detector);
    for (auto _ : state)
        detector.scan();
    // Taken after the loop, off the clock, while the filler's children are still alive and
    // counted.
    state.counters["processes"] = static_cast<double>(takeProcessSnapshot().size());
}
BENCHMARK(detectionScanLive)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

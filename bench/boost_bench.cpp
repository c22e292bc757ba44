/*
 * Measures boosting a game and cleaning a folder tree, each beside a baseline: a process snapshot
 * for the boost, du and find for the cleaner. The boost benchmarks fill the process table with
 * idle children and take the first child as the game, through a system object that shows only
 * those children under their real user. The cleaner benchmarks build their files in a temporary
 * directory.
 */
#include "ProcessFiller.h"
#include "boost/PcCleaner.h"
#include "boost/SystemBoost.h"

#include "boost/LinuxBoostSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int ProcessCount = 500;
constexpr int FileCount = 100000;
constexpr int FilesPerFolder = 1000;

// The live process table, but only this benchmark's children belong to the
// game's user: the calming step reads every candidate's user from the machine
// and changes only ours.
class OwnChildren : public platform::LinuxBoostSystem {
public:
    explicit OwnChildren(const std::vector<pid_t>& children)
        : m_children(children.begin(), children.end())
    {
    }
    std::optional<std::uint32_t> realUid(std::uint32_t pid) override
    {
        // The real lookup runs for every process, also for those disguised afterwards, so its cost
        // stays in the measurement. A foreign process then gets ~0u, which is no valid user id,
        // while a failed lookup stays empty.
        const auto uid = platform::LinuxBoostSystem::realUid(pid);
        if (!uid || !m_children.count(static_cast<pid_t>(pid)))
            return uid ? std::optional(~0u) : std::nullopt;
        return uid;
    }

private:
    std::set<pid_t> m_children;
};

// The filler adds nothing when the machine already runs as many processes:
// then there is no game of our own to boost.
bool haveChildren(const ProcessFiller& filler, benchmark::State& state)
{
    if (!filler.children().empty())
        return true;
    // This only marks the run as skipped. The caller must still return on false, because it goes
    // on to call front() on the list of children.
    state.SkipWithError("the process table already holds the benchmark's size");
    return false;
}

void liveSnapshotBaseline(benchmark::State& state)
{
    // Made before the loop, so starting the children is not timed; it lives to the end of the
    // function, so they are there for each snapshot.
    const ProcessFiller filler(ProcessCount);
    std::size_t seen = 0;
    for (auto _ : state)
        seen = platform::snapshotProcesses().size();
    state.counters["processes"] = static_cast<double>(seen);
}
BENCHMARK(liveSnapshotBaseline)->Unit(benchmark::kMillisecond);

// apply and restore timed apart, each against the snapshot above.
void boostStep(benchmark::State& state, bool timeApply)
{
    const ProcessFiller filler(ProcessCount);
    if (!haveChildren(filler, state))
        return;
    // The order of these locals matters: boost holds the address of system, and destruction runs
    // backwards, so boost goes first, then system, and the children are killed last.
    OwnChildren system(filler.children());
    const auto game = static_cast<std::uint32_t>(filler.children().front());
    SystemBoost boost(&system);
    int calmed = 0;
    for (auto _ : state) {
        // The timer runs at the start and end of each pass. With timeApply false the pause covers
        // apply; with true it covers restore.
        if (!timeApply)
            state.PauseTiming();
        // The five switches are the same as in boostPairedWithScan, so both benchmarks time the
        // same work.
        calmed = boost.apply(game, QStringLiteral("sleep-game"), {true, true, false, true, false}).value(2).count;
        if (timeApply)
            state.PauseTiming();
        else
            state.ResumeTiming();
        // Needed in the apply run too: without it each later apply would start from an already
        // boosted system.
        boost.restore();
        if (timeApply)
            state.ResumeTiming();
    }
    state.counters["calmed"] = calmed;
}

void boostApply(benchmark::State& state)
{
    boostStep(state, true);
}
BENCHMARK(boostApply)->Unit(benchmark::kMillisecond);

void boostRestore(benchmark::State& state)
{
    boostStep(state, false);
}
BENCHMARK(boostRestore)->Unit(benchmark::kMillisecond);

double threadCpuMs()
{
    // This clock counts only CPU time of the calling thread, so waiting and work in other
    // processes are left out. 2 s and 500000 ns give 2000.5 ms.
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The scan, apply and restore in turn within each iteration, on this thread's
// CPU clock: on a machine loaded by others the three see the same load, so
// their ratios hold where separate runs of the benchmarks above drift apart.
void boostPairedWithScan(benchmark::State& state)
{
    const ProcessFiller filler(ProcessCount);
    if (!haveChildren(filler, state))
        return;
    OwnChildren system(filler.children());
    const auto game = static_cast<std::uint32_t>(filler.children().front());
    SystemBoost boost(&system);
    double scanMs = 0;
    double applyMs = 0;
    double restoreMs = 0;
    int calmed = 0;
    for (auto _ : state) {
        // Four readings bound three steps, the end of one being the start of the next. Readings of
        // 0, 4, 10 and 12 ms add 4 to the scan, 6 to apply and 2 to restore, which makes
        // applyPerScan 1.5.
        const double start = threadCpuMs();
        benchmark::DoNotOptimize(platform::snapshotProcesses());
        const double scanned = threadCpuMs();
        calmed = boost.apply(game, QStringLiteral("sleep-game"), {true, true, false, true, false}).value(2).count;
        const double applied = threadCpuMs();
        boost.restore();
        const double restored = threadCpuMs();
        scanMs += scanned - start;
        applyMs += applied - scanned;
        restoreMs += restored - applied;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["calmed"] = calmed;
    state.counters["scanMs"] = scanMs / iterations;
    state.counters["applyMs"] = applyMs / iterations;
    state.counters["restoreMs"] = restoreMs / iterations;
    // The ratios are taken from the sums, as the number of iterations would cancel out.
    state.counters["applyPerScan"] = applyMs / scanMs;
    state.counters["restorePerScan"] = restoreMs / scanMs;
}
BENCHMARK(boostPairedWithScan)->Unit(benchmark::kMillisecond);

// 100 folders of 1000 small files, made outside the timing.
QString makeTree(const QString& root)
{
    const QString tree = root + QStringLiteral("/Temp");
    for (int folder = 0; folder < FileCount / FilesPerFolder; ++folder) {
        const QByteArray path = QFile::encodeName(tree + QStringLiteral("/d%1").arg(folder));
        QDir().mkpath(QString::fromLocal8Bit(path));
        for (int file = 0; file < FilesPerFolder; ++file) {
            const QByteArray name = path + "/f" + QByteArray::number(file);
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            // A file that cannot be created is left out silently; the files counter of the cleaner
            // benchmarks then shows a smaller number.
            if (fd >= 0) {
                ::write(fd, "0123456789", 10);
                ::close(fd);
            }
        }
    }
    return tree;
}

PcCleaner::Category crashesAt(const QString& tree)
{
    PcCleaner::Category category;
    category.key = QStringLiteral("crashes");
    category.folders = {tree};
    category.owner = ::getuid();
    return category;
}

void cleanerMeasure(benchmark::State& state)
{
    QTemporaryDir root;
    // One tree serves all iterations, since measuring leaves it in place; cleanerClean needs a new
    // one each time.
    const PcCleaner::Category category = crashesAt(makeTree(root.path()));
    std::int32_t files = 0;
    for (auto _ : state)
        files = PcCleaner::measure(category, QDateTime::currentDateTime()).files;
    state.counters["files"] = files;
}
BENCHMARK(cleanerMeasure)->Unit(benchmark::kMillisecond);

void duBaseline(benchmark::State& state)
{
    QTemporaryDir root;
    const QString tree = makeTree(root.path());
    // The quotes keep a temporary path with spaces in one piece. The time includes starting the
    // shell and du, not just the walk.
    const std::string command = "du -s '" + tree.toStdString() + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(duBaseline)->Unit(benchmark::kMillisecond);

void cleanerClean(benchmark::State& state)
{
    std::int32_t files = 0;
    for (auto _ : state) {
        // Cleaning uses up the tree, so each iteration builds another while the timer is stopped.
        state.PauseTiming();
        QTemporaryDir root;
        const PcCleaner::Category category = crashesAt(makeTree(root.path()));
        state.ResumeTiming();
        files = PcCleaner::clean(category, QDateTime::currentDateTime()).files;
    }
    state.counters["files"] = files;
}
// The count is fixed because each iteration first writes 100000 files off the clock; left to
// itself, the library would repeat until enough timed work had added up.
BENCHMARK(cleanerClean)->Unit(benchmark::kMillisecond)->Iterations(3);

void findDeleteBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir root;
        // The minimum depth of 1 empties the tree but keeps its top folder; -delete makes find
        // visit contents before their folder.
        const std::string command = "find '" + makeTree(root.path()).toStdString() + "' -mindepth 1 -delete";
        state.ResumeTiming();
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
}
BENCHMARK(findDeleteBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Initialize removes the options it knows from argv, so whatever is left afterwards is a
    // mistyped or foreign argument and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

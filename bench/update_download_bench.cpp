// An installer download of 400 MiB over loopback through the real
// UpdateController: the total time, the longest stall of the GUI thread
// while the download runs and while the installer is hashed again from disk
// (a 1 ms timer on it records the widest gap between its ticks), and the
// time of that second hash before the launch, against
// `openssl dgst -sha256` and `sha256sum` over the same file in the same run.
// The installer server and the manifest endpoint run on a thread of their own,
// so their work is not counted as the GUI thread's. Prints one line per figure;
// bench/README.md keeps them.
#include "InstallerServer.h"
#include "ServiceStandIn.h"
#include "UpdateEndpoints.h"
#include "settings/AppConfig.h"
#include "updates/InstallerLauncher.h"
#include "updates/Sha256.h"
#include "updates/UpdateController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <time.h>

namespace {

constexpr qint64 DownloadBytes = 0x19000000; // 400 MiB, the most the controller takes
constexpr qint64 BlockBytes = 65536;
static_assert(DownloadBytes % BlockBytes == 0 && BlockBytes % 256 == 0);
constexpr double MiB = 1024.0 * 1024.0;

// The server's generated body repeats every 256 bytes, so it is one block over and over.
QByteArray generatedSha256()
{
    QByteArray block(BlockBytes, Qt::Uninitialized);
    for (qint64 i = 0; i < BlockBytes; ++i)
        block[i] = InstallerServer::patternByte(i);
    Sha256 hash;
    for (qint64 done = 0; done < DownloadBytes; done += BlockBytes)
        hash.add(block);
    return hash.hexDigest();
}

// Measures up to the hand-over: the install itself is the elevated side's.
class NoLaunch : public InstallerLauncher {
public:
    void launch(std::shared_ptr<platform::InstallerFile>, const QString&, const SignedManifestCopy&,
                Done done) override
    {
        done({Outcome::Installed, 0, {}});
    }
};

// The manifest endpoint and the installer server, on their own thread.
class ServerSide {
public:
    ServerSide()
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
    }
    ~ServerSide()
    {
        QMetaObject::invokeMethod(&m_anchor, [this] { m_standIn.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // The manifest's address, or empty when the release could not be offered.
    QString offer(const QByteArray& sha256Hex)
    {
        QString address;
        QMetaObject::invokeMethod(
            &m_anchor,
            [&] {
                m_standIn = std::make_unique<ServiceStandIn>();
                if (!m_standIn->listen())
                    return;
                UpdateEndpoints* endpoints = UpdateEndpoints::install(*m_standIn);
                InstallerServer::Download download;
                download.generatedBytes = DownloadBytes;
                if (endpoints->offerDownload(QStringLiteral("9.0.0"), download, sha256Hex, DownloadBytes))
                    address = m_standIn->baseUrl() + QStringLiteral("/api/desktop/latest");
            },
            Qt::BlockingQueuedConnection);
        return address;
    }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<ServiceStandIn> m_standIn;
};

// The GUI thread's gaps between two ticks over one phase.
struct Stalls {
    qint64 longestNs = 0;
    // Where the longest gap ended, from the start of the download.
    qint64 longestAtNs = 0;
    // Gaps longer than a frame at 60 Hz.
    int framesMissed = 0;
    // The most CPU time the GUI thread spent between two ticks: its own work,
    // without the time it waited for a CPU on a loaded machine.
    qint64 longestBusyNs = 0;

    void note(qint64 from, qint64 to, qint64 busyNs)
    {
        longestBusyNs = std::max(longestBusyNs, busyNs);
        if (to - from > 16'666'667)
            ++framesMissed;
        if (to - from > longestNs) {
            longestNs = to - from;
            longestAtNs = to;
        }
    }
};

struct Figures {
    qint64 downloadNs = 0;
    // Until the installer is renamed.
    Stalls download;
    // From the rename to "ready": the second hash, from disk.
    Stalls verification;
    qint64 verifyNs = 0;
    int progressSignals = 0;
};

qint64 threadCpuNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// One download and install through the controller; the figures, or nullopt.
std::optional<Figures> measure(UpdateController& controller)
{
    Figures figures;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 lastTickCpu = threadCpuNs();
    bool done = false;
    Stalls* phase = &figures.download;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    // Closes the current gap at this moment, in the current phase.
    const auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        phase->note(lastTick, now, cpu - lastTickCpu);
        lastTick = now;
        lastTickCpu = cpu;
    };
    QObject::connect(&ticker, &QTimer::timeout, tick);
    QObject::connect(&controller, &UpdateController::progressChanged, [&] {
        ++figures.progressSignals;
        // Progress 1 comes once the download is renamed; the verification follows it.
        if (controller.progress() < 1.0 || phase != &figures.download)
            return;
        tick();
        figures.downloadNs = lastTick;
        phase = &figures.verification;
    });
    QObject::connect(&controller, &UpdateController::stateChanged, [&] {
        if (controller.state() == QLatin1String("downloading"))
            return;
        tick();
        ticker.stop();
        figures.verifyNs = lastTick - figures.downloadNs;
        done = true;
    });
    clock.start();
    ticker.start();
    controller.downloadAndInstall();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (controller.state() != QLatin1String("ready"))
        return std::nullopt;
    return figures;
}

// Seconds for `program arguments` to end, or -1 when it failed.
double timeOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

QString installerIn(const QString& productFolder)
{
    const QDir product(productFolder);
    for (const QString& folder : product.entryList({QStringLiteral("update-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir update(product.filePath(folder));
        const QStringList files = update.entryList(QDir::Files);
        if (!files.isEmpty())
            return update.filePath(files.first());
    }
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-update-bench"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.4.13"));

    const QByteArray sha256 = generatedSha256();
    ServerSide server;
    const QString address = server.offer(sha256);
    if (address.isEmpty()) {
        std::fprintf(stderr, "could not offer the release (stand-in or signer)\n");
        return 1;
    }

    AppConfig config(root.filePath(QStringLiteral("autostart")));
    UpdateController controller(&config);
    const QString productFolder = root.filePath(QStringLiteral("Quorvel"));
    controller.setManifestAddress(address);
    controller.setProductFolder(productFolder);
    controller.setInstallerLauncher(std::make_unique<NoLaunch>());
    controller.setQuitAction([] {});
    controller.check();
    while (controller.state() == QLatin1String("checking"))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (controller.state() != QLatin1String("available")) {
        std::fprintf(stderr, "the check ended in %s: %s\n", qPrintable(controller.state()),
                     qPrintable(controller.error()));
        return 1;
    }

    const std::optional<Figures> figures = measure(controller);
    if (!figures) {
        std::fprintf(stderr, "the download ended in %s: %s\n", qPrintable(controller.state()),
                     qPrintable(controller.error()));
        return 1;
    }
    const QString installer = installerIn(productFolder);
    const double seconds = double(figures->downloadNs) / 1e9;
    const double verify = double(figures->verifyNs) / 1e9;
    std::printf("download of %.0f MiB: %.2f s (%.0f MiB/s), %d progress signals\n", double(DownloadBytes) / MiB,
                seconds, double(DownloadBytes) / MiB / seconds, figures->progressSignals);
    const auto printStalls = [](const char* phase, const Stalls& stalls) {
        std::printf("longest GUI-thread stall %s: %.1f ms (target < 50 ms), ending %.0f ms in; "
                    "%d gaps over 16.7 ms; most GUI-thread CPU time between two ticks: %.1f ms\n",
                    phase, double(stalls.longestNs) / 1e6, double(stalls.longestAtNs) / 1e6, stalls.framesMissed,
                    double(stalls.longestBusyNs) / 1e6);
    };
    printStalls("during the download", figures->download);
    printStalls("during the hash from disk", figures->verification);
    std::printf("hash from disk before the launch: %.3f s (%.0f MiB/s)\n", verify, double(DownloadBytes) / MiB / verify);
    const double openssl = timeOf(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), installer});
    const double sha256sum = timeOf(QStringLiteral("sha256sum"), {installer});
    std::printf("openssl dgst -sha256 over the same file: %.3f s -> ratio %.2f (target <= 1.5)\n", openssl,
                openssl > 0 ? verify / openssl : 0.0);
    std::printf("sha256sum over the same file: %.3f s -> ratio %.2f\n", sha256sum,
                sha256sum > 0 ? verify / sha256sum : 0.0);
    return 0;
}

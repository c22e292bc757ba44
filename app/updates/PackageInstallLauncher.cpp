/*
 * Runs the elevated installer as a child process and turns the way it ends into one Result. launch
 * opens a socket pair, starts the elevation tool with one end as standard input, and leaves a
 * PackageFeed thread writing to the other. The process's signals then collect error text and
 * finish through a shared Running record, which owns the feed and the callback. Failures found
 * before that reach `done` directly, before launch returns.
 */
#include "updates/PackageInstallLauncher.h"

#include "settings/ProgramLayout.h"
#include "updates/PackageFeed.h"

#include "base/AdministeredFile.h"
#include "desktop/ElevationRefusal.h"
#include "desktop/InstallerFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr char InstallerName[] = "quorvel-install-update";

// The elevated installer's exit codes (helper/install UpdateInstall); the
// elevation tool's own are ElevationRefusal's.
constexpr int InstalledCode = 0;
constexpr int MismatchCode = 4;
constexpr int NotNewerCode = 6;
constexpr int ManifestRefusedCode = 9;
constexpr int WriteFailedCode = 10;

InstallerLauncher::Result refusedBy(const platform::ElevationRefusal& refusal, int exitCode)
{
    using Outcome = InstallerLauncher::Outcome;
    switch (refusal.kind) {
    case platform::ElevationRefusal::Kind::Dismissed:
        return {Outcome::Declined, exitCode, {}};
    case platform::ElevationRefusal::Kind::NotAuthorised:
        return {Outcome::NotAuthorised, exitCode, {}};
    case platform::ElevationRefusal::Kind::NoAgent:
        return {Outcome::NoAgent, exitCode, {}};
    case platform::ElevationRefusal::Kind::Failed:
        break;
    }
    // Only the Failed kind gets here; without a reason text there is nothing to show beyond the
    // exit code.
    if (refusal.reason.empty())
        return {Outcome::Failed, exitCode, {}};
    return {Outcome::ElevationFailed, exitCode, QString::fromStdString(refusal.reason)};
}

QString defaultInstaller()
{
    const QString folder = ProgramLayout::isDevelopmentBuild()
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/bin")
        : ProgramLayout::privateFolder();
    return folder + QLatin1Char('/') + QLatin1String(InstallerName);
}

} // namespace

PackageInstallLauncher::PackageInstallLauncher(QObject* parent)
    : PackageInstallLauncher(Settings{}, parent)
{
    // Runs after the delegated constructor and replaces the default of true, so a development
    // build skips the administrator check.
    m_settings.requireAdministered = !ProgramLayout::isDevelopmentBuild();
}

PackageInstallLauncher::PackageInstallLauncher(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    if (m_settings.installerPath.isEmpty())
        m_settings.installerPath = defaultInstaller();
}

PackageInstallLauncher::~PackageInstallLauncher()
{
    // Dropping these connections releases the handlers and the Running record they share, so the
    // feed is shut down and joined and `done` goes uncalled.
    for (QProcess* process : findChildren<QProcess*>())
        process->disconnect(this);
}

InstallerLauncher::Result PackageInstallLauncher::resultOf(int exitCode, std::string_view errorOutput)
{
    // The tool's refusals are sought first, from code and error text together. Only when none is
    // found is the code read as the installer's own, so that 6 gives NotNewer.
    if (const auto refusal = platform::ElevationRefusal::of(exitCode, errorOutput))
        return refusedBy(*refusal, exitCode);
    switch (exitCode) {
    case InstalledCode:
        return {Outcome::Installed, 0, {}};
    case MismatchCode:
        return {Outcome::Mismatch, exitCode, {}};
    case NotNewerCode:
        return {Outcome::NotNewer, exitCode, {}};
    case ManifestRefusedCode:
        return {Outcome::ManifestRefused, exitCode, {}};
    case WriteFailedCode:
        return {Outcome::WriteFailed, exitCode, {}};
    default:
        return {Outcome::Failed, exitCode, {}};
    }
}

void PackageInstallLauncher::launch(std::shared_ptr<platform::InstallerFile> file, const QString&,
                                    const SignedManifestCopy& manifest, Done done)
{
    // Root runs the installer: in the installed program it must be the administrator's.
    if (m_settings.requireAdministered
        && !platform::AdministeredFile::check(QFile::encodeName(m_settings.installerPath).toStdString()).trusted()) {
        done({Outcome::NotAdministered, 0, {}});
        return;
    }
    platform::UniqueFd feedEnd;
    platform::UniqueFd installerEnd;
    // The feed reads the handle that was already hashed, so it must start again at the first byte.
    if (m_settings.elevationCommand.isEmpty() || !file->rewind()
        || !PackageFeed::makeChannel(feedEnd, installerEnd)) {
        done({Outcome::Failed, errno, {}});
        return;
    }
    auto* process = new QProcess(this);
    // The elevation tool's standard error says why it ran nothing; the
    // installer's own output goes on to ours.
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    // The installer's standard input carries the signed manifest and then
    // the package from the descriptor that was hashed, never a path.
    const int childInput = installerEnd.get();
    // Runs in the child before exec, replacing the standard input QProcess set up. The socket ends
    // are close-on-exec, but dup2's copy is not, so it alone survives.
    process->setChildProcessModifier([childInput] { ::dup2(childInput, STDIN_FILENO); });
    // The first element is the program itself; the default command has no more, so the installer's
    // path becomes the first argument.
    QStringList arguments = m_settings.elevationCommand.mid(1);
    arguments << m_settings.installerPath << QStringLiteral("--running-version")
              << QCoreApplication::applicationVersion();
    process->start(m_settings.elevationCommand.first(), arguments);
    // With this copy left open, the socket would still have a reader after the installer ended,
    // and the feed's writes could block instead of failing.
    installerEnd.reset();
    // No handler is connected yet, so a start that failed at once has to be reported here.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        done({Outcome::Failed, ENOENT, {}});
        return;
    }
    struct Running {
        std::unique_ptr<PackageFeed> feed;
        Done done;
        platform::ElevationErrorOutput errors;
    };
    // Built only once the process has started, because the feed's constructor begins writing at
    // once.
    auto running = std::make_shared<Running>(Running{
        std::make_unique<PackageFeed>(std::move(feedEnd), PackageFeed::head(manifest.text, manifest.signature),
                                      std::move(file)),
        std::move(done), {}});
    const auto takeErrors = [process, running] {
        const QByteArray chunk = process->readAllStandardError();
        running->errors.append(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
    };
    connect(process, &QProcess::readyReadStandardError, this, takeErrors);
    // Ended either way: the feed stops (its thread joined) before `done` runs.
    auto end = [process, running](Result result) {
        process->deleteLater();
        running->feed.reset();
        // Emptied before the call, so a second ending signal cannot report twice.
        if (running->done)
            std::exchange(running->done, nullptr)(result);
    };
    connect(process, &QProcess::finished, this,
            [end, takeErrors, running](int exitCode, QProcess::ExitStatus status) {
                // Takes what arrived after the last ready signal, before the text is judged.
                takeErrors();
                end(status == QProcess::CrashExit ? Result{Outcome::Failed, 0, {}}
                                                  : resultOf(exitCode, running->errors.text()));
            });
    // Qt sends no finished signal after FailedToStart; other errors are left to the handler above.
    connect(process, &QProcess::errorOccurred, this, [end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(Result{Outcome::Failed, ENOENT, {}});
    });
}

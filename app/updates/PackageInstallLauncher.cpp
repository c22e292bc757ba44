#include "updates/PackageInstallLauncher.h"

#include "settings/ProgramLayout.h"

#include "base/AdministeredFile.h"
#include "desktop/InstallerFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr char InstallerName[] = "quorvel-install-update";

// The elevated installer's exit codes (helper/install UpdateInstall), and the
// elevation tool's own for a dismissed prompt and a refused authorisation.
constexpr int InstalledCode = 0;
constexpr int MismatchCode = 4;
constexpr int NotNewerCode = 6;
constexpr int DismissedCode = 126;
constexpr int NotAuthorisedCode = 127;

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
    for (QProcess* process : findChildren<QProcess*>())
        process->disconnect(this);
}

InstallerLauncher::Result PackageInstallLauncher::resultOf(int exitCode)
{
    switch (exitCode) {
    case InstalledCode:
        return {Outcome::Installed, 0};
    case MismatchCode:
        return {Outcome::Mismatch, exitCode};
    case NotNewerCode:
        return {Outcome::NotNewer, exitCode};
    case DismissedCode:
        return {Outcome::Declined, exitCode};
    case NotAuthorisedCode:
        return {Outcome::NotAuthorised, exitCode};
    default:
        return {Outcome::Failed, exitCode};
    }
}

void PackageInstallLauncher::launch(std::shared_ptr<platform::InstallerFile> file, const QString&,
                                    const QByteArray& sha256Hex, Done done)
{
    // Root runs the installer: in the installed program it must be the administrator's.
    if (m_settings.requireAdministered
        && !platform::AdministeredFile::check(QFile::encodeName(m_settings.installerPath).toStdString()).trusted()) {
        done({Outcome::NotAdministered, 0});
        return;
    }
    if (m_settings.elevationCommand.isEmpty() || !file->rewind()) {
        done({Outcome::Failed, errno});
        return;
    }
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The package is the installer's standard input: the descriptor that was
    // hashed, not a path. The child gets its own copy of it at number 0.
    const int packageFd = file->descriptor();
    process->setChildProcessModifier([packageFd] { ::dup2(packageFd, STDIN_FILENO); });
    auto finish = std::make_shared<Done>(std::move(done));
    connect(process, &QProcess::finished, this,
            [process, file, finish](int exitCode, QProcess::ExitStatus status) {
                process->deleteLater();
                if (*finish)
                    std::exchange(*finish, nullptr)(status == QProcess::CrashExit ? Result{Outcome::Failed, 0}
                                                                                 : resultOf(exitCode));
            });
    connect(process, &QProcess::errorOccurred, this, [process, file, finish](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        if (*finish)
            std::exchange(*finish, nullptr)(Result{Outcome::Failed, ENOENT});
    });
    QStringList arguments = m_settings.elevationCommand.mid(1);
    arguments << m_settings.installerPath << QStringLiteral("--sha256") << QString::fromLatin1(sha256Hex)
              << QStringLiteral("--running-version") << QCoreApplication::applicationVersion();
    process->start(m_settings.elevationCommand.first(), arguments);
}

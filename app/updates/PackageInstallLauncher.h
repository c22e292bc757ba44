#pragma once

#include "updates/InstallerLauncher.h"

#include <QObject>
#include <QStringList>

#include <string_view>

// Installs the package through the elevation tool (pkexec, under the polkit
// action of the update installer) running quorvel-install-update, whose
// standard input carries the signed manifest and then the open package
// (PackageFeed): root checks the signature itself and never opens a path the
// user could swap. Waits for it without holding the GUI thread.
class PackageInstallLauncher : public QObject, public InstallerLauncher {
    Q_OBJECT

public:
    struct Settings {
        // The elevation tool and its leading arguments; the installer and its
        // arguments follow, each as its own argument.
        QStringList elevationCommand{QStringLiteral("/usr/bin/pkexec")};
        // The elevated installer; empty: the installed program's private
        // folder, or in a development build bin/ beside the program.
        QString installerPath;
        // Whether the installer must be the administrator's (platform
        // AdministeredFile); the installed program's default.
        bool requireAdministered = true;
    };

    explicit PackageInstallLauncher(QObject* parent = nullptr);
    PackageInstallLauncher(Settings settings, QObject* parent);
    // An install still running goes on without anyone to tell.
    ~PackageInstallLauncher() override;

    void launch(std::shared_ptr<platform::InstallerFile> file, const QString& path,
                const SignedManifestCopy& manifest, Done done) override;

    // What an exit of the elevation tool running the installer means, with
    // what the tool wrote to its standard error.
    static Result resultOf(int exitCode, std::string_view errorOutput);

private:
    Settings m_settings;
};

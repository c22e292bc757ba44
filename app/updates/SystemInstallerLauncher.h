#pragma once

#include "updates/InstallerLauncher.h"

// Runs the open installer itself in a detached child; the installer asks for
// elevation on its own.
class SystemInstallerLauncher : public InstallerLauncher {
public:
    Result launch(platform::InstallerFile& file, const QString& path, const QStringList& arguments) override;
};

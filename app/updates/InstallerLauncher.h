#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class InstallerFile;
}

// Starts a verified installer. The file is the open handle that was hashed;
// the path is what the installer is told it is.
class InstallerLauncher {
public:
    enum class Outcome {
        Launched,
        // The user refused the system's permission prompt.
        Declined,
        Failed,
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        // The system's error number when Failed.
        int errorNumber = 0;
    };

    virtual ~InstallerLauncher() = default;
    virtual Result launch(platform::InstallerFile& file, const QString& path, const QStringList& arguments) = 0;
};

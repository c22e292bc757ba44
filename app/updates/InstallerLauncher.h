#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class InstallerFile;
}

// The release manifest as the service sent it: the text exactly as the
// release key signed it, and the signature (r|s, 64 bytes). The elevated side
// checks both again with the key built into it.
struct SignedManifestCopy {
    QByteArray text;
    QByteArray signature;
};

// Hands a verified package to the elevated side, which installs it. The file
// is the open handle that was hashed; the path only names it in messages.
class InstallerLauncher {
public:
    enum class Outcome {
        Installed,
        // The user dismissed the system's permission prompt.
        Declined,
        // The authentication failed (a wrong password), or the system refused.
        NotAuthorised,
        // No authentication agent could ask for the permission.
        NoAgent,
        // The elevation tool failed for a reason of its own (reason).
        ElevationFailed,
        // The elevated side's copy is not what the signed manifest names.
        Mismatch,
        // The elevated side found no release signature on the manifest.
        ManifestRefused,
        // The elevated side could not write its copy (a full disk).
        WriteFailed,
        // Not newer than the installed or running version: a downgrade.
        NotNewer,
        // The elevated installer is not the administrator's (installed program only).
        NotAdministered,
        Failed,
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        // When Failed: the elevated side's exit code, or the errno when nothing ran.
        int errorNumber = 0;
        // When ElevationFailed: the tool's own words (not translated).
        QString reason;
    };
    using Done = std::function<void(Result)>;

    virtual ~InstallerLauncher() = default;
    // Starts the install of `file`, which the elevated side checks on its
    // own copy against `manifest` once it has verified its signature; `done`
    // runs once, on the caller's thread, when the install has ended. The file
    // stays open until then.
    virtual void launch(std::shared_ptr<platform::InstallerFile> file, const QString& path,
                        const SignedManifestCopy& manifest, Done done) = 0;
};

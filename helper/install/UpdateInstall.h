#pragma once

#include <string>

namespace updateinstall {

// The elevated side of an update: takes the package the application hands
// over on a descriptor, copies it where only root can reach, checks that copy
// against the SHA-256 of the signed manifest, checks that it is the product's
// package and newer than what runs and what is installed, and installs that
// very copy through apt. The application never names a path that root opens.
class UpdateInstall {
public:
    // The process's exit code; the application tells the user what each means.
    // 126 and 127 stay the elevation tool's (prompt dismissed, not authorised).
    enum class Outcome : int {
        Installed = 0,
        BadArguments = 2,
        NotRoot = 3,
        HashMismatch = 4,     // the bytes are not the manifest's (truncated or changed)
        NotOurPackage = 5,    // unreadable, another package, or another architecture
        NotNewer = 6,         // a downgrade, or the version that is already there
        InstallFailed = 7,    // apt or dpkg refused or failed
        NoPrivateFolder = 8,  // root's own working folder cannot be made safely, or another install runs
    };

    struct Request {
        std::string sha256Hex;      // 64 lower-case hexadecimal characters
        std::string runningVersion; // the application's own version
    };

    static constexpr char PackageName[] = "quorvel";
    static constexpr char Architecture[] = "amd64";

    // privateFolder: root's working folder (made 0700 when missing, refused
    // when it is anything but root's own folder); leftovers of an install
    // that was killed are removed there first.
    explicit UpdateInstall(std::string privateFolder = "/run/quorvel-update");

    Outcome run(const Request& request, int packageFd);

    static bool isSha256Hex(const std::string& text);

private:
    std::string m_privateFolder;
};

} // namespace updateinstall

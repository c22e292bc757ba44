#pragma once

#include "common/Clock.h"
#include "common/SystemClock.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace updateinstall {

// The elevated side of an update: reads from its input the signed manifest,
// its signature and then the package (HandOver), checks the signature with
// the release key built into this program, copies the package where only root
// can reach while hashing it, checks that copy against the manifest's SHA-256,
// size and version, checks that it is the product's package and newer than
// what runs and what is installed, and installs that very copy through apt.
// Nothing the caller says is trusted beyond what the release key signed, and
// the caller never names a path that root opens.
class UpdateInstall {
public:
    // The process's exit code; the application tells the user what each means.
    // 126 and 127 stay the elevation tool's (prompt dismissed, not authorised).
    enum class Outcome : int {
        Installed = 0,
        BadArguments = 2,     // an unknown, repeated or missing option
        NotRoot = 3,
        HashMismatch = 4,     // the bytes are not the manifest's (truncated, changed, longer or not its size)
        NotOurPackage = 5,    // unreadable, another package, another architecture or another version
        NotNewer = 6,         // a downgrade, or the version that is already there
        InstallFailed = 7,    // apt or dpkg refused or failed, or dpkg's lock stayed taken
        NoPrivateFolder = 8,  // root's own working folder cannot be made safely, or another install runs
        ManifestRefused = 9,  // the manifest is not signed by the release key, or lacks what it must name
        WriteFailed = 10,     // root's copy could not be written (a full disk)
        InputFailed = 11,     // the caller's stream is not the hand-over's form, failed, stalled or too slow
    };

    struct Request {
        std::string runningVersion; // the application's own version
    };

    struct Settings {
        // Root's working folder (made 0700 when missing, refused when it is
        // anything but root's own folder); on disk, since a package may
        // weigh hundreds of MiB. Leftovers of an install that was killed are
        // removed there first.
        std::string privateFolder = "/var/cache/quorvel";
        // The release key (the 65-byte point); empty refuses every manifest.
        std::string releaseKey;
        // The caller's stream ends the run once nothing has come for this long,
        std::chrono::milliseconds stallLimit{30000};
        // once the request's head (its line, the manifest and the signature)
        // has not all come within this time,
        std::chrono::milliseconds headLimit{30000};
        // or once the package falls behind this rate after this grace, so a
        // package of the manifest's size (or of the cap) is in within
        // packageGrace + size / packageBytesPerSecond. The application feeds
        // it from a local file, far faster.
        std::chrono::milliseconds packageGrace{30000};
        std::uint64_t packageBytesPerSecond = 1024 * 1024;
    };

    static constexpr char PackageName[] = "quorvel";
    static constexpr char Architecture[] = "amd64";

    // clock: the steady time of the input's limits; the system's when none.
    explicit UpdateInstall(Settings settings, const sluicer::Clock* clock = nullptr);

    Outcome run(const Request& request, int inputFd);

    static bool isSha256Hex(const std::string& text);

private:
    Settings m_settings;
    const sluicer::SystemClock m_systemClock;
    const sluicer::Clock& m_clock;
};

} // namespace updateinstall

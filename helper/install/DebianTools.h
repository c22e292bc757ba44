#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace updateinstall {

// The distribution's own package tools, each run by its absolute path with
// its arguments as a vector (platform CommandRunner): the package's fields,
// the installed version, Debian's version order, and the install itself
// through apt, which brings in what the package depends on.
class DebianTools {
public:
    struct Fields {
        std::string package;
        std::string version;
        std::string architecture;
    };

    // How long an install may take before it counts as failed; apt may have
    // dependencies to fetch.
    static constexpr std::chrono::minutes InstallTimeout{15};
    // How long another package tool (an apt run, unattended upgrades, a
    // package manager's refresh) may hold dpkg's lock before the update gives
    // up: the same for apt and for the finish of an interrupted dpkg.
    static constexpr std::chrono::seconds LockWait{120};

    // The control fields of a package file; nullopt when dpkg-deb cannot read it.
    static std::optional<Fields> fieldsOf(const std::string& packageFile);
    // The version dpkg records for `package`, installed or in any state of an
    // install or removal that was interrupted (unpacked, half-configured,
    // half-installed, awaiting or pending triggers); empty when it is not
    // installed (removed with only its configuration left counts as not
    // installed).
    static std::string recordedVersion(const std::string& package);
    // The same from dpkg-query's "<state> <version>" answer.
    static std::string recordedVersionOf(const std::string& stateAndVersion);
    // Whether `candidate` is strictly newer than `than` in Debian's version order.
    static bool isNewer(const std::string& candidate, const std::string& than);
    // An install that was killed midway leaves dpkg with work half done, and
    // apt refuses to start until it is finished. When dpkg's audit reports
    // such work, finishes it as dpkg itself asks, once the lock is free
    // (waiting up to LockWait); nothing at all when nothing waits. False when
    // that failed or the lock stayed taken.
    static bool finishInterrupted();
    // Whether dpkg's audit reports packages left half installed or configured.
    static bool hasInterruptedWork();
    // apt-get install of the file, without questions; apt-get's exit code, or
    // -1 when it could not be run or did not end in time.
    static int install(const std::string& packageFile);

    // Parses the "Field: value" lines dpkg-deb prints.
    static Fields parseFields(const std::string& text);
};

} // namespace updateinstall

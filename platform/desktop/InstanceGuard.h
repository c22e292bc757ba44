#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {

// A named guard that at most one process holds at a time, freed by the system
// when its holder ends (even by a crash), so nothing stale is left behind.
//
// Names keep the scope prefix the callers use: "Global\<name>" is one per
// machine (every user sees it), "Local\<name>" one per user.
//
// On Linux the guard is a bound abstract AF_UNIX socket: the kernel drops the
// address with the last descriptor, and no file is left to clean up. Abstract
// addresses belong to the network namespace, so "machine-wide" means every
// process sharing this process's network namespace. The descriptor is
// close-on-exec; a child made by fork() without exec shares the guard.
class InstanceGuard {
public:
    enum class Result {
        Acquired,      // this process now holds the guard
        AlreadyExists, // another process holds it
        AccessDenied,  // it exists in a scope this process may not open
        Failed,        // the name is malformed or the system refused; errno-like detail in error()
    };

    InstanceGuard() = default;
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Tries to take the guard of that name; a held guard is released first.
    Result acquire(const std::string& name);
    void release();
    bool isHeld() const { return m_fd >= 0; }
    // errno of the last acquire that did not end Acquired (EINVAL for a
    // malformed name, EADDRINUSE when held elsewhere); 0 after success.
    int error() const { return m_error; }

    // The abstract socket address (without its leading NUL byte) that stands
    // for a guard name in the scope of the given real user id:
    //   "Global\<n>" -> "quorvel.guard/global/<n>"
    //   "Local\<n>"  -> "quorvel.guard/uid-<uid>/<n>"
    // nullopt for a name without one of the two prefixes, with an empty or
    // backslash-holding <n>, or too long for a socket address.
    static std::optional<std::string> abstractAddress(const std::string& name, uid_t uid);

private:
    int m_fd = -1;
    int m_error = 0;
};

} // namespace platform

#pragma once

#include "base/UniqueFd.h"

#include <chrono>
#include <optional>
#include <sys/types.h>

namespace platform {

// A process pinned by a pidfd: the descriptor keeps naming the process it was
// opened for, so a process id that is reused after the process ended can never
// pass for it. Used to watch the application from sluicer and to check that the
// pipe's server is the application.
class ProcessWatch {
public:
    // nullopt when no process has that id (or the id is not above 0); errno is kept.
    static std::optional<ProcessWatch> open(pid_t pid);

    pid_t pid() const { return m_pid; }
    // Readable (POLLIN) once the process has ended; for poll loops.
    int fd() const { return m_fd.get(); }

    bool hasEnded() const { return waitForEnd(std::chrono::milliseconds(0)); }
    // true when the process ended within the timeout.
    bool waitForEnd(std::chrono::milliseconds timeout) const;

    // The real user id of the pinned process, while it is alive: nullopt when
    // it cannot be read or the process has ended. The kernel answers for the
    // pidfd itself (Linux 6.13 and later); where it refuses, the value is read
    // from /proc by id and only trusted because the process is confirmed
    // alive afterwards.
    std::optional<uid_t> realUid() const;

    // The real user id of the process that has this id now, alive or ended but
    // not yet reaped, read the same way without a watch to keep: for callers
    // that check the process's identity by other means.
    static std::optional<uid_t> realUidOf(pid_t pid);

private:
    ProcessWatch(pid_t pid, UniqueFd fd);

    pid_t m_pid = 0;
    UniqueFd m_fd;
};

} // namespace platform

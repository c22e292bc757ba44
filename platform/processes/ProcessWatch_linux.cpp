#include "processes/ProcessWatch.h"

#include "processes/ProcessSnapshot.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

int openPidfd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

ProcessWatch::ProcessWatch(pid_t pid, UniqueFd fd)
    : m_pid(pid)
    , m_fd(std::move(fd))
{
}

std::optional<ProcessWatch> ProcessWatch::open(pid_t pid)
{
    if (pid <= 0) {
        errno = ESRCH;
        return std::nullopt;
    }
    UniqueFd fd(openPidfd(pid));
    if (!fd.isValid())
        return std::nullopt;
    ::fcntl(fd.get(), F_SETFD, FD_CLOEXEC);
    return ProcessWatch(pid, std::move(fd));
}

bool ProcessWatch::waitForEnd(std::chrono::milliseconds timeout) const
{
    pollfd entry{m_fd.get(), POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int rc = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (rc > 0)
            return true;
        if (rc == 0)
            return false;
        if (errno != EINTR)
            return true;
    }
}

std::optional<uid_t> ProcessWatch::realUid() const
{
    const std::optional<std::uint32_t> uid = processRealUid(static_cast<std::uint32_t>(m_pid));
    if (!uid || hasEnded())
        return std::nullopt;
    return uid;
}

} // namespace platform

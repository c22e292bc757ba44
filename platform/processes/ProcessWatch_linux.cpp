#include "processes/ProcessWatch.h"

#include "processes/ProcessSnapshot.h"

#include <cerrno>
#include <cstdint>
#include <sys/ioctl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// The pidfd information request of Linux 6.13 (PIDFD_GET_INFO), missing from
// Debian's kernel headers: its first version, which later kernels still take.
struct PidfdInfo {
    std::uint64_t mask = 0;
    std::uint64_t cgroupId = 0;
    std::uint32_t pid = 0;
    std::uint32_t tgid = 0;
    std::uint32_t ppid = 0;
    std::uint32_t ruid = 0;
    std::uint32_t rgid = 0;
    std::uint32_t euid = 0;
    std::uint32_t egid = 0;
    std::uint32_t suid = 0;
    std::uint32_t sgid = 0;
    std::uint32_t fsuid = 0;
    std::uint32_t fsgid = 0;
    std::uint32_t spare = 0;
};
static_assert(sizeof(PidfdInfo) == 64);

constexpr std::uint64_t PidfdInfoCredentials = 1u << 1;
constexpr unsigned long PidfdGetInfo = _IOWR(0xFF, 11, PidfdInfo);

// pidfd_open sets close-on-exec itself.
int openPidfd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

enum class KernelAnswer { Given, Gone, Refused };

KernelAnswer kernelRealUid(int pidfd, uid_t& uid)
{
    PidfdInfo info;
    info.mask = PidfdInfoCredentials;
    if (::ioctl(pidfd, PidfdGetInfo, &info) != 0)
        return errno == ESRCH ? KernelAnswer::Gone : KernelAnswer::Refused;
    if ((info.mask & PidfdInfoCredentials) == 0)
        return KernelAnswer::Refused;
    uid = info.ruid;
    return KernelAnswer::Given;
}

// The kernel's answer for the pidfd where it gives one, else the status file
// of the id; nullopt when the process has gone.
std::optional<uid_t> readRealUid(int pidfd, pid_t pid)
{
    uid_t uid = 0;
    switch (kernelRealUid(pidfd, uid)) {
    case KernelAnswer::Given:
        return uid;
    case KernelAnswer::Gone:
        return std::nullopt;
    case KernelAnswer::Refused:
        break;
    }
    const std::optional<std::uint32_t> byId = processRealUid(static_cast<std::uint32_t>(pid));
    return byId ? std::optional(static_cast<uid_t>(*byId)) : std::nullopt;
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
    // Checked after the read: a process that has ended but not been reaped
    // still answers, and a read by id is only trusted while the process lives.
    const auto uid = readRealUid(m_fd.get(), m_pid);
    if (!uid || hasEnded())
        return std::nullopt;
    return uid;
}

std::optional<uid_t> ProcessWatch::realUidOf(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    const UniqueFd fd(openPidfd(pid));
    if (!fd.isValid())
        return std::nullopt;
    return readRealUid(fd.get(), pid);
}

} // namespace platform

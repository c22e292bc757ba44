#pragma once

// What the clean-up's tests make of a session: file times against the
// clock, a process id that no process has, and a socket some program is
// bound to.
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace sessionfixtures {

constexpr std::int64_t Second = 1'000'000'000;
constexpr std::int64_t Hour = 3600 * Second;

// A test sets access and modification times; the change time is the clock's
// at that moment. So a cutoff ahead of the clock makes whatever the test
// makes now old, and a time past the cutoff makes it young.
inline std::int64_t clockNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * Second + now.tv_nsec;
}

inline void setTimes(const std::filesystem::path& path, std::int64_t accessedNs, std::int64_t modifiedNs)
{
    const timespec times[2] = {{accessedNs / Second, accessedNs % Second}, {modifiedNs / Second, modifiedNs % Second}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A child's id, once it has been reaped.
inline pid_t goneProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A socket bound and listened on for as long as the object lives.
class BoundSocket {
public:
    explicit BoundSocket(const std::filesystem::path& path)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string text = path.string();
        if (m_fd < 0 || text.size() >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, text.c_str(), text.size());
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 1) == 0;
    }
    ~BoundSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool isBound() const { return m_bound; }

private:
    int m_fd;
    bool m_bound = false;
};

} // namespace sessionfixtures

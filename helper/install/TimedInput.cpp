#include "install/TimedInput.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace updateinstall {

TimedInput::TimedInput(int fd, std::chrono::milliseconds stallLimit)
    : m_fd(fd)
    , m_stallLimit(stallLimit)
{
}

TimedInput::Status TimedInput::read(char* buffer, std::size_t size, std::size_t& got)
{
    got = 0;
    for (;;) {
        pollfd ready{m_fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(m_stallLimit.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0) {
            m_error = errno;
            return Status::Failed;
        }
        if (polled == 0)
            return Status::Stalled;
        const ssize_t count = ::read(m_fd, buffer, size);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count < 0) {
            m_error = errno;
            return Status::Failed;
        }
        if (count == 0)
            return Status::End;
        got = std::size_t(count);
        return Status::Data;
    }
}

TimedInput::Status TimedInput::readExactly(char* buffer, std::size_t size)
{
    while (size > 0) {
        std::size_t got = 0;
        const Status status = read(buffer, size, got);
        if (status != Status::Data)
            return status;
        buffer += got;
        size -= got;
    }
    return Status::Data;
}

} // namespace updateinstall

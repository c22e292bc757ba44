/*
 * Picks the way of writing once, from the type of the descriptor, and sorts each result into
 * whole, no room or failed. A reopened pipe or device is owned here; a socket or regular file
 * stays the caller's descriptor and must remain open while the writer is used.
 */
#include "base/NonBlockingWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>

namespace platform {

namespace {

NonBlockingWriter::Written outcome(ssize_t written, std::size_t size)
{
    if (written == static_cast<ssize_t>(size))
        return NonBlockingWriter::Written::Whole;
    // A short count lands here too: 3 of 10 bytes taken gives NoRoom, and errno is not consulted.
    if (written >= 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return NonBlockingWriter::Written::NoRoom;
    return NonBlockingWriter::Written::Failed;
}

} // namespace

NonBlockingWriter::NonBlockingWriter(int fd)
{
    struct stat status{};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return;
    if (S_ISSOCK(status.st_mode)) {
        m_fd = fd;
        m_kind = Kind::Socket;
    } else if (S_ISREG(status.st_mode)) {
        m_fd = fd;
        m_kind = Kind::File;
    } else if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        m_reopened.reset(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        m_fd = m_reopened.get();
        m_kind = m_reopened.isValid() ? Kind::Reopened : Kind::Unusable;
    }
}

NonBlockingWriter::Written NonBlockingWriter::write(std::string_view record) const
{
    switch (m_kind) {
    case Kind::Reopened:
    case Kind::File:
        return outcome(::write(m_fd, record.data(), record.size()), record.size());
    case Kind::Socket:
        // MSG_NOSIGNAL turns the SIGPIPE of a closed peer into EPIPE, which outcome() reports as
        // Failed.
        return outcome(::send(m_fd, record.data(), record.size(), MSG_DONTWAIT | MSG_NOSIGNAL), record.size());
    case Kind::Unusable:
        break;
    }
    return Written::Failed;
}

} // namespace platform

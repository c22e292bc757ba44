/*
 * Forks a child that stores undo requests and sends them if its socket reaches end-of-file without
 * a stand-down. arm() creates the pair and the child, remember() writes one length-prefixed record
 * per request, and watch() in the child gathers them in memory allocated before the fork. Both
 * sides count the request bytes against the same Capacity. standDown() must run only once the
 * layer's own removal is done, and the destructor calls it too.
 */
#include "frame/FrameDeadman.h"

#include "frame/TcMessages.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// A record on the pipe: its length (host order), then the request; a length
// of 0 stands the child down.
using Length = std::uint32_t;

// False on end-of-file even when part of the data has arrived, so a record cut short is not taken
// for a whole one.
bool readAll(int fd, unsigned char* into, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, into, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void closeAllBut(int keep)
{
    // With keep 5 this closes 0 to 4 and the next call closes 6 upwards. For keep 0 there is
    // nothing below, and keep - 1 would wrap. The child's copy of the parent's end goes as well;
    // otherwise end-of-file would never come.
    if (keep > 0)
        ::syscall(SYS_close_range, 0U, static_cast<unsigned>(keep - 1), 0U);
    ::syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0U, 0U);
}

// The child: collects undo requests in `store` (made before the fork) until
// the pipe says stand down or ends.
[[noreturn]] void watch(int pipe, unsigned char* store, std::size_t capacity)
{
    closeAllBut(pipe);
    std::size_t used = 0;
    std::size_t ends[FrameDeadman::Capacity / 64];
    std::size_t count = 0;
    for (;;) {
        Length length = 0;
        if (!readAll(pipe, reinterpret_cast<unsigned char*>(&length), sizeof length))
            break;
        if (length == 0)
            ::_exit(0);
        if (length > capacity - used || count == sizeof ends / sizeof ends[0]
            || !readAll(pipe, store + used, length))
            break;
        // Advanced only after the whole request was read, so a half-received one is never sent.
        used += length;
        ends[count++] = used;
    }
    const int socket = TcMessages::openSocket();
    while (socket >= 0 && count > 0) {
        --count;
        // Each request starts where the one before it ended. With requests of 40 and 24 bytes,
        // ends holds 40 and 64: bytes 40 to 63 go first, then 0 to 39. A failed request does not
        // stop the older ones.
        const std::size_t begin = count == 0 ? 0 : ends[count - 1];
        (void)TcMessages::talk(socket, {store + begin, ends[count] - begin});
    }
    ::_exit(0);
}

} // namespace

FrameDeadman::~FrameDeadman()
{
    standDown();
}

int FrameDeadman::arm()
{
    if (isArmed())
        return EALREADY;
    // A socket pair rather than a pipe: a send to a child that is gone fails
    // instead of raising SIGPIPE.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return errno;
    // Allocated before the fork because the child must not allocate: another thread may have held
    // the heap's lock at that moment.
    std::vector<unsigned char> store(Capacity);
    const pid_t child = ::fork();
    if (child < 0) {
        // Saved first, since close() may change errno.
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        return error;
    }
    // The child never returns from watch(). The parent then closes its copy of the child's end,
    // without which sends would not fail after the child's death.
    if (child == 0)
        watch(ends[0], store.data(), store.size());
    ::close(ends[0]);
    m_pipe.reset(ends[1]);
    m_child = child;
    m_told = 0;
    return 0;
}

int FrameDeadman::remember(std::span<const unsigned char> undo)
{
    if (!isArmed())
        return ENOTCONN;
    // An empty request is refused because a length of 0 means stand down. m_told never exceeds
    // Capacity, so the subtraction cannot wrap.
    if (undo.empty() || undo.size() > Capacity - m_told)
        return ENOSPC;
    const Length length = static_cast<Length>(undo.size());
    const auto* lengthBytes = reinterpret_cast<const unsigned char*>(&length);
    std::vector<unsigned char> record(lengthBytes, lengthBytes + sizeof length);
    record.insert(record.end(), undo.begin(), undo.end());
    std::size_t done = 0;
    while (done < record.size()) {
        // A stream socket may take only part of the record, so the rest is sent from where it
        // stopped.
        const ssize_t wrote = ::send(m_pipe.get(), record.data() + done, record.size() - done, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return errno != 0 ? errno : EPIPE;
        done += static_cast<std::size_t>(wrote);
    }
    m_told += undo.size();
    return 0;
}

void FrameDeadman::standDown()
{
    if (!isArmed())
        return;
    // The 0 must be sent before the socket is closed: end-of-file alone would make the child undo
    // everything.
    const Length end = 0;
    (void)::send(m_pipe.get(), &end, sizeof end, MSG_NOSIGNAL);
    m_pipe.reset();
    int status = 0;
    while (::waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
    }
    m_child = -1;
}

} // namespace platform

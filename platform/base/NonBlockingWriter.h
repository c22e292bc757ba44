#pragma once

#include "base/UniqueFd.h"

#include <climits>
#include <cstddef>
#include <string_view>

namespace platform {

// Writes short records to a descriptor that other code writes with blocking
// calls (standard error, read by another process), without ever waiting for
// its reader: a record goes whole at once, or not at all.
//
// O_NONBLOCK belongs to the open file description, which dup() shares and
// which the blocking writers use too; switching it on around each record
// would make their writes fail meanwhile. So a pipe, a FIFO or a character
// device (a terminal) is opened again through /proc/self/fd, which gives a
// description of its own on the same pipe or device, non-blocking for good.
// A socket is sent to with MSG_DONTWAIT; a regular file never waits for a
// reader and is written as it is. Anything else, or a pipe or FIFO that has
// lost its reader or cannot be opened again, takes nothing. Writing into a
// pipe without a reader raises SIGPIPE: the process is expected to ignore it,
// as sluicer does.
//
// Into a pipe, a record of up to WholeLimit bytes is written whole or not at
// all by the kernel; a stream socket or a terminal short of room may take the
// first part of one. write() may be called from any thread.
class NonBlockingWriter {
public:
    static constexpr std::size_t WholeLimit = PIPE_BUF;

    enum class Written { Whole, NoRoom, Failed };

    explicit NonBlockingWriter(int fd);

    Written write(std::string_view record) const;

private:
    enum class Kind { Reopened, Socket, File, Unusable };

    UniqueFd m_reopened;
    int m_fd = -1;
    Kind m_kind = Kind::Unusable;
};

} // namespace platform

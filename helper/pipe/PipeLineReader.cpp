#include "pipe/PipeLineReader.h"

#include "pipe/SecretWipe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace sluicer {

PipeLineReader::PipeLineReader(int fd)
    : m_fd(fd)
    , m_buffer(MaxLineBytes + ReadChunk + 1)
{
}

PipeLineReader::~PipeLineReader()
{
    wipeBytes(m_buffer.data(), m_buffer.size());
}

bool PipeLineReader::takeLine(std::string& line)
{
    const auto end = m_buffer.begin() + static_cast<std::ptrdiff_t>(m_used);
    const auto feed = std::find(m_buffer.begin(), end, '\n');
    if (feed == end)
        return false;
    wipeSecret(line);
    line.assign(m_buffer.begin(), feed);
    consume(static_cast<std::size_t>(feed - m_buffer.begin()) + 1);
    return true;
}

void PipeLineReader::consume(std::size_t count)
{
    std::memmove(m_buffer.data(), m_buffer.data() + count, m_used - count);
    wipeBytes(m_buffer.data() + (m_used - count), count);
    m_used -= count;
}

PipeLineReader::Result PipeLineReader::readLine(std::string& line)
{
    for (;;) {
        if (takeLine(line))
            return Result::Line;
        if (m_used > MaxLineBytes)
            return Result::Failed;
        const ssize_t got = ::recv(m_fd, m_buffer.data() + m_used, ReadChunk, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Result::NotYet;
        if (got <= 0)
            return Result::Failed;
        m_used += static_cast<std::size_t>(got);
    }
}

} // namespace sluicer

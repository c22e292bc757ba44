/*
 * Collects socket bytes in one fixed buffer and hands them out a line at a time. readLine looks
 * for a buffered line before it receives more, so lines that arrived together come out one per
 * call, and those received before a close are still delivered. The unread bytes always start at
 * index 0.
 */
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

std::size_t PipeLineReader::lineEnd() const
{
    const auto end = m_buffer.begin() + static_cast<std::ptrdiff_t>(m_used);
    return static_cast<std::size_t>(std::find(m_buffer.begin(), end, '\n') - m_buffer.begin());
}

void PipeLineReader::takeLine(std::size_t end, std::string& line)
{
    wipeSecret(line);
    line.assign(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(end));
    consume(end + 1);
}

void PipeLineReader::consume(std::size_t count)
{
    std::memmove(m_buffer.data(), m_buffer.data() + count, m_used - count);
    // With 10 bytes used and 4 consumed, bytes 4 to 9 move to 0 to 5, and the stale copies at 6 to
    // 9 are zeroed.
    wipeBytes(m_buffer.data() + (m_used - count), count);
    m_used -= count;
}

PipeLineReader::Result PipeLineReader::readLine(std::string& line)
{
    for (;;) {
        // Measured to its line feed, however the reads happened to cut it.
        const std::size_t end = lineEnd();
        // Without a line feed, end equals m_used, so this also stops an unfinished line that has
        // grown too long.
        if (end > MaxLineBytes)
            return Result::Failed;
        if (end < m_used) {
            takeLine(end, line);
            return Result::Line;
        }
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

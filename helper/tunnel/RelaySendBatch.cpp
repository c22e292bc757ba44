#include "tunnel/RelaySendBatch.h"

#include <cerrno>

namespace sluicer {

RelaySendBatch::RelaySendBatch(std::vector<int> sockets, std::size_t depth, std::size_t largeSize)
    : m_sockets(std::move(sockets))
    , m_depth(depth == 0 ? 1 : depth)
    , m_slots(m_sockets.size() * m_depth * SlotSize)
    , m_vectors(m_sockets.size() * m_depth)
    , m_messages(m_sockets.size() * m_depth)
    , m_counts(m_sockets.size(), 0)
    , m_largeExit(largeSize)
    , m_largeWrapped(largeSize)
{
    for (std::size_t i = 0; i < m_messages.size(); ++i) {
        m_vectors[i].iov_base = m_slots.data() + i * SlotSize;
        m_messages[i].msg_hdr.msg_iov = &m_vectors[i];
        m_messages[i].msg_hdr.msg_iovlen = 1;
    }
}

unsigned char* RelaySendBatch::slot(std::size_t path)
{
    return m_slots.data() + (path * m_depth + m_counts[path]) * SlotSize;
}

void RelaySendBatch::queue(std::size_t path, std::size_t length)
{
    m_vectors[path * m_depth + m_counts[path]].iov_len = length;
    ++m_queued;
    if (++m_counts[path] == m_depth)
        m_full = true;
}

// Each packet is tried once, as a send of its own would be: a failure that
// concerns one packet (a relay's port-unreachable reported on the next send)
// costs that packet alone; a full socket buffer ends the path's turn.
void RelaySendBatch::sendAll(int socket, mmsghdr* messages, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const int sent
            = ::sendmmsg(socket, messages + done, static_cast<unsigned>(count - done), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            done += static_cast<std::size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) {
            return;
        } else {
            ++done;
        }
    }
}

void RelaySendBatch::flush()
{
    for (std::size_t path = 0; path < m_sockets.size() && m_queued > 0; ++path) {
        const std::size_t count = m_counts[path];
        if (m_sockets[path] >= 0)
            sendAll(m_sockets[path], &m_messages[path * m_depth], count);
        m_queued -= count;
        m_counts[path] = 0;
    }
    m_full = false;
}

} // namespace sluicer

#include "tunnel/RelaySendBatch.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/udp.h>

namespace sluicer {

RelaySendBatch::RelaySendBatch(std::vector<int> sockets, std::size_t depth, std::size_t largeSize)
    : m_sockets(std::move(sockets))
    , m_depth(depth == 0 ? 1 : depth)
    , m_slots(m_sockets.size() * m_depth * SlotSize)
    , m_vectors(m_sockets.size() * m_depth)
    , m_messages(m_sockets.size() * m_depth)
    , m_counts(m_sockets.size(), 0)
    , m_runs(m_messages.size())
    , m_segmentSizes(m_messages.size())
    , m_segmenting(m_sockets.size(), true)
    , m_largeExit(largeSize)
    , m_largeWrapped(largeSize)
{
    for (std::size_t i = 0; i < m_messages.size(); ++i) {
        m_vectors[i].iov_base = m_slots.data() + i * SlotSize;
        m_messages[i].msg_hdr.msg_iov = &m_vectors[i];
        m_messages[i].msg_hdr.msg_iovlen = 1;
        cmsghdr* size = reinterpret_cast<cmsghdr*>(m_segmentSizes[i].bytes);
        size->cmsg_level = IPPROTO_UDP;
        size->cmsg_type = UDP_SEGMENT;
        size->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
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
        if (m_sockets[path] >= 0 && count > 0)
            sendPath(path);
        m_queued -= count;
        m_counts[path] = 0;
    }
    m_full = false;
}

void RelaySendBatch::sendPath(std::size_t path)
{
    const std::size_t first = path * m_depth;
    const std::size_t count = m_counts[path];
    const std::size_t runs = m_segmenting[path] && count > 1 ? gatherRuns(path) : count;
    if (runs == count)
        sendAll(m_sockets[path], &m_messages[first], count);
    else
        sendRuns(path, runs);
}

// Runs of packets of one length, in queue order, each within what one
// segmented send may carry; how many runs.
std::size_t RelaySendBatch::gatherRuns(std::size_t path)
{
    const std::size_t first = path * m_depth;
    const std::size_t end = first + m_counts[path];
    std::size_t runs = 0;
    for (std::size_t start = first; start < end;) {
        const std::size_t length = m_vectors[start].iov_len;
        std::size_t next = start + 1;
        while (next < end && m_vectors[next].iov_len == length && next - start < MostSegments
            && (next - start + 1) * length <= MostSegmentedBytes)
            ++next;
        const std::size_t k = first + runs++;
        msghdr& message = m_runs[k].msg_hdr;
        message = {};
        message.msg_iov = &m_vectors[start];
        message.msg_iovlen = next - start;
        if (next - start > 1) {
            const auto segment = static_cast<std::uint16_t>(length);
            std::memcpy(CMSG_DATA(reinterpret_cast<cmsghdr*>(m_segmentSizes[k].bytes)), &segment, sizeof segment);
            message.msg_control = m_segmentSizes[k].bytes;
            message.msg_controllen = sizeof m_segmentSizes[k].bytes;
        }
        start = next;
    }
    return runs;
}

// As sendAll, run by run. A run the kernel would not segment (a packet
// longer than the route's MTU, a device without checksum offload) goes again
// packet by packet, so it costs what unsegmented sends would have; a device
// that cannot segment at all ends segmenting on that path.
void RelaySendBatch::sendRuns(std::size_t path, std::size_t runs)
{
    const int socket = m_sockets[path];
    const std::size_t first = path * m_depth;
    std::size_t done = 0;
    while (done < runs) {
        const int sent = ::sendmmsg(socket, &m_runs[first + done], static_cast<unsigned>(runs - done),
            MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            done += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS))
            return;
        const msghdr& failed = m_runs[first + done].msg_hdr;
        if (failed.msg_iovlen > 1) {
            if (errno == EIO || errno == EOPNOTSUPP || errno == ENOPROTOOPT)
                m_segmenting[path] = false;
            // A run's vectors are its slots' own, so its first vector names its first slot.
            const auto slot = static_cast<std::size_t>(failed.msg_iov - m_vectors.data());
            sendAll(socket, &m_messages[slot], failed.msg_iovlen);
        }
        ++done;
    }
}

} // namespace sluicer

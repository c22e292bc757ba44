#pragma once

#include <cstddef>
#include <sys/socket.h>
#include <vector>

namespace sluicer {

// The relay receive thread's buffers: room for `depth` datagrams of up to
// `size` bytes each, read from one socket by one recvmmsg. Made once, when the
// thread starts, so that no datagram allocates; each slot is the datagram's
// own buffer until the next read, which is where it is opened in place.
class RelayReceiveBatch {
public:
    RelayReceiveBatch(std::size_t depth, std::size_t size);
    RelayReceiveBatch(const RelayReceiveBatch&) = delete;
    RelayReceiveBatch& operator=(const RelayReceiveBatch&) = delete;

    std::size_t depth() const { return m_messages.size(); }
    mmsghdr* messages() { return m_messages.data(); }

    // Datagram `index` of the last read and its length.
    unsigned char* packet(std::size_t index) { return m_buffers.data() + index * m_size; }
    std::size_t length(std::size_t index) const { return m_messages[index].msg_len; }

private:
    std::size_t m_size;
    std::vector<unsigned char> m_buffers;
    std::vector<iovec> m_vectors;
    std::vector<mmsghdr> m_messages;
};

} // namespace sluicer

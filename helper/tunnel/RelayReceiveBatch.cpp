/*
 * Points each message header at its own slice of one flat buffer; the pointers hold because no
 * vector is resized after construction.
 */
#include "tunnel/RelayReceiveBatch.h"

namespace sluicer {

RelayReceiveBatch::RelayReceiveBatch(std::size_t depth, std::size_t size)
    : m_size(size)
    , m_buffers((depth == 0 ? 1 : depth) * size)
    , m_vectors(depth == 0 ? 1 : depth)
    , m_messages(depth == 0 ? 1 : depth)
{
    for (std::size_t i = 0; i < m_messages.size(); ++i) {
        m_vectors[i].iov_base = packet(i);
        m_vectors[i].iov_len = m_size;
        m_messages[i].msg_hdr.msg_iov = &m_vectors[i];
        m_messages[i].msg_hdr.msg_iovlen = 1;
    }
}

} // namespace sluicer

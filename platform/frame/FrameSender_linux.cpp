/*
 * Opens a packet socket and hands it finished Ethernet frames, link header included, for the
 * adapter whose index each send names. open must have returned 0 before the first send; send
 * changes no member.
 */
#include "frame/FrameSender.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <sys/socket.h>

namespace platform {

namespace {

constexpr std::size_t MacSize = 6;

} // namespace

// Protocol 0: the socket receives nothing.
int FrameSender::open()
{
    m_socket.reset(::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0));
    if (!m_socket.isValid())
        return errno;
    const int on = 1;
    if (::setsockopt(m_socket.get(), SOL_PACKET, PACKET_QDISC_BYPASS, &on, sizeof on) != 0)
        return errno;
    return 0;
}

int FrameSender::send(unsigned adapter, std::span<const unsigned char> frame) const
{
    // The destination MAC is copied from the frame's first six bytes, so anything shorter than a
    // link header is turned away first.
    if (frame.size() < ETH_HLEN)
        return EINVAL;
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = static_cast<int>(adapter);
    to.sll_halen = MacSize;
    std::memcpy(to.sll_addr, frame.data(), MacSize);
    if (::sendto(m_socket.get(), frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        return errno;
    return 0;
}

} // namespace platform

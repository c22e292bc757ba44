#pragma once

#include "base/UniqueFd.h"

#include <array>
#include <cstdint>
#include <span>

namespace platform {

// Sends whole Ethernet frames out of an adapter past its queueing discipline
// (PACKET_QDISC_BYPASS), so that the frame layer's own egress filters never
// see them again. Sends are safe from several threads at once.
class FrameSender {
public:
    // 0 or the errno of the socket's set-up.
    int open();
    int send(unsigned adapter, std::span<const unsigned char> frame) const;

private:
    UniqueFd m_socket;
};

} // namespace platform

#pragma once

#include "base/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <span>

namespace platform {

enum class EchoStatus {
    Replied,
    // No reply within the wait.
    TimedOut,
    // An ICMP error came back for the echo, or the send failed.
    Failed,
};

struct EchoReply {
    EchoStatus status = EchoStatus::Failed;
    // Send to reply on the steady clock, whole milliseconds; meaningful only
    // when the echo was answered.
    std::chrono::milliseconds roundTrip{0};
};

// One ICMP echo handle: an unprivileged ping socket (SOCK_DGRAM, IPPROTO_ICMP),
// never a raw socket. The kernel gives each ping socket its own identifier and
// delivers only the replies that carry it, so a reply is ours when its
// sequence is the one just sent. ICMP errors reach the socket through
// IP_RECVERR and end the attempt as Failed.
//
// The kernel refuses the socket when net.ipv4.ping_group_range (per network
// namespace) leaves out every group of the process; isOpen() then says false
// and callers take their fallback at once.
class IcmpEcho {
public:
    IcmpEcho();

    bool isOpen() const { return m_socket.isValid(); }

    // Sends one echo request carrying `payload` to `address` (IPv4, network
    // order) and waits up to `wait` for its reply. Blocks the calling thread.
    EchoReply send(std::uint32_t address, std::span<const std::uint8_t> payload, std::chrono::milliseconds wait);

private:
    UniqueFd m_socket;
    std::uint16_t m_sequence = 0;
};

} // namespace platform

#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// The game-server echo: an 8-byte request of 13 37 CA FE and a 32-bit
// big-endian sequence number, answered by 13 37 F0 0D and the same four
// bytes. sluicer recognises the same pair in a game's own traffic.
using UdpEchoDatagram = std::array<std::uint8_t, 8>;

UdpEchoDatagram udpEchoRequest(std::uint32_t sequence);
UdpEchoDatagram udpEchoReply(std::uint32_t sequence);

// Exactly 8 bytes, the reply marker and this sequence.
bool isUdpEchoReplyTo(std::span<const std::uint8_t> datagram, std::uint32_t sequence);

// Two echo exchanges (sequences 1 and 2) from one connected UDP socket to
// address (IPv4, network order) and port, each waiting up to `limit` for its
// reply; datagrams that are not the awaited reply are ignored while the wait
// lasts. The faster exchange's round trip on the steady clock, truncated to
// whole milliseconds; the first exchange's alone when the second fails;
// nothing when the first fails (no second request is sent then) or the port
// is 0. Blocks the calling thread.
std::optional<std::chrono::milliseconds> udpEchoRoundTrip(std::uint32_t address, std::uint16_t port,
    std::chrono::milliseconds limit);

} // namespace platform

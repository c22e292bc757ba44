#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sluicer {

// The segments that end a game connection which existed before the redirect:
// the game is told the server reset it, the server that the game did. Both
// are built from the game's captured segment; the TCP checksum (and, for the
// reset toward the server, the changed IPv4 header's) is left for the capture
// layer, which completes them when it sends.
namespace TcpSegments {

constexpr std::size_t RstToGameSize = 40;
constexpr std::uint8_t Fin = 0x01;
constexpr std::uint8_t Syn = 0x02;
constexpr std::uint8_t Rst = 0x04;
constexpr std::uint8_t Psh = 0x08;
constexpr std::uint8_t Ack = 0x10;
constexpr std::uint8_t Urg = 0x20;

// The flags byte of a TCP header.
inline std::uint8_t flagsOf(const unsigned char* tcp)
{
    return tcp[13];
}

// SYN without ACK: a connection's first segment.
inline bool isPureSyn(std::uint8_t flags)
{
    return (flags & Syn) != 0 && (flags & Ack) == 0;
}

// A bare RST from the server to the game: addresses and ports swapped, its
// sequence number the captured segment's acknowledgement number, so the game
// accepts it as in window. `ip` and `tcp` point into the captured segment.
std::size_t buildRstToGame(const unsigned char* ip, const unsigned char* tcp,
    std::array<unsigned char, RstToGameSize>& out);

// Turns the captured segment, in place, into a header-only reset toward the
// server: FIN, SYN, PSH and URG cleared, RST set, ACK, ECE and CWR as they
// were, the payload cut off. Returns the new packet length.
std::size_t makeRstAckToServer(unsigned char* ip, unsigned char* tcp);

} // namespace TcpSegments

} // namespace sluicer

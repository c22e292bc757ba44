#pragma once

#include <cstdint>

namespace sluicer {

// The IPv4 header of a packet sluicer makes itself (a reset toward the game,
// a server's answer injected toward it): 20 bytes, no options, never a
// fragment. The transport checksum stays the capture layer's to complete.
struct Ipv4Header {
    static constexpr std::uint8_t DefaultTtl = 64;

    std::uint16_t totalLength = 0;
    std::uint16_t identification = 0;
    bool dontFragment = false;
    std::uint8_t ttl = DefaultTtl;
    std::uint8_t protocol = 0;
    std::uint32_t source = 0;      // network order
    std::uint32_t destination = 0; // network order

    // Writes the 20 bytes at `out`, the header checksum included.
    void writeTo(unsigned char* out) const;
};

} // namespace sluicer

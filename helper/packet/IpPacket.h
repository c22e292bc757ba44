#pragma once

#include <cstddef>
#include <cstdint>

namespace sluicer {

// A view into a captured IPv4 packet, its lengths taken from the IPv4 total
// length rather than the buffer. A fragment has no transport header: only the
// first fragment carries one, and never the whole payload.
struct IpPacket {
    static constexpr unsigned char Tcp = 6;
    static constexpr unsigned char Udp = 17;
    static constexpr std::size_t HeaderSize = 20;
    static constexpr std::size_t UdpHeaderSize = 8;

    const unsigned char* header = nullptr;
    std::size_t headerLength = 0;
    std::size_t totalLength = 0;
    unsigned char protocol = 0;
    bool isFragment = false;
    std::uint32_t source = 0;      // network order
    std::uint32_t destination = 0; // network order
    const unsigned char* tcp = nullptr;
    const unsigned char* udp = nullptr;
    const unsigned char* payload = nullptr;
    std::size_t payloadLength = 0;

    // Ports as they stand in the packet (network order); only with a transport header.
    std::uint16_t sourcePortRaw() const;
    std::uint16_t destinationPortRaw() const;
};

// false for anything that is not a whole, well-formed IPv4 header; a truncated
// transport header leaves only the transport pointers unset.
bool parseIpPacket(const unsigned char* buffer, std::size_t length, IpPacket& parsed);

// Addresses that never leave the machine's own networks: this network,
// private, loopback, link-local, carrier-grade NAT, and 224/4 upward.
bool isLocalAddress(std::uint32_t networkOrderAddress);

// Big-endian 16-bit words added to `initial`, an odd last byte as a high half,
// carries folded back in.
std::uint16_t onesComplementSum(const unsigned char* bytes, std::size_t length, std::uint32_t initial);

// The IPv4 header checksum, and for a whole TCP or UDP packet its transport
// checksum over the pseudo-header (a UDP sum of zero is written 0xFFFF).
void recalcChecksums(unsigned char* packet, std::size_t length);

// An IPv4 header without options followed by TCP, both checksums right.
bool verifyTcpChecksum(const unsigned char* packet, std::size_t length);

} // namespace sluicer

#include "divert/PacketChecksums.h"

#include <cstdint>

namespace platform {

namespace {

constexpr std::size_t MinimumHeader = 20;
constexpr unsigned char TcpProtocol = 6;
constexpr unsigned char UdpProtocol = 17;
constexpr std::size_t TcpChecksumAt = 16;
constexpr std::size_t UdpChecksumAt = 6;

// Adds 32-bit words at a time and folds at the end; a different road to the
// same sum than the packet path's, so that each can check the other.
std::uint64_t addWords(std::span<const unsigned char> bytes, std::uint64_t sum)
{
    std::size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4)
        sum += (std::uint64_t{bytes[i]} << 24) | (std::uint64_t{bytes[i + 1]} << 16)
            | (std::uint64_t{bytes[i + 2]} << 8) | bytes[i + 3];
    std::uint32_t tail = 0;
    for (int shift = 24; i < bytes.size(); ++i, shift -= 8)
        tail |= std::uint32_t{bytes[i]} << shift;
    return sum + tail;
}

std::uint16_t folded(std::uint64_t sum)
{
    sum = (sum & 0xFFFFFFFF) + (sum >> 32);
    sum = (sum & 0xFFFFFFFF) + (sum >> 32);
    auto small = static_cast<std::uint32_t>((sum & 0xFFFF) + (sum >> 16));
    small = (small & 0xFFFF) + (small >> 16);
    small = (small & 0xFFFF) + (small >> 16);
    return static_cast<std::uint16_t>(~small & 0xFFFF);
}

void store(std::span<unsigned char> bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<unsigned char>(value >> 8);
    bytes[at + 1] = static_cast<unsigned char>(value & 0xFF);
}

} // namespace

void completeChecksums(std::span<unsigned char> packet)
{
    if (packet.size() < MinimumHeader || (packet[0] >> 4) != 4)
        return;
    const std::size_t headerLength = std::size_t{packet[0] & 0x0Fu} * 4;
    if (headerLength < MinimumHeader || headerLength > packet.size())
        return;
    store(packet, 10, 0);
    store(packet, 10, folded(addWords(packet.first(headerLength), 0)));

    const bool fragment = ((packet[6] & 0x3F) | packet[7]) != 0;
    const unsigned char protocol = packet[9];
    const std::size_t checksumAt = protocol == TcpProtocol ? TcpChecksumAt : UdpChecksumAt;
    std::span<unsigned char> transport = packet.subspan(headerLength);
    if (fragment || (protocol != TcpProtocol && protocol != UdpProtocol) || transport.size() < checksumAt + 2)
        return;
    store(transport, checksumAt, 0);
    std::uint64_t sum = addWords(packet.subspan(12, 8), 0);
    sum += protocol;
    sum += transport.size();
    std::uint16_t checksum = folded(addWords(transport, sum));
    if (protocol == UdpProtocol && checksum == 0)
        checksum = 0xFFFF;
    store(transport, checksumAt, checksum);
}

} // namespace platform

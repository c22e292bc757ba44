/*
 * Reads captured IPv4 packets in place and computes their checksums. parseIpPacket validates the
 * header and fills an IpPacket with pointers into the caller's buffer, so that buffer must outlive
 * the view; the port getters then read through those pointers. The view keeps addresses in network
 * order but lengths in host order. Writing and checking checksums both rest on onesComplementSum:
 * recalcChecksums stores the complement of a sum taken with the field zeroed, while
 * verifyTcpChecksum sums with the field in place.
 */
#include "packet/IpPacket.h"

#include "packet/ByteOrder.h"

#include <cstring>

namespace sluicer {

namespace {

constexpr std::size_t TcpMinimumHeader = 20;
constexpr std::size_t TcpChecksumAt = 16;
constexpr std::size_t UdpChecksumAt = 6;
// More-fragments bit and the 13 offset bits. Don't-fragment (0x4000) is left out, so a packet with
// only that flag is no fragment.
constexpr std::uint16_t FragmentMask = 0x3FFF;
constexpr std::uint16_t AllOnes = 0xFFFF;

bool inNetwork(std::uint32_t hostOrder, std::uint32_t network, unsigned prefix)
{
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
    return (hostOrder & mask) == network;
}

std::uint32_t pseudoHeaderSum(const unsigned char* packet, unsigned char protocol, std::size_t transportLength)
{
    // The 8 bytes from offset 12 are both addresses. The result may exceed 16 bits:
    // onesComplementSum folds it when it arrives as the initial value.
    std::uint32_t sum = onesComplementSum(packet + 12, 8, 0);
    return sum + protocol + static_cast<std::uint32_t>(transportLength);
}

} // namespace

std::uint16_t IpPacket::sourcePortRaw() const
{
    // TCP and UDP both begin with the two ports, so one read serves either; without a transport
    // header the result is 0.
    const unsigned char* transport = udp != nullptr ? udp : tcp;
    std::uint16_t port = 0;
    if (transport != nullptr)
        std::memcpy(&port, transport, 2);
    return port;
}

std::uint16_t IpPacket::destinationPortRaw() const
{
    const unsigned char* transport = udp != nullptr ? udp : tcp;
    std::uint16_t port = 0;
    if (transport != nullptr)
        std::memcpy(&port, transport + 2, 2);
    return port;
}

bool parseIpPacket(const unsigned char* buffer, std::size_t length, IpPacket& parsed)
{
    // Reset first, so a refused packet leaves no pointers from an earlier parse.
    parsed = IpPacket{};
    if (buffer == nullptr || length < IpPacket::HeaderSize || (buffer[0] >> 4) != 4)
        return false;
    // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes.
    const std::size_t headerLength = std::size_t{buffer[0] & 0x0Fu} * 4;
    const std::size_t totalLength = ByteOrder::load16(buffer + 2);
    // Past this check headerLength <= totalLength <= length, so the subtraction below cannot wrap.
    // Bytes beyond totalLength are ignored.
    if (headerLength < IpPacket::HeaderSize || totalLength < headerLength || totalLength > length)
        return false;
    parsed.header = buffer;
    parsed.headerLength = headerLength;
    parsed.totalLength = totalLength;
    parsed.protocol = buffer[9];
    parsed.isFragment = (ByteOrder::load16(buffer + 6) & FragmentMask) != 0;
    std::memcpy(&parsed.source, buffer + 12, 4);
    std::memcpy(&parsed.destination, buffer + 16, 4);
    if (parsed.isFragment)
        return true;
    const unsigned char* transport = buffer + headerLength;
    const std::size_t transportLength = totalLength - headerLength;
    if (parsed.protocol == IpPacket::Tcp && transportLength >= TcpMinimumHeader) {
        // The data offset counts 32-bit words too: 8 means 32 bytes, 12 of them options, and the
        // payload starts after them.
        const std::size_t offset = std::size_t{static_cast<unsigned>(transport[12] >> 4)} * 4;
        if (offset >= TcpMinimumHeader && offset <= transportLength) {
            parsed.tcp = transport;
            parsed.payload = transport + offset;
            parsed.payloadLength = transportLength - offset;
        }
    } else if (parsed.protocol == IpPacket::Udp && transportLength >= IpPacket::UdpHeaderSize) {
        parsed.udp = transport;
        parsed.payload = transport + IpPacket::UdpHeaderSize;
        parsed.payloadLength = transportLength - IpPacket::UdpHeaderSize;
    }
    return true;
}

bool isLocalAddress(std::uint32_t networkOrderAddress)
{
    const std::uint32_t a = ByteOrder::load32(reinterpret_cast<const unsigned char*>(&networkOrderAddress));
    return inNetwork(a, 0x00000000, 8) || inNetwork(a, 0x0A000000, 8) || inNetwork(a, 0x7F000000, 8)
        || inNetwork(a, 0xA9FE0000, 16) || inNetwork(a, 0xAC100000, 12) || inNetwork(a, 0xC0A80000, 16)
        || inNetwork(a, 0x64400000, 10) || a >= 0xE0000000;
}

std::uint16_t onesComplementSum(const unsigned char* bytes, std::size_t length, std::uint32_t initial)
{
    std::uint64_t sum = initial;
    std::size_t i = 0;
    for (; i + 1 < length; i += 2)
        sum += ByteOrder::load16(bytes + i);
    // The bytes 01 02 03 add up as 0x0102 + 0x0300 = 0x0402.
    if (i < length)
        sum += std::uint32_t{bytes[i]} << 8;
    // One pass may carry again: 0x1FFFF folds to 0x10000, then to 1.
    while ((sum >> 16) != 0)
        sum = (sum & AllOnes) + (sum >> 16);
    return static_cast<std::uint16_t>(sum);
}

void recalcChecksums(unsigned char* packet, std::size_t length)
{
    // The packet is taken to end at length; its own total length field is not read, so trailing
    // bytes would enter the transport sum.
    if (packet == nullptr || length < IpPacket::HeaderSize)
        return;
    const std::size_t headerLength = std::size_t{packet[0] & 0x0Fu} * 4;
    if (headerLength < IpPacket::HeaderSize || headerLength > length)
        return;
    // The field is part of the summed range and must be zero meanwhile, or the old checksum would
    // count.
    ByteOrder::store16(packet + 10, 0);
    ByteOrder::store16(packet + 10, static_cast<std::uint16_t>(~onesComplementSum(packet, headerLength, 0)));
    const unsigned char protocol = packet[9];
    // A transport checksum covers the whole datagram, which a single fragment does not hold.
    if ((ByteOrder::load16(packet + 6) & FragmentMask) != 0 || (protocol != IpPacket::Tcp && protocol != IpPacket::Udp))
        return;
    const std::size_t checksumAt = protocol == IpPacket::Tcp ? TcpChecksumAt : UdpChecksumAt;
    const std::size_t transportLength = length - headerLength;
    if (transportLength < checksumAt + 2)
        return;
    unsigned char* transport = packet + headerLength;
    ByteOrder::store16(transport + checksumAt, 0);
    auto checksum = static_cast<std::uint16_t>(
        ~onesComplementSum(transport, transportLength, pseudoHeaderSum(packet, protocol, transportLength)));
    // In UDP a zero field means that no checksum was sent; 0xFFFF is the same value in ones'
    // complement.
    if (protocol == IpPacket::Udp && checksum == 0)
        checksum = AllOnes;
    ByteOrder::store16(transport + checksumAt, checksum);
}

bool verifyTcpChecksum(const unsigned char* packet, std::size_t length)
{
    if (packet == nullptr || length < IpPacket::HeaderSize + TcpMinimumHeader)
        return false;
    // A sum that includes its own complement comes to 0xFFFF, so nothing has to be zeroed and the
    // packet stays untouched.
    if (onesComplementSum(packet, IpPacket::HeaderSize, 0) != AllOnes)
        return false;
    const std::size_t transportLength = length - IpPacket::HeaderSize;
    return onesComplementSum(packet + IpPacket::HeaderSize, transportLength,
               pseudoHeaderSum(packet, IpPacket::Tcp, transportLength))
        == AllOnes;
}

} // namespace sluicer

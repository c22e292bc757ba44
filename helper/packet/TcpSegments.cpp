/*
 * Makes the two resets that end a connection: one built in a fresh 40-byte buffer, the other by
 * cutting down the captured segment itself. Since the second overwrites flags and length, anything
 * needed from the original must be read before it.
 */
#include "packet/TcpSegments.h"

#include "packet/ByteOrder.h"
#include "packet/IpPacket.h"
#include "packet/Ipv4Header.h"

#include <algorithm>
#include <cstring>

namespace sluicer::TcpSegments {

namespace {

constexpr unsigned char TcpNoOptions = 0x50; // data offset 5

} // namespace

std::size_t buildRstToGame(const unsigned char* ip, const unsigned char* tcp,
    std::array<unsigned char, RstToGameSize>& out)
{
    // Zeroing covers the fields not set below: acknowledgement number, window, checksum and urgent
    // pointer.
    out.fill(0);
    Ipv4Header header;
    header.totalLength = RstToGameSize;
    header.protocol = IpPacket::Tcp;
    std::memcpy(&header.source, ip + 16, 4);      // from the captured destination
    std::memcpy(&header.destination, ip + 12, 4); // to the captured source
    header.writeTo(out.data());
    unsigned char* segment = out.data() + IpPacket::HeaderSize;
    std::copy_n(tcp + 2, 2, segment);     // source port: the server's
    std::copy_n(tcp, 2, segment + 2);     // destination port: the game's
    std::copy_n(tcp + 8, 4, segment + 4); // sequence: what the game expects next
    segment[12] = TcpNoOptions;
    segment[13] = Rst;
    return RstToGameSize;
}

std::size_t makeRstAckToServer(unsigned char* ip, unsigned char* tcp)
{
    constexpr std::uint8_t Cleared = Fin | Syn | Psh | Urg;
    // PSH with ACK (0x18) becomes RST with ACK (0x14).
    tcp[13] = static_cast<unsigned char>((tcp[13] & ~Cleared) | Rst);
    const std::size_t ipHeaderLength = static_cast<std::size_t>(ip[0] & 0x0F) * 4;
    const std::size_t tcpHeaderLength = static_cast<std::size_t>(tcp[12] >> 4) * 4;
    // TCP options stay, since the data offset still counts them: 20 + 32 gives 52 bytes.
    const std::size_t length = ipHeaderLength + tcpHeaderLength;
    ByteOrder::store16(ip + 2, static_cast<std::uint16_t>(length));
    return length;
}

} // namespace sluicer::TcpSegments

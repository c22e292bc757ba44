#include "packet/TcpSegments.h"

#include <algorithm>

namespace sluicer::TcpSegments {

namespace {

constexpr unsigned char Ipv4NoOptions = 0x45;
constexpr unsigned char DefaultTtl = 64;
constexpr unsigned char TcpProtocol = 6;
constexpr unsigned char TcpNoOptions = 0x50; // data offset 5
constexpr std::size_t IpHeaderSize = 20;

void writeBigEndian16(unsigned char* at, std::size_t value)
{
    at[0] = static_cast<unsigned char>((value >> 8) & 0xFF);
    at[1] = static_cast<unsigned char>(value & 0xFF);
}

} // namespace

std::size_t buildRstToGame(const unsigned char* ip, const unsigned char* tcp,
    std::array<unsigned char, RstToGameSize>& out)
{
    out.fill(0);
    unsigned char* header = out.data();
    header[0] = Ipv4NoOptions;
    writeBigEndian16(header + 2, RstToGameSize);
    header[8] = DefaultTtl;
    header[9] = TcpProtocol;
    std::copy_n(ip + 16, 4, header + 12); // from the captured destination
    std::copy_n(ip + 12, 4, header + 16); // to the captured source
    unsigned char* segment = header + IpHeaderSize;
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
    tcp[13] = static_cast<unsigned char>((tcp[13] & ~Cleared) | Rst);
    const std::size_t ipHeaderLength = static_cast<std::size_t>(ip[0] & 0x0F) * 4;
    const std::size_t tcpHeaderLength = static_cast<std::size_t>(tcp[12] >> 4) * 4;
    const std::size_t length = ipHeaderLength + tcpHeaderLength;
    writeBigEndian16(ip + 2, length);
    return length;
}

} // namespace sluicer::TcpSegments

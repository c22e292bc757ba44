#pragma once

#include "packet/IpPacket.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <vector>

// The game's outbound datagrams as a capture engine hands them on.
namespace GameDatagrams {

using Bytes = std::vector<unsigned char>;

inline std::uint32_t ip(const char* text)
{
    in_addr address{};
    ::inet_pton(AF_INET, text, &address);
    return address.s_addr;
}

// An IPv4 header without options at the start of `packet`, its total length
// the packet's size; checksum left zero.
inline void writeIpHeader(Bytes& packet, unsigned char protocol, const char* source, const char* destination,
    std::uint16_t flagsAndOffset = 0)
{
    packet[0] = 0x45;
    const std::size_t total = packet.size();
    packet[2] = static_cast<unsigned char>(total >> 8);
    packet[3] = static_cast<unsigned char>(total & 0xFF);
    packet[6] = static_cast<unsigned char>(flagsAndOffset >> 8);
    packet[7] = static_cast<unsigned char>(flagsAndOffset & 0xFF);
    packet[8] = 64;
    packet[9] = protocol;
    const std::uint32_t from = ip(source);
    const std::uint32_t to = ip(destination);
    std::memcpy(&packet[12], &from, 4);
    std::memcpy(&packet[16], &to, 4);
}

// A whole IPv4/UDP datagram as a socket would send it (checksums left zero:
// the flows never look at them).
inline Bytes udpPacket(const char* source, std::uint16_t sourcePort, const char* destination,
    std::uint16_t destinationPort, const Bytes& payload, std::uint16_t flagsAndOffset = 0)
{
    Bytes packet(28 + payload.size());
    writeIpHeader(packet, sluicer::IpPacket::Udp, source, destination, flagsAndOffset);
    packet[20] = static_cast<unsigned char>(sourcePort >> 8);
    packet[21] = static_cast<unsigned char>(sourcePort & 0xFF);
    packet[22] = static_cast<unsigned char>(destinationPort >> 8);
    packet[23] = static_cast<unsigned char>(destinationPort & 0xFF);
    packet[24] = static_cast<unsigned char>((payload.size() + 8) >> 8);
    packet[25] = static_cast<unsigned char>((payload.size() + 8) & 0xFF);
    std::copy(payload.begin(), payload.end(), packet.begin() + 28);
    return packet;
}

// A whole IPv4/TCP segment without options, sequence and acknowledgement
// numbers as given; checksums left zero.
inline Bytes tcpSegment(const char* source, std::uint16_t sourcePort, const char* destination,
    std::uint16_t destinationPort, std::uint8_t flags, std::uint32_t sequence = 1, std::uint32_t acknowledgement = 0,
    const Bytes& payload = {})
{
    Bytes packet(40 + payload.size());
    writeIpHeader(packet, sluicer::IpPacket::Tcp, source, destination);
    const std::uint16_t ports[2] = {htons(sourcePort), htons(destinationPort)};
    std::memcpy(&packet[20], ports, 4);
    const std::uint32_t numbers[2] = {htonl(sequence), htonl(acknowledgement)};
    std::memcpy(&packet[24], numbers, 8);
    packet[32] = 0x50;
    packet[33] = flags;
    packet[34] = 0xFF;
    std::copy(payload.begin(), payload.end(), packet.begin() + 40);
    return packet;
}

} // namespace GameDatagrams

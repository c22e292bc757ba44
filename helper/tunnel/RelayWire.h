#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sluicer {

// The byte layout of the relay tunnel's datagrams. Every datagram is a 20-byte
// clear header (the GCM associated data), the ciphertext and a 16-byte tag;
// all multi-byte fields are big-endian. Kinds may only grow.
namespace RelayWire {

using SessionId = std::array<unsigned char, 8>;
using Nonce = std::array<unsigned char, 12>;

constexpr std::size_t HeaderSize = 20;
constexpr std::size_t TagSize = 16;
constexpr std::size_t Overhead = HeaderSize + TagSize; // shortest valid packet
constexpr std::size_t TicketSize = 56;
constexpr std::size_t HelloSize = HeaderSize + TicketSize + TagSize;
constexpr std::size_t AddressSize = 6; // IPv4 and port, in front of data plaintexts
constexpr std::size_t MaxGamePayload = 65575;
constexpr std::size_t ReceiveBufferSize = 65831;
constexpr std::size_t TimePingSize = 8;

constexpr unsigned char Magic0 = 0xCA;
constexpr unsigned char Magic1 = 0xFE;

constexpr std::uint8_t ToRelay = 0x04;
constexpr std::uint8_t FromRelay = 0x84;
constexpr std::uint32_t ToRelayDirection = 1;
constexpr std::uint32_t FromRelayDirection = 2;

constexpr std::uint8_t KindHello = 0x01;
constexpr std::uint8_t KindData = 0x02;
constexpr std::uint8_t KindTimePing = 0x03;
constexpr std::uint8_t KindClose = 0x04;
constexpr std::uint8_t KindHelloAck = 0x81;
constexpr std::uint8_t KindRelayData = 0x82;
constexpr std::uint8_t KindTimeEcho = 0x83;
constexpr std::uint8_t KindControl = 0x8F;

constexpr std::uint8_t ControlRefused = 1;

struct Header {
    std::uint8_t type = 0;
    std::uint8_t kind = 0;
    SessionId sessionId{};
    std::uint64_t sequence = 0;
};

// false when shorter than a header or without the magic.
bool parseRelayHeader(const unsigned char* bytes, std::size_t length, Header& header);
void writeRelayHeader(unsigned char* bytes, const Header& header);

// Direction (1 to the relay, 2 from it) then the sequence.
Nonce makeNonce(std::uint32_t direction, std::uint64_t sequence);

// The direction of a packet type, 0 for a type that is neither.
std::uint32_t directionOf(std::uint8_t type);

// Round trip of a time echo: only a timestamp from the last 10 s counts.
// -1 when the echo is implausible.
std::int64_t echoRoundTripMs(std::uint64_t sentUnixMicros, std::uint64_t nowUnixMicros);

} // namespace RelayWire

} // namespace sluicer

#include "tunnel/RelayWire.h"

#include <algorithm>

namespace sluicer::RelayWire {

namespace {

constexpr std::uint64_t EchoLimitMicros = 10'000'000;

} // namespace

std::uint64_t readU64be(const unsigned char* bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void writeU64be(unsigned char* bytes, std::uint64_t value)
{
    for (std::size_t i = 8; i-- > 0;) {
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

std::uint32_t readU32be(const unsigned char* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8)
        | bytes[3];
}

void writeU32be(unsigned char* bytes, std::uint32_t value)
{
    for (std::size_t i = 4; i-- > 0;) {
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

bool parseRelayHeader(const unsigned char* bytes, std::size_t length, Header& header)
{
    if (length < HeaderSize || bytes[0] != Magic0 || bytes[1] != Magic1)
        return false;
    header.type = bytes[2];
    header.kind = bytes[3];
    std::copy_n(bytes + 4, header.sessionId.size(), header.sessionId.begin());
    header.sequence = readU64be(bytes + 12);
    return true;
}

void writeRelayHeader(unsigned char* bytes, const Header& header)
{
    bytes[0] = Magic0;
    bytes[1] = Magic1;
    bytes[2] = header.type;
    bytes[3] = header.kind;
    std::copy(header.sessionId.begin(), header.sessionId.end(), bytes + 4);
    writeU64be(bytes + 12, header.sequence);
}

Nonce makeNonce(std::uint32_t direction, std::uint64_t sequence)
{
    Nonce nonce{};
    writeU32be(nonce.data(), direction);
    writeU64be(nonce.data() + 4, sequence);
    return nonce;
}

std::uint32_t directionOf(std::uint8_t type)
{
    if (type == ToRelay)
        return ToRelayDirection;
    if (type == FromRelay)
        return FromRelayDirection;
    return 0;
}

std::int64_t echoRoundTripMs(std::uint64_t sentUnixMicros, std::uint64_t nowUnixMicros)
{
    if (nowUnixMicros < sentUnixMicros || nowUnixMicros - sentUnixMicros >= EchoLimitMicros)
        return -1;
    return static_cast<std::int64_t>((nowUnixMicros - sentUnixMicros + 500) / 1000);
}

} // namespace sluicer::RelayWire

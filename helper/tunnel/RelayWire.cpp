/*
 * Lays out and reads the relay header at fixed offsets, builds the packet nonce and works out echo
 * times. The functions keep no state. Parsing and writing use the same offsets, so a change to one
 * needs the same change in the other.
 */
#include "tunnel/RelayWire.h"

#include "packet/ByteOrder.h"

#include <algorithm>

namespace sluicer::RelayWire {

namespace {

constexpr std::uint64_t EchoLimitMicros = 10'000'000;

} // namespace

// On false, `header` is left as it was.
bool parseRelayHeader(const unsigned char* bytes, std::size_t length, Header& header)
{
    if (length < HeaderSize || bytes[0] != Magic0 || bytes[1] != Magic1)
        return false;
    header.type = bytes[2];
    header.kind = bytes[3];
    std::copy_n(bytes + 4, header.sessionId.size(), header.sessionId.begin());
    header.sequence = ByteOrder::load64(bytes + 12);
    return true;
}

void writeRelayHeader(unsigned char* bytes, const Header& header)
{
    bytes[0] = Magic0;
    bytes[1] = Magic1;
    bytes[2] = header.type;
    bytes[3] = header.kind;
    std::copy(header.sessionId.begin(), header.sessionId.end(), bytes + 4);
    ByteOrder::store64(bytes + 12, header.sequence);
}

// Bytes 0-3 take the direction and 4-11 the sequence, so equal sequences in opposite directions
// still give different nonces.
Nonce makeNonce(std::uint32_t direction, std::uint64_t sequence)
{
    Nonce nonce{};
    ByteOrder::store32(nonce.data(), direction);
    ByteOrder::store64(nonce.data() + 4, sequence);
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
    // Adding 500 rounds to the nearest millisecond: 1499 gives 1, 1500 gives 2.
    return static_cast<std::int64_t>((nowUnixMicros - sentUnixMicros + 500) / 1000);
}

} // namespace sluicer::RelayWire

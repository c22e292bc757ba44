/*
 * Lays an Ipv4Header out as 20 bytes in network order, with the checksum computed last because it
 * covers the other fields.
 */
#include "packet/Ipv4Header.h"

#include "packet/ByteOrder.h"
#include "packet/IpPacket.h"

#include <cstring>

namespace sluicer {

namespace {

constexpr unsigned char VersionFourNoOptions = 0x45;
constexpr std::uint16_t DontFragmentBit = 0x4000;
constexpr std::size_t TotalLengthAt = 2;
constexpr std::size_t IdentificationAt = 4;
constexpr std::size_t FlagsAt = 6;
constexpr std::size_t TtlAt = 8;
constexpr std::size_t ProtocolAt = 9;
constexpr std::size_t ChecksumAt = 10;
constexpr std::size_t SourceAt = 12;
constexpr std::size_t DestinationAt = 16;

} // namespace

void Ipv4Header::writeTo(unsigned char* out) const
{
    out[0] = VersionFourNoOptions;
    out[1] = 0;
    ByteOrder::store16(out + TotalLengthAt, totalLength);
    ByteOrder::store16(out + IdentificationAt, identification);
    // Writing the whole 16-bit word also clears more-fragments and the offset.
    ByteOrder::store16(out + FlagsAt, dontFragment ? DontFragmentBit : 0);
    out[TtlAt] = ttl;
    out[ProtocolAt] = protocol;
    // The addresses are already in network order, so they are copied as bytes; store16 is for the
    // host-order fields.
    std::memcpy(out + SourceAt, &source, sizeof source);
    std::memcpy(out + DestinationAt, &destination, sizeof destination);
    // The buffer may hold old bytes, and the sum needs this field at zero.
    ByteOrder::store16(out + ChecksumAt, 0);
    ByteOrder::store16(out + ChecksumAt, static_cast<std::uint16_t>(~onesComplementSum(out, IpPacket::HeaderSize, 0)));
}

} // namespace sluicer

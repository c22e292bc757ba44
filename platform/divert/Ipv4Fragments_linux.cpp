#include "divert/Ipv4Fragments.h"

#include "divert/PacketChecksums.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr std::size_t MinimumHeader = 20;
constexpr std::size_t FragmentUnit = 8;
constexpr std::uint16_t DontFragment = 0x4000;
constexpr std::uint16_t MoreFragments = 0x2000;
constexpr std::uint16_t OffsetMask = 0x1FFF;
constexpr std::size_t TotalLengthAt = 2;
constexpr std::size_t IdentificationAt = 4;
constexpr std::size_t FlagsAt = 6;

std::uint16_t load16(std::span<const unsigned char> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

void store16(std::span<unsigned char> bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<unsigned char>(value >> 8);
    bytes[at + 1] = static_cast<unsigned char>(value & 0xFF);
}

} // namespace

int sendAsFragments(std::span<const unsigned char> packet, std::size_t largest, std::uint16_t identification,
    std::span<unsigned char> scratch, const std::function<int(std::span<const unsigned char>)>& send)
{
    if (packet.size() < MinimumHeader)
        return EMSGSIZE;
    const std::size_t headerLength = std::size_t{packet[0] & 0x0Fu} * 4;
    const std::uint16_t flags = load16(packet, FlagsAt);
    largest = std::min(largest, scratch.size());
    if (headerLength < MinimumHeader || headerLength >= packet.size() || (flags & DontFragment) != 0
        || largest < headerLength + FragmentUnit)
        return EMSGSIZE;
    const std::size_t pieceLength = (largest - headerLength) & ~(FragmentUnit - 1);
    const std::span<const unsigned char> payload = packet.subspan(headerLength);
    const std::size_t baseOffset = static_cast<std::size_t>(flags & OffsetMask) * FragmentUnit;
    const bool endsTheDatagram = (flags & MoreFragments) == 0;
    for (std::size_t at = 0; at < payload.size(); at += pieceLength) {
        const std::size_t length = std::min(pieceLength, payload.size() - at);
        const bool more = at + length < payload.size() || !endsTheDatagram;
        const std::span<unsigned char> piece = scratch.first(headerLength + length);
        std::memcpy(piece.data(), packet.data(), headerLength);
        std::memcpy(piece.data() + headerLength, payload.data() + at, length);
        store16(piece, TotalLengthAt, static_cast<std::uint16_t>(piece.size()));
        store16(piece, IdentificationAt, identification);
        store16(piece, FlagsAt,
            static_cast<std::uint16_t>(((baseOffset + at) / FragmentUnit) | (more ? MoreFragments : 0)));
        completeChecksums(piece);
        if (const int error = send(piece); error != 0)
            return error;
    }
    return 0;
}

} // namespace platform

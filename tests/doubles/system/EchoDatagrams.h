#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// The latency echo as the doubles speak it, written from the byte layout
// alone: a request is 13 37 CA FE and a 32-bit big-endian sequence number, its
// reply 13 37 F0 0D and the same four sequence bytes; both exactly 8 bytes.
namespace echodatagrams {

inline constexpr std::size_t Size = 8;
using Datagram = std::array<unsigned char, Size>;

inline constexpr std::array<unsigned char, 4> RequestMarker = {0x13, 0x37, 0xCA, 0xFE};
inline constexpr std::array<unsigned char, 4> ReplyMarker = {0x13, 0x37, 0xF0, 0x0D};

inline Datagram withMarker(const std::array<unsigned char, 4>& marker, std::uint32_t sequence)
{
    return {marker[0], marker[1], marker[2], marker[3], static_cast<unsigned char>(sequence >> 24),
            static_cast<unsigned char>(sequence >> 16), static_cast<unsigned char>(sequence >> 8),
            static_cast<unsigned char>(sequence)};
}

inline Datagram request(std::uint32_t sequence)
{
    return withMarker(RequestMarker, sequence);
}

inline Datagram reply(std::uint32_t sequence)
{
    return withMarker(ReplyMarker, sequence);
}

// The sequence of a datagram of exactly this form; nullopt for anything else.
inline std::optional<std::uint32_t> sequenceOf(const std::array<unsigned char, 4>& marker, const unsigned char* bytes,
                                               std::size_t length)
{
    if (length != Size || !std::equal(marker.begin(), marker.end(), bytes))
        return std::nullopt;
    return static_cast<std::uint32_t>(bytes[4]) << 24 | static_cast<std::uint32_t>(bytes[5]) << 16
        | static_cast<std::uint32_t>(bytes[6]) << 8 | static_cast<std::uint32_t>(bytes[7]);
}

inline std::optional<std::uint32_t> requestSequence(const unsigned char* bytes, std::size_t length)
{
    return sequenceOf(RequestMarker, bytes, length);
}

inline std::optional<std::uint32_t> replySequence(const unsigned char* bytes, std::size_t length)
{
    return sequenceOf(ReplyMarker, bytes, length);
}

} // namespace echodatagrams

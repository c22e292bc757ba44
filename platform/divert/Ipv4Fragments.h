#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace platform {

// Cuts an IPv4 packet into fragments of at most `largest` bytes, every piece
// but the last carrying a multiple of eight payload bytes, each a copy of the
// header with its own total length, `identification`, offset, more-fragments
// bit and header checksum. A packet that is itself a fragment is cut within
// its place in the datagram. Each piece is built in `scratch` (at least
// `largest` bytes) and handed to `send`, in order, until one fails.
//
// 0, the first failing send's errno, or EMSGSIZE when the packet carries the
// don't-fragment bit, has a bad header, or `largest` leaves no room for eight
// payload bytes.
int sendAsFragments(std::span<const unsigned char> packet, std::size_t largest, std::uint16_t identification,
    std::span<unsigned char> scratch, const std::function<int(std::span<const unsigned char>)>& send);

} // namespace platform

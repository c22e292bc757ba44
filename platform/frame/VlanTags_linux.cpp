/*
 * Moves a VLAN tag out of a frame and back: strip closes the four-byte gap in place, and insert
 * opens it again in a second buffer. Both build the tag from single bytes, so the host's byte
 * order plays no part.
 */
#include "frame/VlanTags.h"

#include <algorithm>
#include <cstring>

namespace platform::VlanTags {

namespace {

constexpr std::size_t TypeAt = 12; // after the two MAC addresses
constexpr std::size_t ControlAt = 14;

} // namespace

std::uint32_t strip(std::span<unsigned char> frame, std::size_t& length)
{
    if (length < ControlAt + TagSize || length > frame.size())
        return 0;
    if (((frame[TypeAt] << 8) | frame[TypeAt + 1]) != TagType)
        return 0;
    const std::uint32_t tag = static_cast<std::uint32_t>((frame[ControlAt] << 8) | frame[ControlAt + 1]);
    // The ranges overlap, hence memmove: in a 64-byte frame, 48 bytes move from offset 16 to 12,
    // and length becomes 60.
    std::memmove(frame.data() + TypeAt, frame.data() + TypeAt + TagSize, length - TypeAt - TagSize);
    length -= TagSize;
    return tag;
}

std::size_t insert(std::span<const unsigned char> frame, std::uint32_t tag, std::span<unsigned char> out)
{
    if (frame.size() < TypeAt + 2)
        return 0;
    if (tag == 0) {
        if (out.size() < frame.size())
            return 0;
        std::copy(frame.begin(), frame.end(), out.begin());
        return frame.size();
    }
    if (out.size() < frame.size() + TagSize)
        return 0;
    // `out` must not overlap `frame`: the tag is written before the rest is copied and would
    // overwrite bytes still to be read.
    std::copy_n(frame.begin(), TypeAt, out.begin());
    out[TypeAt] = static_cast<unsigned char>(TagType >> 8);
    out[TypeAt + 1] = static_cast<unsigned char>(TagType & 0xFF);
    out[ControlAt] = static_cast<unsigned char>((tag >> 8) & 0xFF);
    out[ControlAt + 1] = static_cast<unsigned char>(tag & 0xFF);
    std::copy(frame.begin() + TypeAt, frame.end(), out.begin() + TypeAt + TagSize);
    return frame.size() + TagSize;
}

} // namespace platform::VlanTags

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// The 802.1Q header inside an Ethernet frame, as the frame layer moves it
// between the frame's bytes and the tag field that the engine sees.
namespace VlanTags {

constexpr std::size_t TagSize = 4;
constexpr std::uint16_t TagType = 0x8100;

// When the frame carries an inline 802.1Q header, takes it out (the rest of
// the frame moves up) and answers its tag control word; 0 when it had none,
// the frame left as it is. `length` is the frame's, and is updated.
std::uint32_t strip(std::span<unsigned char> frame, std::size_t& length);

// The frame with an 802.1Q header carrying `tag` put back after its MAC
// addresses, written to `out`; a tag of 0 copies the frame as it is. The
// length written, or 0 when `out` is too small or the frame too short.
std::size_t insert(std::span<const unsigned char> frame, std::uint32_t tag, std::span<unsigned char> out);

} // namespace VlanTags

} // namespace platform

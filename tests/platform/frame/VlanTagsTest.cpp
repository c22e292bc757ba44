/*
 * Moves a VLAN tag out of an Ethernet frame and back in, and checks the frames and buffers for
 * which no tag is moved. strip works in place and reports the new length through its argument,
 * while insert writes to a separate buffer and returns the bytes written.
 */
#include "frame/VlanTags.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Two MAC addresses, then the type and the packet.
const Bytes Untagged{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 0x08, 0x00, 0x45, 0, 0, 20};
// After the addresses come the tag type 0x8100 and the tag 0x2064: priority 1, VLAN 100.
const Bytes Tagged{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 0x81, 0x00, 0x20, 0x64, 0x08, 0x00, 0x45, 0, 0, 20};

TEST(VlanTagsTest, AnInlineTagMovesOutAndBackIn)
{
    Bytes frame = Tagged;
    std::size_t length = frame.size();
    EXPECT_EQ(platform::VlanTags::strip(frame, length), 0x2064u);
    // The vector keeps its 22 bytes; only the first 18 are the frame now.
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(length)), Untagged);

    std::array<unsigned char, 64> out{};
    const std::size_t written = platform::VlanTags::insert(Untagged, 0x2064, out);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written)), Tagged);
}

TEST(VlanTagsTest, UntaggedAndShortFramesStayAsTheyAre)
{
    // The 17 bytes end in the middle of the type that follows the tag.
    for (const Bytes& original : {Untagged, Bytes(Tagged.begin(), Tagged.begin() + 17)}) {
        Bytes frame = original;
        std::size_t length = frame.size();
        EXPECT_EQ(platform::VlanTags::strip(frame, length), 0u);
        EXPECT_EQ(length, original.size());
        EXPECT_EQ(frame, original);
    }
    std::array<unsigned char, 64> out{};
    EXPECT_EQ(platform::VlanTags::insert(Untagged, 0, out), Untagged.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(Untagged.size())), Untagged);
    std::array<unsigned char, 20> small{};
    // The frame's 18 bytes would fit into 20, but with the tag it needs 22.
    EXPECT_EQ(platform::VlanTags::insert(Untagged, 0x64, small), 0u) << "no room for the tag";
}

} // namespace

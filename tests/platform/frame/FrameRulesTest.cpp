/*
 * Checks how port ranges are cut into value and mask blocks, and how rows of frame rules turn into
 * u32 filters built from such blocks. The expected keys are written as 32-bit words of the IPv4
 * packet in host order and converted by word(), so they can be compared directly with what
 * compileFrameRules gives.
 */
#include "frame/FrameRules.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <set>

using platform::FramePorts;
using platform::FrameRule;
using platform::PortBlock;
using platform::U32Filter;
using platform::U32Key;

namespace {

struct BlocksCase {
    const char* name;
    FramePorts ports;
    // Left empty when the exact blocks are not compared; the check port by port still applies.
    std::vector<PortBlock> blocks;
};

class PortBlocksTest : public testing::TestWithParam<BlocksCase> {
};

// Every block as the table gives it, and, port by port, that the blocks hold
// exactly the range.
TEST_P(PortBlocksTest, HoldExactlyTheRange)
{
    const BlocksCase& c = GetParam();
    const std::vector<PortBlock> blocks = platform::portBlocks(c.ports);
    // For the backwards range 10 to 5 no port counts as inside, so the loop below still proves
    // that no block holds one.
    if (!c.blocks.empty()) {
        EXPECT_EQ(blocks, c.blocks);
    }
    // The counter is wider than a port: 16 bits would wrap from 65535 to 0 and the loop would
    // never end.
    for (std::uint32_t port = 0; port <= 0xFFFF; ++port) {
        const int holding = static_cast<int>(std::count_if(blocks.begin(), blocks.end(),
            [port](const PortBlock& block) { return (port & block.mask) == block.value; }));
        const bool inside = port >= c.ports.first && port <= c.ports.last;
        // Exactly one, so overlapping blocks fail as well as gaps.
        ASSERT_EQ(holding, inside ? 1 : 0) << "port " << port;
    }
}

// A block starts at a multiple of its size. 27015 is odd and stands alone, 27016 takes eight ports
// up to 27023, 27024 takes four, 27028 two, and 27030 is left over.
INSTANTIATE_TEST_SUITE_P(Table, PortBlocksTest,
    testing::Values(BlocksCase{"OnePort", {3478, 3478}, {{3478, 0xFFFF}}},
        BlocksCase{"AlignedPair", {27014, 27015}, {{27014, 0xFFFE}}},
        BlocksCase{"GameRange", {27015, 27030}, {{27015, 0xFFFF}, {27016, 0xFFF8}, {27024, 0xFFFC}, {27028, 0xFFFE},
                                                     {27030, 0xFFFF}}},
        BlocksCase{"EveryPort", {1, 65535}, {}}, BlocksCase{"TheLastPort", {65535, 65535}, {{65535, 0xFFFF}}},
        BlocksCase{"UpperHalf", {32768, 65535}, {{32768, 0x8000}}}, BlocksCase{"Backwards", {10, 5}, {}}),
    [](const testing::TestParamInfo<BlocksCase>& row) { return row.param.name; });

// Value and mask go to network byte order, as in the packet; the offset is a plain count of bytes.
U32Key word(std::uint32_t value, std::uint32_t mask, std::int32_t offset)
{
    return {htonl(value), htonl(mask), offset};
}

// The word at byte 4 holds the fragment fields. The mask covers the more-fragments bit and the
// 13-bit offset, so zero means an unfragmented packet; the don't-fragment bit is ignored.
const U32Key Whole = word(0, 0x3FFF, 4);
// A header length of five words means 20 bytes, which is what puts the ports at byte 20.
const U32Key NoOptions = word(0x05000000, 0x0F000000, 0);

TEST(FrameRulesTest, RowsBecomeU32FiltersInOrder)
{
    in_addr relay{};
    ::inet_pton(AF_INET, "203.0.113.5", &relay);
    FrameRule pass;
    pass.destination = relay.s_addr;
    FrameRule udp;
    udp.redirect = true;
    udp.protocol = 17;
    udp.destinationPorts = FramePorts{27014, 27015};
    FrameRule forwarder;
    forwarder.redirect = true;
    forwarder.protocol = 6;
    forwarder.sourcePorts = FramePorts{40000, 40001};
    FrameRule everything;
    const std::vector<FrameRule> rules{pass, udp, forwarder, everything};

    // Destination ports fill the low half of the word at byte 20 and source ports the high half,
    // hence the shift by 16. The relay address is in network order already and skips word(). A
    // rule without conditions becomes a key with mask 0, which matches every packet.
    const std::vector<U32Filter> expected{
        {{{relay.s_addr, 0xFFFFFFFF, 16}}, false},
        {{Whole, NoOptions, word(17 << 16, 0x00FF0000, 8), word(27014, 0xFFFE, 20)}, true},
        {{Whole, NoOptions, word(6 << 16, 0x00FF0000, 8), word(40000u << 16, 0xFFFEu << 16, 20)}, true},
        {{{0, 0, 0}}, false},
    };
    EXPECT_EQ(platform::compileFrameRules(rules), expected);
}

TEST(FrameRulesTest, ARangeBecomesAFilterPerBlock)
{
    FrameRule udp;
    udp.redirect = true;
    udp.protocol = 17;
    udp.destinationPorts = FramePorts{27015, 27030};
    const std::vector<U32Filter> filters = platform::compileFrameRules(std::vector<FrameRule>{udp});
    ASSERT_EQ(filters.size(), 5u);
    std::set<std::uint32_t> ports;
    for (const U32Filter& filter : filters) {
        EXPECT_TRUE(filter.redirect);
        ASSERT_EQ(filter.keys.size(), 4u);
        EXPECT_EQ(filter.keys[2], word(17 << 16, 0x00FF0000, 8));
        // Undoes the byte order of word(), leaving the first port of each block.
        ports.insert(ntohl(filter.keys[3].value));
    }
    EXPECT_EQ(ports, (std::set<std::uint32_t>{27015, 27016, 27024, 27028, 27030}));
}

} // namespace

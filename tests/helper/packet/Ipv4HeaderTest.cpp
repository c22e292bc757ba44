#include "GameDatagrams.h"
#include "packet/Ipv4Header.h"
#include "packet/IpPacket.h"

#include <gtest/gtest.h>

#include <array>

using namespace sluicer;
using GameDatagrams::ip;

namespace {

using HeaderBytes = std::array<unsigned char, IpPacket::HeaderSize>;

struct KnownHeader {
    const char* name;
    Ipv4Header header;
    HeaderBytes bytes; // checksums worked out by hand, not with our routine
};

class Ipv4HeaderTest : public testing::TestWithParam<KnownHeader> {};

TEST_P(Ipv4HeaderTest, WritesTheKnownBytesChecksumIncluded)
{
    HeaderBytes out;
    out.fill(0xAA);
    GetParam().header.writeTo(out.data());
    EXPECT_EQ(out, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, Ipv4HeaderTest,
    testing::Values(
        // The textbook example: 115 bytes of UDP from 192.168.0.1 to
        // 192.168.0.199, don't fragment, TTL 64; checksum 0xB861.
        KnownHeader{"DontFragmentUdp",
            {0x73, 0, true, 64, IpPacket::Udp, ip("192.168.0.1"), ip("192.168.0.199")},
            {0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11, 0xB8, 0x61, 0xC0, 0xA8, 0x00, 0x01, 0xC0, 0xA8,
                0x00, 0xC7}},
        // A 40-byte TCP reset, identification 1, TTL 128; checksum 0x6ECC.
        KnownHeader{"FragmentableTcp", {40, 1, false, 128, IpPacket::Tcp, ip("10.0.0.2"), ip("192.0.2.1")},
            {0x45, 0x00, 0x00, 0x28, 0x00, 0x01, 0x00, 0x00, 0x80, 0x06, 0x6E, 0xCC, 0x0A, 0x00, 0x00, 0x02, 0xC0, 0x00,
                0x02, 0x01}}),
    [](const testing::TestParamInfo<KnownHeader>& row) { return row.param.name; });

} // namespace

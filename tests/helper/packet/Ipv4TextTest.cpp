/*
 * Checks the conversion between dotted-decimal text and a 32-bit IPv4 address whose octets lie in
 * memory in network order. A table pairs each text with the address it must give, or with an empty
 * optional where it must be refused. A second test parses addresses and writes them back,
 * expecting the same text.
 */
#include "packet/Ipv4Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

using namespace sluicer;
using namespace std::string_view_literals;

namespace {

// Network order: the octets as they stand in memory.
std::uint32_t networkOrder(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    const unsigned char bytes[4] = {a, b, c, d};
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

struct AddressCase {
    const char* name;
    std::string_view text;
    std::optional<std::uint32_t> address;
};

class ParseIpv4Test : public testing::TestWithParam<AddressCase> {};

TEST_P(ParseIpv4Test, ReadsDottedDecimalAndNothingElse)
{
    EXPECT_EQ(parseIpv4(GetParam().text), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseIpv4Test,
    testing::Values(AddressCase{"Loopback", "127.0.0.1"sv, networkOrder(127, 0, 0, 1)},
        AddressCase{"Any", "0.0.0.0"sv, 0u}, AddressCase{"Broadcast", "255.255.255.255"sv, 0xFFFFFFFFu},
        AddressCase{"Documentation", "198.51.100.7"sv, networkOrder(198, 51, 100, 7)},
        // A C call would stop at the NUL and read 127.0.0.1.
        AddressCase{"NulInside", "127.0.0.1\0.9"sv, std::nullopt},
        AddressCase{"NulAtTheEnd", "127.0.0.1\0"sv, std::nullopt},
        AddressCase{"NulFirst", "\0127.0.0.1"sv, std::nullopt},
        AddressCase{"NulsPastTheLongestAddress", "127.0.0.1\0\0\0\0\0\0\0\0\0\0"sv, std::nullopt},
        AddressCase{"Empty", ""sv, std::nullopt}, AddressCase{"ThreeParts", "127.0.1"sv, std::nullopt},
        AddressCase{"FiveParts", "1.2.3.4.5"sv, std::nullopt}, AddressCase{"PartTooLarge", "1.2.3.256"sv, std::nullopt},
        AddressCase{"LeadingBlank", " 1.2.3.4"sv, std::nullopt},
        AddressCase{"TrailingBlank", "1.2.3.4 "sv, std::nullopt},
        AddressCase{"TrailingNewline", "1.2.3.4\n"sv, std::nullopt},
        AddressCase{"Hexadecimal", "0x7f.0.0.1"sv, std::nullopt},
        AddressCase{"WithPort", "1.2.3.4:80"sv, std::nullopt}, AddressCase{"Ipv6", "::1"sv, std::nullopt},
        AddressCase{"HostName", "relay.example"sv, std::nullopt},
        AddressCase{"LongerThanAnyAddress", "1111111111111111111111111111111111111111"sv, std::nullopt}),
    [](const testing::TestParamInfo<AddressCase>& row) { return row.param.name; });

TEST(Ipv4TextTest, WritesWhatItReads)
{
    for (const char* text : {"0.0.0.0", "10.1.2.3", "192.0.2.255", "255.255.255.255"}) {
        const std::optional<std::uint32_t> address = parseIpv4(text);
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(address) << text;
        EXPECT_EQ(ipv4Text(*address), text);
    }
}

} // namespace

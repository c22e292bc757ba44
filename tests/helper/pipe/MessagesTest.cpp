/*
 * Checks the path from a line of JSON to the values built from it, starting with the parts: base64
 * and hex text, the ticket blob, and the id, ticket and key of a session. Config lines then become
 * a plan with the exit first, and the plan becomes the text of a UDP capture filter; renew lines
 * become a list of renewals. An undecodable key refuses a whole config, while a renew message
 * drops that element and keeps the usable ones.
 */
#include "capture/CaptureFilters.h"
#include "pipe/ConfigMessage.h"
#include "pipe/KeyText.h"
#include "pipe/RenewMessage.h"
#include "pipe/SessionMaterial.h"
#include "pipe/TicketBlob.h"
#include "RelayFixtures.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

using namespace sluicer;
using namespace RelayFixtures;

namespace {

std::uint32_t address(const char* text)
{
    in_addr value{};
    inet_pton(AF_INET, text, &value);
    return value.s_addr;
}

// The seed picks the session id, ticket and key, so distinct seeds let a test recognise a session,
// or find its key in the line with key(seed). Fields not set here keep the defaults of Entry.
Entry entry(int serverId, const char* host, int port, unsigned char seed)
{
    Entry e;
    e.serverId = serverId;
    e.host = host;
    e.port = port;
    e.seed = seed;
    return e;
}

// ---- key material ----------------------------------------------------------

TEST(KeyTextTest, Base64)
{
    using Bytes = std::vector<unsigned char>;
    // Three symbols carry 18 bits, enough for two bytes with two bits over: the symbol values 0,
    // 0, 4 give 00 01. The padding may be left out, as the next line shows.
    EXPECT_EQ(KeyText::base64Decode("AAE="), (Bytes{0, 1}));
    EXPECT_EQ(KeyText::base64Decode("AAE"), (Bytes{0, 1}));
    EXPECT_EQ(KeyText::base64Decode("AA=="), Bytes{0});
    EXPECT_EQ(KeyText::base64Decode(""), Bytes{});
    EXPECT_EQ(KeyText::base64Decode("+/8="), (Bytes{0xFB, 0xFF}));
    EXPECT_FALSE(KeyText::base64Decode("A"));
    EXPECT_FALSE(KeyText::base64Decode("AAE==="));
    EXPECT_FALSE(KeyText::base64Decode("AA E="));
    EXPECT_FALSE(KeyText::base64Decode("AA\nE="));
    EXPECT_FALSE(KeyText::base64Decode("A=AE"));
}

TEST(KeyTextTest, Hex)
{
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(KeyText::hexDecode("00ffA5"), (Bytes{0x00, 0xFF, 0xA5}));
    EXPECT_EQ(KeyText::hexDecode(""), Bytes{});
    EXPECT_FALSE(KeyText::hexDecode("abc"));
    EXPECT_FALSE(KeyText::hexDecode("zz"));
    // The x is not a digit, so a 0x prefix is refused rather than skipped.
    EXPECT_FALSE(KeyText::hexDecode("0x"));
}

TEST(TicketBlobTest, ChecksFormatVersionAllowanceAndLength)
{
    std::vector<unsigned char> bytes = ticket(3, 8);
    ASSERT_TRUE(TicketBlob::read(bytes));
    EXPECT_EQ(TicketBlob::read(bytes)->extraPathAllowance(), 8);
    EXPECT_EQ(TicketBlob::read(bytes)->sessionId()[0], 3);
    for (const std::size_t size : {55U, 57U}) {
        std::vector<unsigned char> resized = bytes;
        resized.resize(size);
        EXPECT_FALSE(TicketBlob::read(resized)) << size;
    }
    for (const std::size_t field : {0U, 1U}) {
        // A fresh copy each round leaves the single altered byte as the one cause of the refusal.
        std::vector<unsigned char> changed = bytes;
        changed[field] = 2;
        EXPECT_FALSE(TicketBlob::read(changed)) << field;
    }
    // The allowance has an upper limit: 8 was read above, and 9 is refused.
    bytes[2] = 9;
    EXPECT_FALSE(TicketBlob::read(bytes));
}

TEST(SessionMaterialTest, DecodesAMatchingSession)
{
    const auto material = SessionMaterial::decode(hex(sessionId(7)), base64(ticket(7)), key(0x42));
    ASSERT_TRUE(material);
    EXPECT_EQ(material->sessionId()[0], 7);
    // Index 31 is the last byte of a 32-byte key, so this also shows that the key was decoded to
    // its end.
    EXPECT_EQ(material->key()[31], 0x42);
}

TEST(SessionMaterialTest, RefusesWhatDoesNotDecodeOrMatch)
{
    const std::string id = hex(sessionId(7));
    const std::string good = base64(ticket(7));
    const std::string k = key(1);
    EXPECT_FALSE(SessionMaterial::decode(hex(sessionId(8)), good, k)) << "ticket of another session";
    // Cutting two hex digits removes exactly one byte and leaves decodable text, so it is the
    // length that must be refused; the short ticket and the 31-byte key work the same way.
    EXPECT_FALSE(SessionMaterial::decode(id.substr(2), good, k)) << "7-byte id";
    EXPECT_FALSE(SessionMaterial::decode(id + "00", good, k)) << "9-byte id";
    EXPECT_FALSE(SessionMaterial::decode(id, good.substr(0, good.size() - 4), k)) << "short ticket";
    EXPECT_FALSE(SessionMaterial::decode(id, "*" + good.substr(1), k)) << "not base64";
    EXPECT_FALSE(SessionMaterial::decode(id, good, k.substr(2))) << "31-byte key";
    EXPECT_FALSE(SessionMaterial::decode(id, good, "g" + k.substr(1))) << "not hex";
    EXPECT_FALSE(SessionMaterial::decode("", "", ""));
}

// ---- ConfigMessage ---------------------------------------------------------

TEST(ConfigMessageTest, ReadsTheExitAndEntriesInOrder)
{
    // The exit stands second in the message, yet must come out as paths[0]; the other two keep
    // their order, 2 then 3.
    const auto plan = parseConfigMessage(configLine({entry(2, "198.51.100.7", 4000, 2), exitEntry(1),
        entry(3, "198.51.100.8", 4001, 3)}));
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->paths.size(), 3U);
    EXPECT_TRUE(plan->paths[0].isExit);
    EXPECT_EQ(plan->paths[0].serverId, 1);
    EXPECT_EQ(plan->paths[1].serverId, 2);
    EXPECT_EQ(plan->paths[2].serverId, 3);
    EXPECT_EQ(plan->paths[1].port, 4000);
    EXPECT_EQ(plan->paths[1].lifetimeMs, 600000);
    EXPECT_EQ(plan->exitAddress, address("127.0.0.1"));
    EXPECT_EQ(plan->exitPort, 9);
    EXPECT_EQ(plan->excludedAddresses,
        (std::vector<std::uint32_t>{address("127.0.0.1"), address("198.51.100.7"), address("198.51.100.8")}));
    EXPECT_TRUE(plan->convergent);
}

TEST(ConfigMessageTest, EntryAllowance)
{
    std::vector<Entry> entries{exitEntry()};
    // Nine entries are more than the largest count of 7, so in the checks below the allowance sets
    // the number of paths, not the length of the list.
    for (int i = 0; i < 9; ++i)
        entries.push_back(entry(10 + i, "198.51.100.9", 5000 + i, static_cast<unsigned char>(20 + i)));
    // The count is the exit plus the allowed entries: 0 gives 1 path, 2 gives 3 and 7 gives 8.
    // With the exit alone the plan is not convergent.
    EXPECT_EQ(parseConfigMessage(configLine(entries, "0"))->paths.size(), 1U);
    EXPECT_FALSE(parseConfigMessage(configLine(entries, "0"))->convergent);
    EXPECT_EQ(parseConfigMessage(configLine(entries, "2"))->paths.size(), 3U);
    EXPECT_EQ(parseConfigMessage(configLine(entries, "6"))->paths.size(), 7U);
    EXPECT_EQ(parseConfigMessage(configLine(entries, "7"))->paths.size(), 8U) << "above 6 counts as 7";
    EXPECT_EQ(parseConfigMessage(configLine(entries, "-1"))->paths.size(), 8U);
    EXPECT_EQ(parseConfigMessage(configLine(entries, "\"2\""))->paths.size(), 8U) << "not a number counts as 7";
    const std::string withoutMaxPaths = "{\"type\":\"config\",\"relays\":" + relays(entries) + "}";
    EXPECT_EQ(parseConfigMessage(withoutMaxPaths)->paths.size(), 8U);
    // The smaller limit wins: min(7, 1) = 1 entry, plus the exit, gives 2 paths.
    entries.front().extraPaths = 1;
    EXPECT_EQ(parseConfigMessage(configLine(entries, "7"))->paths.size(), 2U) << "the exit ticket bounds it";
}

TEST(ConfigMessageTest, AnEntryOnTheExitsAddressAndPortIsPassedOver)
{
    const auto same = parseConfigMessage(configLine({exitEntry(), entry(2, "127.0.0.1", 9, 2)}));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->paths.size(), 1U);
    EXPECT_FALSE(same->convergent);
    const auto otherPort = parseConfigMessage(configLine({exitEntry(), entry(2, "127.0.0.1", 10, 2)}));
    ASSERT_TRUE(otherPort);
    EXPECT_EQ(otherPort->paths.size(), 2U);
    // The parentheses ask for two copies of the address; braces would list the number 2 and the
    // address as elements. Paths that share an address each add it to the list.
    EXPECT_EQ(otherPort->excludedAddresses, (std::vector<std::uint32_t>(2, address("127.0.0.1"))));
}

struct RefusedConfig {
    const char* name;
    std::string line;
};

class ConfigRefusalTest : public testing::TestWithParam<RefusedConfig> {};

TEST_P(ConfigRefusalTest, RefusesTheWholeMessage)
{
    EXPECT_FALSE(parseConfigMessage(GetParam().line)) << GetParam().line;
}

// Works on a copy and returns it, so a table row can spoil one field within an expression. The
// lambdas must capture nothing, or they would not convert to the function pointer.
Entry with(Entry e, void (*change)(Entry&))
{
    change(e);
    return e;
}

std::string brokenEntryKeyLine()
{
    std::string line = configLine({exitEntry(), entry(2, "198.51.100.7", 9, 2)});
    // Swaps the first two digits for zz, so the JSON and the key's length stay right and the hex
    // decoding alone fails. The key must be in the line, since replace throws std::out_of_range
    // when find returns npos.
    return line.replace(line.find(key(2)), 2, "zz");
}

// Several rows sit just outside an accepted range: ports 0 and 65536, and a validity of 3600001 ms
// where 3600000 still passes. The expiry is inserted as raw JSON text, which lets a row give the
// quoted "5" in place of a number. The last row is written out by hand to pair session id 1 with
// ticket 2, as an Entry has one seed for both.
INSTANTIATE_TEST_SUITE_P(Table, ConfigRefusalTest,
    testing::Values(RefusedConfig{"NotJson", "{\"type\":\"config\""}, RefusedConfig{"NotAnObject", "[1]"},
        RefusedConfig{"WrongType", "{\"type\":\"renew\",\"relays\":" + relays({exitEntry()}) + "}"},
        RefusedConfig{"TypeNotString", "{\"type\":1,\"relays\":" + relays({exitEntry()}) + "}"},
        RefusedConfig{"RelaysNotArray", "{\"type\":\"config\",\"relays\":{}}"},
        RefusedConfig{"NoRelays", "{\"type\":\"config\"}"}, RefusedConfig{"EmptyRelays", configLine({})},
        RefusedConfig{"NoExit", configLine({entry(2, "198.51.100.7", 9, 2)})},
        RefusedConfig{"TwoExits", configLine({exitEntry(1), exitEntry(2)})},
        RefusedConfig{"ExitRoleCase", configLine({with(exitEntry(), [](Entry& e) { e.role = "Exit"; })})},
        RefusedConfig{"ServerIdZero", configLine({with(exitEntry(), [](Entry& e) { e.serverId = 0; })})},
        RefusedConfig{"PortZero", configLine({with(exitEntry(), [](Entry& e) { e.port = 0; })})},
        RefusedConfig{"PortTooHigh", configLine({with(exitEntry(), [](Entry& e) { e.port = 65536; })})},
        RefusedConfig{"HostName", configLine({with(exitEntry(), [](Entry& e) { e.host = "relay.example"; })})},
        RefusedConfig{"HostAny", configLine({with(exitEntry(), [](Entry& e) { e.host = "0.0.0.0"; })})},
        RefusedConfig{"HostShort", configLine({with(exitEntry(), [](Entry& e) { e.host = "127.1"; })})},
        // An escaped NUL in the JSON text: C would read up to it and take 127.0.0.1.
        RefusedConfig{"HostWithNulInside",
            configLine({with(exitEntry(), [](Entry& e) { e.host = "127.0.0.1\\u0000.9"; })})},
        RefusedConfig{"HostWithNulAtTheEnd",
            configLine({with(exitEntry(), [](Entry& e) { e.host = "127.0.0.1\\u0000"; })})},
        RefusedConfig{"HostWithNulFirst",
            configLine({with(exitEntry(), [](Entry& e) { e.host = "\\u0000127.0.0.1"; })})},
        RefusedConfig{"ExpiryZero", configLine({with(exitEntry(), [](Entry& e) { e.expiresInMs = "0"; })})},
        RefusedConfig{"ExpiryBelowOneMs", configLine({with(exitEntry(), [](Entry& e) { e.expiresInMs = "0.5"; })})},
        RefusedConfig{"ExpiryOneTooMany",
            configLine({with(exitEntry(), [](Entry& e) { e.expiresInMs = "3600001"; })})},
        RefusedConfig{"ExpiryText", configLine({with(exitEntry(), [](Entry& e) { e.expiresInMs = "\"5\""; })})},
        RefusedConfig{"BadEntryKey", brokenEntryKeyLine()},
        RefusedConfig{"TicketOfAnotherSession",
            "{\"type\":\"config\",\"relays\":[{\"serverId\":1,\"role\":\"exit\",\"host\":\"127.0.0.1\",\"port\":9,"
            "\"sessionId\":\""
                + hex(sessionId(1)) + "\",\"ticket\":\"" + base64(ticket(2)) + "\",\"sessionKey\":\"" + key(1)
                + "\",\"expiresInMs\":1000}]}"}),
    [](const testing::TestParamInfo<RefusedConfig>& row) { return row.param.name; });

TEST(ConfigMessageTest, AcceptsTheLongestValidityAndCarriageReturn)
{
    // The upper bound of 3600000 ms, one hour, is inclusive, and a carriage return left at the end
    // of the line counts as blank.
    EXPECT_TRUE(parseConfigMessage(configLine({with(exitEntry(), [](Entry& e) { e.expiresInMs = "3600000"; })}) + "\r"));
}

// ---- RenewMessage ----------------------------------------------------------

TEST(RenewMessageTest, ReadsEveryUsableElement)
{
    // Of the three elements, the first is usable, the second has a lifetime of zero and the third
    // gets a key that is not hex; the last two must be dropped without spoiling the first.
    Entry renewed = entry(5, "", 0, 9);
    Entry noExpiry = entry(6, "", 0, 10);
    noExpiry.expiresInMs = "0";
    Entry badKey = entry(7, "", 0, 11);
    const std::string line = renewLine({renewed, noExpiry, badKey});
    std::string broken = line;
    broken.replace(broken.find(key(11)), 2, "zz");
    const std::vector<SessionRenewal> renewals = parseRenewMessage(broken);
    ASSERT_EQ(renewals.size(), 1U);
    EXPECT_EQ(renewals[0].serverId, 5);
    EXPECT_EQ(renewals[0].lifetimeMs, 600000);
    EXPECT_EQ(renewals[0].session.sessionId()[0], 9);
}

TEST(RenewMessageTest, IgnoresWhatIsNotARenewal)
{
    // Another message type, malformed JSON and elements that are not objects all end in the same
    // empty list, so a caller cannot tell these cases apart.
    EXPECT_TRUE(parseRenewMessage(configLine({exitEntry()})).empty());
    EXPECT_TRUE(parseRenewMessage("{\"type\":\"renew\",\"relays\":{}}").empty());
    EXPECT_TRUE(parseRenewMessage("{\"type\":\"renew\",\"relays\":[1,\"x\",null]}").empty());
    EXPECT_TRUE(parseRenewMessage("not json").empty());
}

// ---- the filter line -------------------------------------------------------

TEST(UdpFilterTest, ExcludesEveryRelayAndListsTheRanges)
{
    // The third relay shares the exit's address but uses port 10, so it is not passed over as a
    // duplicate of the exit; its address must still appear just once in the filter.
    const auto plan = parseConfigMessage(configLine({with(exitEntry(), [](Entry& e) { e.host = "203.0.113.5"; }),
        entry(2, "198.51.100.7", 9, 2), entry(3, "203.0.113.5", 10, 3)}));
    ASSERT_TRUE(plan);
    // Joining the inequalities with "and" means a packet sent to a relay does not match. A range
    // of one port, 3478 to 3478, shrinks to an equality, and the parentheses around the port tests
    // make the address tests apply to both ranges.
    EXPECT_EQ(buildUdpFilter(*plan, {{27015, 27030}, {3478, 3478}}),
        "outbound and udp and ip.DstAddr != 203.0.113.5 and ip.DstAddr != 198.51.100.7 and "
        "((udp.DstPort >= 27015 and udp.DstPort <= 27030) or udp.DstPort == 3478)");
    const auto alone = parseConfigMessage(configLine({exitEntry()}));
    EXPECT_EQ(buildUdpFilter(*alone, {{53, 53}}), "outbound and udp and ip.DstAddr != 127.0.0.1 and (udp.DstPort == 53)");
}

} // namespace

/*
 * Checks the table that remembers, for each local port of the game, which server a redirected TCP
 * connection was meant for. A connection enters through recordGamePacket, and the lookups then
 * find it by port and refresh its age until expire or remove takes it out. Time is passed in with
 * the calls, so the tests age entries by adding to Start and never sleep. A second, parameterised
 * group covers connections that were already open at the start: restart loads their ports and
 * existingConnectionPolicy decides packet by packet what happens to them.
 */
#include "tcp/TcpNatTables.h"

#include <gtest/gtest.h>

#include <array>

namespace sluicer {
namespace {

constexpr std::int64_t Start = 1700000000000;

// The game address and interface index are the same for every entry, so the first test can check
// that they are carried through. The time and the packet count are left unset because
// recordGamePacket keeps them.
TcpNatEntry toServer(std::uint32_t address, std::uint16_t port)
{
    TcpNatEntry seen;
    seen.serverAddress = address;
    seen.serverPort = port;
    seen.gameAddress = 0x0a000002;
    seen.origin.interfaceIndex = 7;
    return seen;
}

class TcpNatTablesTest : public ::testing::Test {
protected:
    TcpNatTables m_tables;
};

TEST_F(TcpNatTablesTest, PureSynCreatesEntryThatAnswersAndQueriesFind)
{
    EXPECT_EQ(m_tables.recordGamePacket(40000, toServer(0x0102, 443), true, Start), NatRecord::Inserted);

    const auto answer = m_tables.touchForAnswer(40000, Start + 5);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->serverAddress, 0x0102u);
    EXPECT_EQ(answer->serverPort, 443);
    EXPECT_EQ(answer->gameAddress, 0x0a000002u);
    EXPECT_EQ(answer->origin.interfaceIndex, 7u);
    EXPECT_EQ(answer->lastSeen, Start + 5);

    // The query refreshes the entry just as an answer does: lastSeen moves from Start + 5 to Start
    // + 9.
    const auto asked = m_tables.originalDestination(40000, Start + 9);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->address, 0x0102u);
    EXPECT_EQ(asked->port, 443);
    EXPECT_EQ(m_tables.entry(40000)->lastSeen, Start + 9);

    // A port without an entry gives an empty result, not an entry full of zeros.
    EXPECT_FALSE(m_tables.touchForAnswer(40001, Start));
    EXPECT_FALSE(m_tables.originalDestination(40001, Start));
}

TEST_F(TcpNatTablesTest, LaterPacketsCountButOnlyPureSynRetargets)
{
    m_tables.recordGamePacket(40000, toServer(0x0102, 443), true, Start);
    // This packet names another server but is no pure SYN, so only the count and the time move.
    // Were the destination to follow it, one odd segment would turn a running connection towards
    // another server.
    EXPECT_EQ(m_tables.recordGamePacket(40000, toServer(0x0909, 80), false, Start + 1), NatRecord::Updated);
    auto known = m_tables.entry(40000);
    EXPECT_EQ(known->serverAddress, 0x0102u);
    EXPECT_EQ(known->packets, 2u);
    EXPECT_EQ(known->lastSeen, Start + 1);

    // A pure SYN means the port now serves a new connection, so the server is replaced. The count
    // runs on to 3 and does not start again at 1.
    m_tables.recordGamePacket(40000, toServer(0x0909, 80), true, Start + 2);
    known = m_tables.entry(40000);
    EXPECT_EQ(known->serverAddress, 0x0909u);
    EXPECT_EQ(known->serverPort, 80);
    EXPECT_EQ(known->packets, 3u);
}

TEST_F(TcpNatTablesTest, FullTableTurnsAwayNewConnectionsButServesKnownOnes)
{
    // The ports 1 to Limit fill the table. Limit + 1 must still fit in 16 bits, or the cast below
    // would wrap round to another port.
    for (std::size_t port = 1; port <= TcpNatTables::Limit; ++port)
        ASSERT_EQ(m_tables.recordGamePacket(static_cast<std::uint16_t>(port), toServer(1, 1), true, Start),
            NatRecord::Inserted);
    const auto next = static_cast<std::uint16_t>(TcpNatTables::Limit + 1);
    EXPECT_EQ(m_tables.recordGamePacket(next, toServer(1, 1), true, Start), NatRecord::Full);
    EXPECT_FALSE(m_tables.entry(next));
    // The limit holds for insertions only; a connection already in the table is still served when
    // it is full.
    EXPECT_EQ(m_tables.recordGamePacket(1, toServer(1, 1), false, Start), NatRecord::Updated);

    m_tables.remove(1);
    EXPECT_EQ(m_tables.recordGamePacket(next, toServer(1, 1), true, Start), NatRecord::Inserted);
}

TEST_F(TcpNatTablesTest, IdleEntriesExpireAfterTwoMinutes)
{
    m_tables.recordGamePacket(40000, toServer(1, 1), true, Start);
    m_tables.recordGamePacket(40001, toServer(1, 1), true, Start);
    m_tables.originalDestination(40001, Start + 1); // a query keeps it alive too

    // expire returns how many entries remain. At exactly IdleMillis both are kept; one millisecond
    // later port 40000 is over the limit, while 40001, last seen at Start + 1, is exactly on it.
    EXPECT_EQ(m_tables.expire(Start + TcpNatTables::IdleMillis), 2u);
    EXPECT_EQ(m_tables.expire(Start + TcpNatTables::IdleMillis + 1), 1u);
    EXPECT_FALSE(m_tables.entry(40000));
    EXPECT_TRUE(m_tables.entry(40001));
}

TEST_F(TcpNatTablesTest, ForwarderAliasLeadsQueryToGameConnection)
{
    m_tables.recordGamePacket(40000, toServer(0x0102, 443), true, Start);
    m_tables.addForwarderAlias(50000, 40000);
    const auto asked = m_tables.originalDestination(50000, Start + 3);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->port, 443);

    m_tables.removeForwarderAlias(50000);
    EXPECT_FALSE(m_tables.originalDestination(50000, Start));

    // An alias whose connection has gone answers nothing.
    m_tables.addForwarderAlias(50001, 40001);
    EXPECT_FALSE(m_tables.originalDestination(50001, Start));
}

TEST_F(TcpNatTablesTest, ForwarderAcceptsOnlyPeerTheRedirectProduced)
{
    m_tables.recordGamePacket(40000, toServer(0x0102, 443), true, Start);
    // The port and the server address must both match the entry.
    EXPECT_TRUE(m_tables.isRedirectedPeer(40000, 0x0102));
    EXPECT_FALSE(m_tables.isRedirectedPeer(40000, 0x0103));
    EXPECT_FALSE(m_tables.isRedirectedPeer(40001, 0x0102));
}

// The four flags after the name are the input; stillExisting and direct are the table state
// expected after the call.
struct PolicyCase {
    const char* name;
    bool existing;
    bool pureSyn;
    bool finOrRst;
    bool resetAllowed;
    ExistingPolicy expected;
    bool stillExisting;
    bool direct;
};

class ExistingConnectionPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(ExistingConnectionPolicyTest, DecidesAndKeepsTables)
{
    const PolicyCase& item = GetParam();
    TcpNatTables tables;
    const std::array<std::uint16_t, 1> existing{7000};
    tables.restart(item.existing ? std::span<const std::uint16_t>(existing) : std::span<const std::uint16_t>());
    // Put the port in the direct table first so that removals show.
    if (item.existing)
        tables.existingConnectionPolicy(7000, false, false, Start, false);

    EXPECT_EQ(tables.existingConnectionPolicy(7000, item.pureSyn, item.finOrRst, Start + 1, item.resetAllowed),
        item.expected);
    EXPECT_EQ(tables.isExisting(7000), item.stillExisting);
    EXPECT_EQ(tables.isDirect(7000), item.direct);
}

// A pure SYN takes the port out of both tables. A FIN or RST goes direct even where a reset is
// allowed, and ends only the direct entry. NewMidStream goes direct without being listed, since
// only ports known from the start are.
INSTANTIATE_TEST_SUITE_P(Cases, ExistingConnectionPolicyTest,
    ::testing::Values(PolicyCase{"NewSyn", false, true, false, false, ExistingPolicy::Nat, false, false},
        PolicyCase{"NewMidStream", false, false, false, true, ExistingPolicy::Direct, false, false},
        PolicyCase{"ExistingSyn", true, true, false, true, ExistingPolicy::Nat, false, false},
        PolicyCase{"ExistingFin", true, false, true, true, ExistingPolicy::Direct, true, false},
        PolicyCase{"ExistingResetAllowed", true, false, false, true, ExistingPolicy::Reset, true, false},
        PolicyCase{"ExistingStaysDirect", true, false, false, false, ExistingPolicy::Direct, true, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(TcpNatTablesTest, DirectPortsArePrunedAfterAMinuteAndRestartClearsAll)
{
    const std::array<std::uint16_t, 2> existing{7000, 7001};
    m_tables.restart(existing);
    m_tables.existingConnectionPolicy(7000, false, false, Start, false);
    m_tables.existingConnectionPolicy(7001, false, false, Start + 10, false);
    m_tables.addResetPort(7002);

    // This too returns what remains: one millisecond past the limit port 7000 goes, and 7001, seen
    // ten milliseconds later, stays.
    EXPECT_EQ(m_tables.pruneDirectTable(Start + TcpNatTables::DirectIdleMillis), 2u);
    EXPECT_EQ(m_tables.pruneDirectTable(Start + TcpNatTables::DirectIdleMillis + 1), 1u);
    EXPECT_TRUE(m_tables.wasReset(7002));

    m_tables.restart({});
    EXPECT_FALSE(m_tables.isExisting(7000));
    EXPECT_FALSE(m_tables.isDirect(7001));
    EXPECT_FALSE(m_tables.wasReset(7002));
}

} // namespace
} // namespace sluicer

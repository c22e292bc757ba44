/*
 * Checks the filter parser and the iptables text made from its result, without touching the
 * kernel. A filter string goes through parseDivertFilter, which gives a list of alternative
 * clauses, or nothing when the text is refused; DivertRules::installText turns the clauses into
 * iptables-restore input. Chain names carry a pid and a handle number, which ownerOf reads back
 * and removalText uses to pick whose chains to take out. Where a whole rule text is compared, a
 * change in rule order fails as well.
 */
#include "divert/DivertFilter.h"
#include "divert/DivertRules.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

using platform::DivertClause;
using platform::DivertRules;
using platform::parseDivertFilter;

namespace {

// The result is in network byte order, the form in which the parsed clauses hold their addresses,
// so the two compare directly.
std::uint32_t ipv4(const char* text)
{
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address.s_addr;
}

// The port alternatives sit inside an "and", so the parser has to distribute it: both address
// exclusions must end up in the 27015-27030 clause and in the 3478 clause.
constexpr const char* UdpFilter = "outbound and udp and ip.DstAddr != 203.0.113.5 and ip.DstAddr != 198.51.100.7 and "
                                  "((udp.DstPort >= 27015 and udp.DstPort <= 27030) or udp.DstPort == 3478)";
// Each side of the "or" has its own addresses and port side, so nothing from one side may leak
// into the clause of the other; only "ip and tcp" is common to both.
constexpr const char* TcpFilter
    = "ip and tcp and ((outbound and ip.SrcAddr != 127.0.0.1 and ip.DstAddr != 127.0.0.1 and ip.DstAddr != "
      "203.0.113.5 and (tcp.DstPort == 443)) or (outbound and loopback and ip.SrcAddr == 127.0.0.1 and tcp.SrcPort == "
      "51821))";

} // namespace

TEST(DivertFilterTest, TheUdpCaptureFilterBecomesOneClausePerPortRange)
{
    const auto filter = parseDivertFilter(UdpFilter);
    ASSERT_TRUE(filter);
    ASSERT_EQ(filter->clauses.size(), 2u);
    for (const DivertClause& clause : filter->clauses) {
        EXPECT_EQ(clause.protocol, DivertClause::Protocol::Udp);
        EXPECT_FALSE(clause.loopback);
        EXPECT_TRUE(clause.required.empty());
        // Vectors compare element by element, so the exclusions must also keep the order of the
        // filter text.
        const std::vector<DivertClause::Address> excluded = {{DivertClause::Side::Destination, ipv4("203.0.113.5")},
            {DivertClause::Side::Destination, ipv4("198.51.100.7")}};
        EXPECT_EQ(clause.excluded, excluded);
        EXPECT_EQ(clause.portSide, DivertClause::Side::Destination);
    }
    EXPECT_EQ(filter->clauses[0].firstPort, 27015);
    EXPECT_EQ(filter->clauses[0].lastPort, 27030);
    // A single "==" port is stored as a range with equal ends, here 3478 to 3478.
    EXPECT_EQ(filter->clauses[1].firstPort, 3478);
    EXPECT_EQ(filter->clauses[1].lastPort, 3478);
}

TEST(DivertFilterTest, TheTcpFilterKeepsTheGameAndTheProxyAnswersApart)
{
    const auto filter = parseDivertFilter(TcpFilter);
    ASSERT_TRUE(filter);
    ASSERT_EQ(filter->clauses.size(), 2u);
    const DivertClause& game = filter->clauses[0];
    EXPECT_EQ(game.protocol, DivertClause::Protocol::Tcp);
    // False adds no condition: the rule made from this clause has no "-o lo", while the proxy
    // clause gets one.
    EXPECT_FALSE(game.loopback);
    EXPECT_EQ(game.excluded.size(), 3u);
    EXPECT_EQ(game.firstPort, 443);
    EXPECT_EQ(game.lastPort, 443);
    const DivertClause& proxy = filter->clauses[1];
    EXPECT_TRUE(proxy.loopback);
    ASSERT_EQ(proxy.required.size(), 1u);
    EXPECT_EQ(proxy.required[0].side, DivertClause::Side::Source);
    EXPECT_EQ(proxy.required[0].address, ipv4("127.0.0.1"));
    // The proxy's answers are known by the port they come from, so the side has to follow the
    // field name; taken as a destination port, 51821 would select other packets.
    EXPECT_EQ(proxy.portSide, DivertClause::Side::Source);
    EXPECT_EQ(proxy.firstPort, 51821);
}

TEST(DivertFilterTest, AnythingOutsideTheSubsetIsRefused)
{
    // Each entry breaks one rule of the accepted grammar. Refusing the whole text matters because
    // a parser that skipped what it did not understand would capture more or other traffic than
    // the filter asks for.
    const char* refused[] = {
        "",
        "outbound and udp and (udp.DstPort == 1",         // unclosed
        "outbound and udp and udp.DstPort == 1)",         // stray parenthesis
        "outbound and udp and udp.DstPort != 1",          // negated port
        "outbound and udp and udp.DstPort == 65536",      // not a port
        "outbound and udp and udp.DstPort == 0x10",       // not decimal
        "outbound and udp and ip.DstAddr != 10.1",        // not a dotted address
        "outbound and udp and ip.DstAddr != 1.2.3.4;ls",  // injection attempt
        "outbound and udp and ip.DstAddr >= 1.2.3.4",     // ordered address
        "outbound and udp and udp.PayloadLength > 0",     // unknown field
        "outbound and icmp",                              // unknown protocol
        "udp and udp.DstPort == 53",                      // not outbound
        "outbound and udp.DstPort == 53 and tcp",         // two protocols
        "outbound and ip",                                // no transport
        "outbound and udp and udp.DstPort == 1 and udp.SrcPort == 2", // ports on both sides
        "outbound and udp and udp.DstPort >= 10 and udp.DstPort <= 5", // selects nothing
        "outbound and udp and udp.DstPort == 1 or",
        "outbound and not udp",
    };
    for (const char* text : refused)
        EXPECT_FALSE(parseDivertFilter(text)) << text;
}

// The address is read by a C call, which would stop at the NUL and take the
// address before it.
TEST(DivertFilterTest, AnAddressWithANulInsideIsRefused)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the full length, where a plain literal would end at the first NUL. In
    // the last text \000 takes its three octal digits, so the NUL stands before the address
    // 1.2.3.4.
    for (const std::string_view text : {"outbound and udp and ip.DstAddr != 1.2.3.4\0.9"sv,
             "outbound and udp and ip.DstAddr != 1.2.3.4\0"sv, "outbound and udp and ip.SrcAddr == \0001.2.3.4"sv}) {
        // Prints the size, since the text itself holds a NUL.
        EXPECT_FALSE(parseDivertFilter(text)) << text.size();
    }
    // The same filter without the NUL is accepted, which shows that the NUL caused the refusals
    // above.
    EXPECT_TRUE(parseDivertFilter("outbound and udp and ip.DstAddr != 1.2.3.4"sv));
}

TEST(DivertFilterTest, ClausesThatCanNeverMatchAreDroppedNotQueued)
{
    const auto filter = parseDivertFilter(
        "outbound and udp and ((ip.DstAddr == 1.2.3.4 and ip.DstAddr != 1.2.3.4) or udp.DstPort == 7)");
    ASSERT_TRUE(filter);
    ASSERT_EQ(filter->clauses.size(), 1u);
    EXPECT_EQ(filter->clauses[0].firstPort, 7);
}

TEST(DivertRulesTest, TheUdpFilterLoadsAsOneReturningChainThatQueuesTheRest)
{
    const auto filter = parseDivertFilter(UdpFilter);
    ASSERT_TRUE(filter);
    // The mark rule comes first so that packets carrying 0x51c1 leave before a queue rule can see
    // them. Both clauses have the same protocol and exclusions and therefore share chain
    // sluicer-42-0-1, where the RETURN lines must precede the NFQUEUE lines: the first match
    // decides, so an excluded address further down would already be queued. The jump from OUTPUT
    // is written last, after the chains it leads to are filled.
    EXPECT_EQ(DivertRules::installText(*filter, "sluicer-42-0", 77, 0x51c1),
        "*mangle\n"
        ":sluicer-42-0 - [0:0]\n"
        ":sluicer-42-0-1 - [0:0]\n"
        "-A sluicer-42-0 -m mark --mark 0x51c1 -j RETURN\n"
        "-A sluicer-42-0 -p udp -j sluicer-42-0-1\n"
        "-A sluicer-42-0-1 -d 203.0.113.5/32 -j RETURN\n"
        "-A sluicer-42-0-1 -d 198.51.100.7/32 -j RETURN\n"
        "-A sluicer-42-0-1 -p udp -m udp --dport 27015:27030 -j NFQUEUE --queue-num 77 --queue-bypass\n"
        "-A sluicer-42-0-1 -p udp -m udp --dport 3478 -j NFQUEUE --queue-num 77 --queue-bypass\n"
        "-I OUTPUT 1 -j sluicer-42-0\n"
        "COMMIT\n");
}

TEST(DivertRulesTest, TheTcpFilterGetsAChainPerSelection)
{
    const auto filter = parseDivertFilter(TcpFilter);
    ASSERT_TRUE(filter);
    const std::string text = DivertRules::installText(*filter, "sluicer-42-1", 78, 0x51c1);
    EXPECT_NE(text.find("-A sluicer-42-1 -p tcp -j sluicer-42-1-1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("-A sluicer-42-1 -p tcp -o lo -s 127.0.0.1/32 -j sluicer-42-1-2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("-A sluicer-42-1-1 -s 127.0.0.1/32 -j RETURN\n"), std::string::npos) << text;
    EXPECT_NE(text.find("-A sluicer-42-1-2 -p tcp -m tcp --sport 51821 -j NFQUEUE"), std::string::npos) << text;
}

TEST(DivertRulesTest, ChainNamesCarryTheirOwner)
{
    EXPECT_EQ(DivertRules::chainName(4194304, 1), "sluicer-4194304-1");
    // The trailing -2 numbers a clause chain and is not part of the owner, so a base chain and its
    // clause chains give the same pid and handle.
    const auto owner = DivertRules::ownerOf("sluicer-4194304-1-2");
    EXPECT_EQ(owner.pid, 4194304);
    EXPECT_EQ(owner.handle, 1u);
    // Pid 0 means "not one of ours". A wrong match here would let a removal take a foreign chain
    // such as OUTPUT, hence the near misses: no handle, a pid that is no number or is 0, and
    // trailing characters.
    for (const char* other : {"sluicer-", "sluicer-12", "sluicer-x-1", "sluicer-0-1", "OUTPUT", "sluicer-12-1x"})
        EXPECT_EQ(DivertRules::ownerOf(other).pid, 0) << other;
}

TEST(DivertRulesTest, RemovalTakesTheJumpAndEveryChainOfTheOwnerOnly)
{
    const std::string saved = "# Generated by iptables-save\n*mangle\n:PREROUTING ACCEPT [0:0]\n:OUTPUT ACCEPT [0:0]\n"
                              ":sluicer-10-0 - [0:0]\n:sluicer-10-0-1 - [0:0]\n:sluicer-11-0 - [0:0]\n"
                              "-A OUTPUT -j sluicer-11-0\n-A OUTPUT -j sluicer-10-0\n-A OUTPUT -p udp -j ACCEPT\n"
                              "-A sluicer-10-0 -p udp -j sluicer-10-0-1\nCOMMIT\n";
    const std::string text
        = DivertRules::removalText(saved, [](const DivertRules::ChainOwner& owner) { return owner.pid == 10; });
    // iptables will not delete a chain that still holds rules or is still jumped to. So the jump
    // from OUTPUT goes first, then both chains are flushed, which also drops the jump from
    // sluicer-10-0 to sluicer-10-0-1, and the deletions come last. Owner 11 and the ACCEPT rule
    // are left alone.
    EXPECT_EQ(text,
        "*mangle\n-D OUTPUT -j sluicer-10-0\n-F sluicer-10-0\n-F sluicer-10-0-1\n-X sluicer-10-0\n-X sluicer-10-0-1\n"
        "COMMIT\n");
    // With no owner picked the text is empty, not a bare table header and COMMIT.
    EXPECT_EQ(DivertRules::removalText(saved, [](const DivertRules::ChainOwner&) { return false; }), "");
}

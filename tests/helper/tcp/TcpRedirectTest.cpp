/*
 * Feeds hand-built packets straight into the redirect's handler and checks what became of each:
 * passed on unchanged, consumed, or injected in rewritten form. The process list, port owners,
 * open connections and clock are members of the fixture, read through callbacks, so a test sets
 * them and then calls makeRedirect wherever start has to see them. The handler runs on the test's
 * own thread and its effects can be checked right after the call; only the proxy's query uses a
 * real loopback socket. A second fixture uses an engine that delivers to a forwarder port, where
 * packets are turned round towards the local stack and not sent to loopback.
 */
#include "base/UniqueFd.h"
#include "capture/FrameCaptureEngine.h"
#include "capture/CaptureFilters.h"
#include "GameDatagrams.h"
#include "ManualClock.h"
#include "packet/IpPacket.h"
#include "packet/TcpSegments.h"
#include "RecordingOutput.h"
#include "StandInCapture.h"
#include "StandInCaptureEngine.h"
#include "tcp/TcpRedirect.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace sluicer {
namespace {

using Bytes = std::vector<unsigned char>;
using GameDatagrams::ip;
using GameDatagrams::tcpSegment;
namespace Flags = TcpSegments;

constexpr const char* Game = "10.0.0.2";
constexpr const char* Server = "198.18.0.10";
constexpr const char* ExitRelay = "198.51.100.1";
constexpr std::uint16_t GamePort = 40000;
constexpr std::uint16_t ServerPort = 443;
constexpr std::uint16_t ProxyPort = 51821;
constexpr std::uint32_t GamePid = 4242;
constexpr std::uint8_t Syn = Flags::Syn;
constexpr std::uint8_t Ack = Flags::Ack;
constexpr std::uint8_t PshAck = Flags::Psh | Flags::Ack;

// Addresses stay as parsed, ready to compare with ip(); ports and the sequence number are turned
// into host order. A packet that is not TCP leaves the ports, sequence and flags at zero.
struct Fields {
    std::uint32_t source = 0;
    std::uint32_t destination = 0;
    std::uint16_t sourcePort = 0;
    std::uint16_t destinationPort = 0;
    std::uint32_t sequence = 0;
    std::uint8_t flags = 0;
    std::size_t length = 0;
};

Fields fieldsOf(const Bytes& packet)
{
    IpPacket parsed;
    EXPECT_TRUE(parseIpPacket(packet.data(), packet.size(), parsed));
    Fields fields;
    fields.source = parsed.source;
    fields.destination = parsed.destination;
    fields.length = parsed.totalLength;
    if (parsed.tcp != nullptr) {
        fields.sourcePort = ntohs(parsed.sourcePortRaw());
        fields.destinationPort = ntohs(parsed.destinationPortRaw());
        std::uint32_t sequence = 0;
        // The sequence number starts at byte 4 of the TCP header and the flags are byte 13. memcpy
        // is used because the header need not be aligned for a 32-bit read.
        std::memcpy(&sequence, parsed.tcp + 4, 4);
        fields.sequence = ntohl(sequence);
        fields.flags = parsed.tcp[13];
    }
    return fields;
}

// The game's own process, its TCP ports, and the system tables a test sets.
class TcpRedirectTest : public ::testing::Test {
protected:
    void SetUp() override { makeRedirect({}); }

    // `gameNames` empty: no process selectors, every port counts as the game's
    // unless `user` is given: then only ports of that account's sockets.
    void makeRedirect(std::vector<std::string> gameNames, bool resetExisting = false,
        std::optional<std::uint32_t> user = std::nullopt)
    {
        // The old redirect goes first, since it still uses the matcher that is replaced below.
        m_redirect.reset();
        ProcessMatcher::System processes;
        // The callbacks read the members when they are called, so a test can change a table later
        // and the next lookup sees the change.
        processes.snapshot = [this] { return m_processes; };
        processes.process = [](std::uint32_t) { return std::nullopt; };
        // The process list asked for is ignored and the whole table returned, so the entries'
        // owners alone decide what belongs to the game.
        processes.loadOwners = [this](platform::PortProtocol, const std::vector<std::uint32_t>&) {
            return std::optional<platform::PortOwnerMap>(m_gameOwners);
        };
        m_matcher = std::make_unique<ProcessMatcher>(
            ProcessMatcher::Selectors{std::move(gameNames), {}, false, user}, m_clock, std::move(processes));
        m_matcher->refreshGameProcesses();

        TcpRedirect::System system;
        // The ports in use when the redirect starts. Their connections are treated as existing
        // ones and not as new.
        system.loadTcpPorts = [this] { return std::optional<platform::PortOwnerMap>(m_busyPorts); };
        system.loadConnections = [this](const std::vector<std::uint32_t>&) { return m_connections; };
        // Only notes the local port and returns the code the test chose, where 0 means the
        // connection was ended.
        system.destroyConnection = [this](const platform::TcpConnection& connection) {
            m_destroyed.push_back(connection.localPort);
            return m_destroyResult;
        };
        // Every peer may ask, so that ask can query from the test's own process.
        system.isQueryPeer = [](const platform::TcpConnectionEnds&) { return true; };
        // Two ranges: the single port 443, and 27000 to 27100. A server port of 27050 is therefore
        // inside and 80 outside. The 0 lets the system choose the query port.
        TcpRedirect::Settings settings{{{ServerPort, ServerPort}, {27000, 27100}}, ProxyPort, 0, resetExisting,
            ip(ExitRelay)};
        m_redirect = std::make_unique<TcpRedirect>(m_engine, *m_matcher, m_output, m_clock, settings, std::move(system));
        ASSERT_TRUE(m_redirect->start());
    }

    // Only changes the process list. The matcher learns of it when makeRedirect refreshes it, so a
    // test calls this first.
    void gameRuns()
    {
        platform::ProcessEntry game;
        game.pid = GamePid;
        game.exeName = "game";
        m_processes = {game};
    }

    // Hands the packet to the redirect as the TCP handle would, id `id`.
    void capture(Bytes packet, std::uint32_t id, bool outbound = true)
    {
        // The packet is taken by value because the handler gets a pointer it can write through.
        // Interface 3 is an arbitrary mark that the return path is checked against.
        CaptureInfo info;
        info.outbound = outbound;
        info.packetId = id;
        info.interfaceIndex = 3;
        info.origin.interfaceIndex = 3;
        m_redirect->handleTcpPacket(packet.data(), packet.size(), info);
    }

    // Sequence 1000 and acknowledgement 2000 are fixed, because the reset tests expect to find
    // exactly these numbers in the injected packets.
    void gameSends(std::uint8_t flags, std::uint32_t id, std::uint16_t port = GamePort)
    {
        capture(tcpSegment(Game, port, Server, ServerPort, flags, 1000, 2000), id);
    }

    // The acknowledgement 1001 fits a SYN sent with sequence 1000, which itself uses up one
    // number.
    void proxyAnswers(std::uint8_t flags, std::uint32_t id, std::uint16_t port = GamePort)
    {
        capture(tcpSegment("127.0.0.1", ProxyPort, "127.0.0.1", port, flags, 5000, 1001), id);
    }

    // The proxy's question: the 6-byte answer for `port`.
    std::array<unsigned char, 6> ask(std::uint16_t port)
    {
        std::array<unsigned char, 6> answer{};
        const platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_redirect->queryPort());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
            return answer;
        const unsigned char request[2] = {static_cast<unsigned char>(port >> 8), static_cast<unsigned char>(port)};
        EXPECT_EQ(::send(fd.get(), request, 2, MSG_NOSIGNAL), 2);
        std::size_t got = 0;
        // TCP may deliver the six bytes in pieces, so reading goes on until all are there, or the
        // connection closes or fails.
        while (got < answer.size()) {
            const ssize_t n = ::recv(fd.get(), answer.data() + got, answer.size() - got, 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return answer;
    }

    // Starts from empty fields each time, so nothing from an earlier reading is carried over.
    // Reading has an effect as well: direct connections that have gone quiet drop out of the
    // count.
    StatFields statistics()
    {
        StatFields fields;
        m_redirect->addStatistics(fields);
        return fields;
    }

    StandInCaptureEngine m_engine;
    // A reference into the engine, so it has to be declared after it.
    CaptureRecord& m_captured = m_engine.record();
    RecordingOutput m_output;
    std::vector<platform::ProcessEntry> m_processes;
    platform::PortOwnerMap m_gameOwners;
    platform::PortOwnerMap m_busyPorts;
    platform::TcpConnectionTable m_connections;
    std::vector<std::uint16_t> m_destroyed;
    int m_destroyResult = 0;
    ManualClock m_clock;
    std::unique_ptr<ProcessMatcher> m_matcher;
    // Declared last and destroyed first, because its callbacks read the members above.
    std::unique_ptr<TcpRedirect> m_redirect;
};

TEST(TcpFilterTest, SelectsTheGamesTcpAndTheProxysLoopbackAnswers)
{
    // The filter has two arms: outbound packets to the game's ports that involve neither loopback
    // nor the relay, and the proxy's own answers on loopback. A range of one port is written as an
    // equality.
    EXPECT_EQ(buildTcpFilter(ip("203.0.113.5"), {{443, 443}}, 51821),
        "ip and tcp and ((outbound and ip.SrcAddr != 127.0.0.1 and ip.DstAddr != 127.0.0.1 and ip.DstAddr != "
        "203.0.113.5 and (tcp.DstPort == 443)) or (outbound and loopback and ip.SrcAddr == 127.0.0.1 and "
        "tcp.SrcPort == 51821))");
    // A real range becomes a pair of bounds in its own brackets, joined to the other ports with
    // "or".
    EXPECT_EQ(buildTcpFilter(ip("203.0.113.5"), {{443, 443}, {6000, 6100}}, 9),
        "ip and tcp and ((outbound and ip.SrcAddr != 127.0.0.1 and ip.DstAddr != 127.0.0.1 and ip.DstAddr != "
        "203.0.113.5 and (tcp.DstPort == 443 or (tcp.DstPort >= 6000 and tcp.DstPort <= 6100))) or (outbound and "
        "loopback and ip.SrcAddr == 127.0.0.1 and tcp.SrcPort == 9))");
}

TEST_F(TcpRedirectTest, StartWritesTheFilterLineAndOpensTheTcpHandle)
{
    EXPECT_TRUE(m_captured.captures().back().isOpen);
    ASSERT_FALSE(m_output.errors().empty());
    // The line gives the query port as configured, here 0, and not the one the system chose.
    EXPECT_EQ(m_output.errors().front(), "tcp filter: " + m_captured.captures().back().filter + " | proxy=127.0.0.1:51821 query=127.0.0.1:0");
    m_redirect->stop();
    EXPECT_FALSE(m_captured.captures().back().isOpen);
}

TEST_F(TcpRedirectTest, GameSynGoesToTheProxyFromItsOwnPortAndTheQueryNamesTheServer)
{
    gameSends(Syn, 1);
    ASSERT_EQ(m_captured.injected().size(), 1u);
    const Fields sent = fieldsOf(m_captured.injected()[0].packet);
    EXPECT_EQ(sent.source, ip("127.0.0.1"));
    EXPECT_EQ(sent.destination, ip("127.0.0.1"));
    EXPECT_EQ(sent.sourcePort, GamePort);
    EXPECT_EQ(sent.destinationPort, ProxyPort);
    EXPECT_EQ(sent.sequence, 1000u);
    EXPECT_TRUE(m_captured.injected()[0].info.loopback);
    EXPECT_TRUE(m_captured.injected()[0].info.outbound);
    // The packet now belongs to loopback, so the game's interface 3 must not go with it.
    EXPECT_EQ(m_captured.injected()[0].info.interfaceIndex, 0u);
    // The captured original is consumed. Had it been passed on as well, the real server would have
    // received the same SYN.
    EXPECT_EQ(m_captured.consumed(), std::vector<std::uint32_t>{1});
    EXPECT_TRUE(m_captured.passed().empty());
    EXPECT_EQ(m_captured.expectedAnswers(IpPacket::Tcp), std::vector<std::uint16_t>{GamePort}) << "answers are expected from the SYN on";
    // A later packet of the same connection must not register the port for answers a second time.
    gameSends(Ack, 2);
    EXPECT_EQ(m_captured.expectedAnswers(IpPacket::Tcp).size(), 1u);

    // The first four bytes are the server's address as it stands in a packet, and the last two its
    // port, high byte first.
    const std::array<unsigned char, 6> answer = ask(GamePort);
    std::uint32_t address = 0;
    std::memcpy(&address, answer.data(), 4);
    EXPECT_EQ(address, ip(Server));
    EXPECT_EQ((answer[4] << 8) | answer[5], ServerPort);
    EXPECT_EQ(ask(GamePort + 1), (std::array<unsigned char, 6>{})) << "an unknown port is answered with zeros";
    // Both packets are counted, but they share one table entry.
    EXPECT_EQ(statistics().tcpPackets, 2u);
    EXPECT_EQ(statistics().tcpNat, 1u);
}

TEST_F(TcpRedirectTest, ProxyAnswersReachTheGameFromTheServerAndUnknownOnesGoOn)
{
    gameSends(Syn, 1);
    proxyAnswers(Syn | Ack, 2);
    ASSERT_EQ(m_captured.injected().size(), 2u);
    const Fields back = fieldsOf(m_captured.injected()[1].packet);
    EXPECT_EQ(back.source, ip(Server));
    EXPECT_EQ(back.sourcePort, ServerPort);
    EXPECT_EQ(back.destination, ip(Game));
    EXPECT_EQ(back.destinationPort, GamePort);
    EXPECT_FALSE(m_captured.injected()[1].info.outbound);
    EXPECT_EQ(m_captured.injected()[1].info.interfaceIndex, 3u) << "back the way the game's packet came";
    EXPECT_EQ(m_captured.consumed(), (std::vector<std::uint32_t>{1, 2}));

    // No entry exists for this port, so there is no server to present the answer as coming from.
    // The packet is passed on and the count stays at 2.
    proxyAnswers(Ack, 3, GamePort + 5);
    EXPECT_EQ(m_captured.passed(), std::vector<std::uint32_t>{3});
    EXPECT_EQ(statistics().tcpPackets, 2u);
}

TEST_F(TcpRedirectTest, ResetFromEitherSideEndsTheEntryAfterItWasDelivered)
{
    gameSends(Syn, 1);
    // The entry is needed to rewrite the reset itself, so it may be removed only once the packet
    // has been injected.
    proxyAnswers(Flags::Rst | Ack, 2);
    EXPECT_EQ(m_captured.injected().size(), 2u) << "the reset still reaches the game";
    EXPECT_EQ(statistics().tcpNat, 0u);

    // The port is free again after the reset, and a new SYN makes a new entry. Together with the
    // two packets above this brings the total to four.
    gameSends(Syn, 3);
    gameSends(Flags::Rst, 4);
    EXPECT_EQ(m_captured.injected().size(), 4u) << "the game's reset still reaches the proxy";
    EXPECT_EQ(statistics().tcpNat, 0u);
}

TEST_F(TcpRedirectTest, PacketsThatAreNotTheGamesTcpToARemoteServerGoOnUnchanged)
{
    Bytes truncated = tcpSegment(Game, GamePort, Server, ServerPort, Syn);
    // Thirty bytes leave room for at most ten bytes of TCP header after the shortest IP header, so
    // ports could be read but the flags could not.
    truncated.resize(30);
    capture(truncated, 1);
    capture(GameDatagrams::udpPacket(Game, GamePort, Server, ServerPort, {1, 2}), 2);
    // A private address is no remote server, and neither is loopback in the next packet. The last
    // one has the right addresses but is inbound, which is not the direction the game sends in.
    capture(tcpSegment(Game, GamePort, "192.168.1.1", ServerPort, Syn), 3);
    capture(tcpSegment(Game, GamePort, "127.0.0.1", ServerPort, Syn), 4);
    capture(tcpSegment(Game, GamePort, Server, ServerPort, Syn), 5, false);
    EXPECT_EQ(m_captured.passed(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(m_captured.injected().empty());
    EXPECT_TRUE(m_captured.consumed().empty());
}

TEST_F(TcpRedirectTest, ConnectionsOpenAtTheStartStayDirectUntilTheGameOpensANewOneOnThePort)
{
    // Set before makeRedirect, because the ports in use are read when the redirect starts.
    m_busyPorts = {{GamePort, {platform::OtherOwner}}};
    makeRedirect({});
    gameSends(PshAck, 1);
    gameSends(Ack, 2);
    EXPECT_EQ(m_captured.passed(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(statistics().tcpDirect, 1u);
    // One millisecond past the idle time. No expire call is needed, as reading the statistics
    // prunes the direct table.
    m_clock.advanceMs(TcpNatTables::DirectIdleMillis + 1);
    EXPECT_EQ(statistics().tcpDirect, 0u) << "a quiet direct connection leaves the count";

    // A SYN shows that the old connection is over, so the port loses its exemption.
    gameSends(Syn, 3);
    EXPECT_EQ(m_captured.consumed(), std::vector<std::uint32_t>{3}) << "a new connection on the port is redirected";
    EXPECT_EQ(fieldsOf(m_captured.injected().at(0).packet).destinationPort, ProxyPort);
}

// Setting the system's time, either way, is no time passing for the
// redirected connections and those left direct.
TEST_F(TcpRedirectTest, AStepOfTheWallClockNeitherExpiresNorKeepsEntries)
{
    // An hour is well beyond both idle times. Ages taken from the wall clock would drop the
    // entries on the step forward, and on the step back would keep them too long.
    constexpr std::int64_t HourMs = 3'600'000;
    for (const std::int64_t step : {HourMs, -HourMs}) {
        SCOPED_TRACE(step);
        // One connection of each kind: GamePort opens with a SYN and is redirected, while the port
        // above it is in use at the start and stays direct.
        m_busyPorts = {{GamePort + 1, {platform::OtherOwner}}};
        makeRedirect({});
        gameSends(Syn, 1);
        gameSends(Ack, 2, GamePort + 1);

        m_clock.stepWallMs(step);
        m_redirect->expire();
        EXPECT_EQ(statistics().tcpNat, 1u);
        EXPECT_EQ(statistics().tcpDirect, 1u);

        m_clock.advanceMs(TcpNatTables::DirectIdleMillis + 1);
        EXPECT_EQ(statistics().tcpDirect, 0u);
        // The two advances add up to IdleMillis + 1, so the redirected entry outlives the direct
        // one and then expires as well.
        m_clock.advanceMs(TcpNatTables::IdleMillis - TcpNatTables::DirectIdleMillis);
        m_redirect->expire();
        EXPECT_EQ(statistics().tcpNat, 0u);
    }
}

// Connections to different servers can share a local port: the redirected
// one's port does not pull the other one's segments into the proxy.
TEST_F(TcpRedirectTest, AnotherConnectionSharingTheGamesPortGoesOnUntouched)
{
    gameSends(Syn, 1);
    // The first packet differs from the entry in the server's address, the second only in its
    // port, and 27050 lies inside the captured ranges. Both therefore have to be told apart by the
    // entry's full destination.
    capture(tcpSegment(Game, GamePort, "198.18.0.99", ServerPort, PshAck, 7000, 8000), 2);
    capture(tcpSegment(Game, GamePort, Server, 27050, PshAck, 7000, 8000), 3);
    EXPECT_EQ(m_captured.passed(), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(m_captured.injected().size(), 1u);
    gameSends(Ack, 4);
    EXPECT_EQ(m_captured.consumed(), (std::vector<std::uint32_t>{1, 4})) << "the redirected one goes on as before";
}

TEST_F(TcpRedirectTest, MidStreamSegmentsOfUnknownConnectionsGoDirect)
{
    // Without a SYN the proxy has no connection this segment could belong to, so sending it there
    // would only break a stream that works.
    gameSends(PshAck, 1);
    EXPECT_EQ(m_captured.passed(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(statistics().tcpNat, 0u);
}

TEST_F(TcpRedirectTest, ExistingGameConnectionIsResetBothWaysWhenAsked)
{
    gameRuns();
    // The game owns the port and it was in use at the start, but m_connections is empty. Nothing
    // is ended at the start, and the reset falls to the first segment that is captured.
    m_gameOwners = {{GamePort, {GamePid}}};
    m_busyPorts = {{GamePort, {GamePid}}};
    makeRedirect({"game"}, true);
    gameSends(PshAck, 1);

    ASSERT_EQ(m_captured.injected().size(), 2u);
    const Fields toGame = fieldsOf(m_captured.injected()[0].packet);
    // Twenty bytes of IP header and twenty of TCP, so the game's data is not echoed back.
    EXPECT_EQ(toGame.length, 40u);
    EXPECT_EQ(toGame.source, ip(Server));
    EXPECT_EQ(toGame.destination, ip(Game));
    EXPECT_EQ(toGame.sourcePort, ServerPort);
    EXPECT_EQ(toGame.destinationPort, GamePort);
    EXPECT_EQ(toGame.sequence, 2000u) << "the game's own acknowledgement: in its window";
    EXPECT_EQ(toGame.flags, Flags::Rst);
    EXPECT_FALSE(m_captured.injected()[0].info.outbound);

    const Fields toServer = fieldsOf(m_captured.injected()[1].packet);
    EXPECT_EQ(toServer.length, 40u);
    EXPECT_EQ(toServer.destination, ip(Server));
    // The captured segment's own sequence number, which is what the server expects next. The data
    // itself is consumed and never reaches it.
    EXPECT_EQ(toServer.sequence, 1000u);
    EXPECT_EQ(toServer.flags, Flags::Rst | Flags::Ack);
    EXPECT_TRUE(m_captured.injected()[1].info.outbound);
    EXPECT_EQ(m_captured.consumed(), std::vector<std::uint32_t>{1});
    // Two packets are injected, but they end one connection and count once.
    EXPECT_EQ(statistics().tcpReset, 1u);
}

TEST_F(TcpRedirectTest, AnotherProgramsConnectionIsNeitherRedirectedNorReset)
{
    gameRuns();
    // Both ports are in the owner table, so it is the owner and not a missing entry that keeps the
    // second port out. Even with resets switched on, its SYN is passed on.
    m_gameOwners = {{GamePort, {GamePid}}, {GamePort + 1, {platform::OtherOwner}}};
    makeRedirect({"game"}, true);
    capture(tcpSegment(Game, GamePort + 1, Server, ServerPort, Syn), 1);
    EXPECT_EQ(m_captured.passed(), std::vector<std::uint32_t>{1});
    EXPECT_TRUE(m_captured.injected().empty());
}

// The player's connection ended without a reset, so its entry stays; the
// port is then another account's, whose new connection to the same server
// must neither be taken for the old one nor reach the proxy.
TEST_F(TcpRedirectTest, AnotherAccountsConnectionOnAPortThePlayerUsedGoesDirect)
{
    constexpr std::uint32_t Player = 1000;
    m_gameOwners = {{GamePort, {platform::OtherOwner, Player}}};
    // No names are given, so the account alone decides which ports are the game's.
    makeRedirect({}, false, Player);
    gameSends(Syn, 1);
    ASSERT_EQ(m_captured.consumed(), std::vector<std::uint32_t>{1}) << "the player's own connection is redirected";

    // The table changes without a new makeRedirect, so the entry of the first SYN is still there.
    // The redirect has to look at the owner again when the next SYN arrives.
    m_gameOwners = {{GamePort, {platform::OtherOwner, Player + 1}}};
    gameSends(Syn, 2);
    // These two match the old entry in port, server address and server port. They go direct only
    // because the SYN before them removed that entry, which is why the count below is 0.
    gameSends(Ack, 3);
    gameSends(PshAck, 4);
    capture(tcpSegment(Game, GamePort + 1, Server, ServerPort, Syn), 5); // no local socket
    EXPECT_EQ(m_captured.passed(), (std::vector<std::uint32_t>{2, 3, 4, 5}));
    EXPECT_EQ(m_captured.injected().size(), 1u) << "only the player's SYN reached the proxy";
    EXPECT_EQ(statistics().tcpNat, 0u);
}

TEST_F(TcpRedirectTest, AFullTableLetsNewConnectionsGoDirect)
{
    // Each SYN uses a port of its own from 20000 upwards, so every one adds an entry until the
    // table holds Limit of them.
    for (std::uint32_t i = 0; i < TcpNatTables::Limit; ++i)
        gameSends(Syn, i, static_cast<std::uint16_t>(20000 + i));
    EXPECT_TRUE(m_captured.passed().empty());
    // With no room for an entry the proxy could not learn the real server, so the connection goes
    // to it directly and is not dropped.
    gameSends(Syn, 99999, 20000 + TcpNatTables::Limit);
    EXPECT_EQ(m_captured.passed(), std::vector<std::uint32_t>{99999});
    EXPECT_EQ(statistics().tcpNat, TcpNatTables::Limit);
}

TEST_F(TcpRedirectTest, InjectionFailuresAreCountedAndReported)
{
    // ENOBUFS is 105 on Linux, the code that both warnings end in.
    m_captured.failInjections(ENOBUFS);
    gameSends(Syn, 1);
    // The entry exists although the SYN could not be injected; otherwise this answer would be
    // passed on and the second warning would not appear.
    proxyAnswers(Syn | Ack, 2);
    const std::vector<std::string> errors = m_output.errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), "WARN tcp redirect inject falhou code=105"), errors.end());
    EXPECT_NE(std::find(errors.begin(), errors.end(), "WARN tcp return inject falhou code=105"), errors.end());
    EXPECT_EQ(statistics().tcpPackets, 2u);
    // A failed injection does not put the original back on its way: both packets stay consumed.
    EXPECT_EQ(m_captured.consumed(), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(TcpRedirectTest, TheServerOfATcpOnlyGameIsNamedWhenNoUdpFlowIsOnTop)
{
    gameSends(Syn, 0);
    // With the SYN this makes one hundred packets to a single server.
    for (std::uint32_t i = 1; i < 100; ++i)
        gameSends(Ack, i);
    StatFields fields;
    m_redirect->addStatistics(fields);
    EXPECT_EQ(fields.server, std::string(Server) + ":443");
    EXPECT_TRUE(fields.serverFromTcp);

    StatFields udpFirst;
    // A server that is already filled in is kept, and serverFromTcp stays false. The TCP server is
    // only used when the field is empty.
    udpFirst.server = "192.0.2.7:27015";
    m_redirect->addStatistics(udpFirst);
    EXPECT_EQ(udpFirst.server, "192.0.2.7:27015");
    EXPECT_FALSE(udpFirst.serverFromTcp);
}

// Describes an open connection from the game's address. The remote end and the owner are what the
// start checks before it ends one.
platform::TcpConnection connection(std::uint16_t localPort, const char* remote, std::uint16_t remotePort,
    std::uint32_t owner)
{
    platform::TcpConnection c;
    c.localAddress = ip(Game);
    c.localPort = localPort;
    c.remoteAddress = ip(remote);
    c.remotePort = remotePort;
    c.owner = owner;
    return c;
}

TEST_F(TcpRedirectTest, StartResetsOnlyTheGamesConnectionsToRemoteServersOnTheRanges)
{
    gameRuns();
    m_connections.connections = {
        connection(50001, Server, ServerPort, GamePid),
        connection(50002, Server, 27050, GamePid),
        connection(50003, Server, 80, GamePid),                     // not a TCP range
        connection(50004, "127.0.0.5", ServerPort, GamePid),        // loopback
        connection(50005, ExitRelay, ServerPort, GamePid),          // the exit relay
        connection(50006, Server, ServerPort, platform::OtherOwner) // another program
    };
    makeRedirect({"game"}, true);
    // 27050 is inside the second range. Each of the other four fails exactly one condition, so a
    // check that went missing would show up as an extra port here.
    EXPECT_EQ(m_destroyed, (std::vector<std::uint16_t>{50001, 50002}));
    const std::vector<std::string> errors = m_output.errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), "tcp: conexao antiga do jogo 50001 -> 198.18.0.10:443 encerrada rc=0"),
        errors.end());
    EXPECT_EQ(statistics().tcpReset, 2u);
    EXPECT_EQ(statistics().tcpResetCode, 0u);
}

// The game wrote just before its connection was deleted at the start: the
// segment reaches the redirect after the owner table forgot the port.
TEST_F(TcpRedirectTest, ASegmentOfAConnectionDeletedAtTheStartIsResetNotPassedOn)
{
    gameRuns();
    // m_gameOwners stays empty, so when the segment arrives nothing says that the port is the
    // game's. Only the note taken when its connection was ended can still lead to a reset.
    m_busyPorts = {{50001, {GamePid}}};
    m_connections.connections = {connection(50001, Server, ServerPort, GamePid)};
    makeRedirect({"game"}, true);
    ASSERT_EQ(m_destroyed, std::vector<std::uint16_t>{50001});

    gameSends(PshAck, 1, 50001);
    EXPECT_TRUE(m_captured.passed().empty()) << "data went on past the reset";
    EXPECT_EQ(m_captured.consumed(), std::vector<std::uint32_t>{1});
    // One reset for the game and one for the server, as for any connection that is reset from a
    // captured segment.
    EXPECT_EQ(m_captured.injected().size(), 2u);
}

TEST_F(TcpRedirectTest, ResetFailuresAndUnreadableTablesLeaveTheirCode)
{
    gameRuns();
    m_connections.connections = {connection(50001, Server, ServerPort, GamePid)};
    // A failed attempt is not counted as a reset, and its code is kept for the statistics.
    m_destroyResult = ENOENT;
    makeRedirect({"game"}, true);
    EXPECT_EQ(statistics().tcpReset, 0u);
    EXPECT_EQ(statistics().tcpResetCode, static_cast<std::uint32_t>(ENOENT));

    // If the connection table cannot be read, no connection is tried at all and the read error
    // itself becomes the code.
    m_connections.error = EACCES;
    m_destroyed.clear();
    makeRedirect({"game"}, true);
    EXPECT_TRUE(m_destroyed.empty());
    EXPECT_EQ(statistics().tcpResetCode, static_cast<std::uint32_t>(EACCES));
}

TEST_F(TcpRedirectTest, NothingIsResetUnlessAskedAndTheGameIsKnown)
{
    m_connections.connections = {connection(50001, Server, ServerPort, GamePid)};
    makeRedirect({}, true); // no selectors: matching is off
    makeRedirect({"game"}, false);
    // The earlier call ran without a game process; this repeats it with the game running, so that
    // only the switched-off reset is left to hold it back.
    gameRuns();
    makeRedirect({"game"}, false);
    EXPECT_TRUE(m_destroyed.empty());
}

TEST_F(TcpRedirectTest, AFailedOpenOrABusyQueryPortLeavesTheRedirectUnarmed)
{
    // The fixture's redirect is removed so that the captures and messages checked below come from
    // the ones built here.
    m_redirect.reset();
    m_engine.setTcpOpening({CaptureEngine::Status::Blocked, "iptables", EPERM});
    ProcessMatcher matcher({{}, {}, false}, m_clock);
    TcpRedirect::System system = TcpRedirect::realSystem(static_cast<std::uint32_t>(::getpid()));
    TcpRedirect unopened(m_engine, matcher, m_output, m_clock, {{{ServerPort, ServerPort}}, ProxyPort, 0, false, 0}, system);
    EXPECT_FALSE(unopened.start());
    // The code is the system error of the failed opening: EPERM is 1.
    EXPECT_EQ(m_output.errors().back(), "ERR_WINDIVERT_OPEN_TCP code=1");

    m_engine.setTcpOpening({});
    TcpRedirect first(m_engine, matcher, m_output, m_clock, {{{ServerPort, ServerPort}}, ProxyPort, 0, false, 0}, system);
    ASSERT_TRUE(first.start());
    // The second redirect is given the query port the first one already holds, so its bind fails
    // with EADDRINUSE. Its capture handle is open by then and has to be closed before start
    // returns false.
    TcpRedirect second(m_engine, matcher, m_output, m_clock,
        {{{ServerPort, ServerPort}}, ProxyPort, first.queryPort(), false, 0}, system);
    EXPECT_FALSE(second.start());
    EXPECT_EQ(m_output.errors().back(), "ERR_QUERY_SERVER code=" + std::to_string(EADDRINUSE));
    EXPECT_FALSE(m_captured.captures().back().isOpen) << "the handle is closed again";
}

// ---- with the forwarder ---------------------------------------------------------

// The redirect on an engine that delivers to the forwarder: the engine's
// reader hands every packet on with its capture, as the frame engine does.
class TcpRedirectForwarderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProcessMatcher::System processes;
        processes.snapshot = [] { return std::vector<platform::ProcessEntry>{}; };
        processes.process = [](std::uint32_t) { return std::nullopt; };
        processes.loadOwners = [](platform::PortProtocol, const std::vector<std::uint32_t>&) {
            return std::optional<platform::PortOwnerMap>(platform::PortOwnerMap{});
        };
        // No selectors are set, so every port counts as the game's and the empty owner table does
        // not matter.
        m_matcher = std::make_unique<ProcessMatcher>(ProcessMatcher::Selectors{}, m_clock, std::move(processes));
        m_matcher->refreshGameProcesses();
        TcpRedirect::System system;
        system.loadTcpPorts = [] { return std::optional<platform::PortOwnerMap>(platform::PortOwnerMap{}); };
        system.loadConnections = [](const std::vector<std::uint32_t>&) { return platform::TcpConnectionTable{}; };
        system.destroyConnection = [](const platform::TcpConnection&) { return 0; };
        system.isQueryPeer = [](const platform::TcpConnectionEnds&) { return true; };
        system.executablePath = "/usr/lib/quorvel/sluicer";
        TcpRedirect::Settings settings{{{ServerPort, ServerPort}}, 51821, 0, false, ip("198.51.100.1")};
        m_redirect = std::make_unique<TcpRedirect>(m_engine, *m_matcher, m_output, m_clock, settings, std::move(system));
        ASSERT_TRUE(m_redirect->start());
        // A port other than 0 shows that the forwarder is listening, which the tests below depend
        // on.
        ASSERT_NE(m_redirect->forwarderPort(), 0);
    }

    void TearDown() override { m_redirect->stop(); }

    // Unlike the first fixture, this hands over the capture together with the packet. The adapter
    // handle 7 is a mark that the injected packets must carry too.
    void capture(Bytes packet, std::uint32_t id)
    {
        CaptureInfo info;
        info.outbound = true;
        info.packetId = id;
        info.origin.adapterHandle = 7;
        m_redirect->handleTcpPacket(m_capture, packet.data(), packet.size(), info);
    }

    // Offers what the frame engine offers, and names the device for injection. This is what makes
    // the redirect choose the forwarder over the loopback path.
    static StandInCaptureEngine::Script frameEngine()
    {
        StandInCaptureEngine::Script script;
        script.offered = FrameCaptureEngine::Offered;
        script.injectionDevice = "lo";
        return script;
    }

    ManualClock m_clock;
    RecordingOutput m_output;
    // Shared by the engine and the capture, so that whatever goes through either ends up in one
    // record. Declared before both because they are built from it.
    std::shared_ptr<CaptureRecord> m_record = std::make_shared<CaptureRecord>();
    StandInCaptureEngine m_engine{frameEngine(), m_record};
    // The capture the engine's reader hands packets on with.
    StandInCapture m_capture{m_record, m_record->noteOpened("frame"), false};
    std::unique_ptr<ProcessMatcher> m_matcher;
    std::unique_ptr<TcpRedirect> m_redirect;
};

TEST_F(TcpRedirectForwarderTest, ArmsTheForwarderOnTheEnginesDeviceWithItsLines)
{
    const std::vector<std::string> lines = m_output.errors();
    // Exactly three lines in this order: the filter, the firewall rule, and then the forwarder's
    // port, which is known only once it is bound.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("tcp filter: ", 0), 0u);
    EXPECT_EQ(lines[1], "firewall: regra de entrada do helper rc=0");
    EXPECT_EQ(lines[2],
        "tcp: porta de repasse 0.0.0.0:" + std::to_string(m_redirect->forwarderPort()) + " -> proxy 127.0.0.1:51821");
    EXPECT_EQ(m_record->captures().size(), 1u) << "the engine hands the packets on; the redirect opens nothing";
}

// The game's SYN goes up to the stack as the server's, to the forwarder; the
// forwarder's answer goes back to the game as the server's; an answer for no
// connection of ours goes nowhere.
TEST_F(TcpRedirectForwarderTest, TheGamesConnectionGoesThroughTheForwarder)
{
    const std::uint16_t forwarder = m_redirect->forwarderPort();
    capture(tcpSegment(Game, GamePort, Server, ServerPort, TcpSegments::Syn), 1);
    capture(tcpSegment(Game, forwarder, Server, GamePort, TcpSegments::Syn | TcpSegments::Ack), 2);
    capture(tcpSegment(Game, forwarder, Server, GamePort + 1, TcpSegments::Ack), 3);

    const std::vector<CaptureRecord::Injected> injected = m_record->injected();
    ASSERT_EQ(injected.size(), 2u);
    const Fields toForwarder = fieldsOf(injected[0].packet);
    EXPECT_EQ(toForwarder.source, ip(Server));
    EXPECT_EQ(toForwarder.destination, ip(Game));
    EXPECT_EQ(toForwarder.sourcePort, GamePort);
    EXPECT_EQ(toForwarder.destinationPort, forwarder);
    const Fields toGame = fieldsOf(injected[1].packet);
    EXPECT_EQ(toGame.source, ip(Server));
    EXPECT_EQ(toGame.destination, ip(Game));
    EXPECT_EQ(toGame.sourcePort, ServerPort);
    EXPECT_EQ(toGame.destinationPort, GamePort);
    for (const CaptureRecord::Injected& packet : injected) {
        EXPECT_FALSE(packet.info.outbound) << "up to the stack";
        EXPECT_EQ(packet.info.origin.adapterHandle, 7u) << "by the game's adapter";
    }
    // The third packet is consumed without being injected. It is addressed to the real server, so
    // passing it on would send the forwarder's traffic out to a host that knows nothing of it.
    EXPECT_EQ(m_record->consumed(), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_TRUE(m_record->passed().empty());
}

} // namespace
} // namespace sluicer

#include "divert/PacketChecksums.h"
#include "flows/UdpFlows.h"
#include "GameDatagrams.h"
#include "ManualClock.h"
#include "packet/IpPacket.h"
#include "RecordingOutput.h"
#include "report/ConsoleOutput.h"
#include "StalledPipe.h"
#include "StandInCaptureEngine.h"
#include "StandInTunnel.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <cstring>
#include <string>
#include <vector>

using sluicer::CaptureHandle;
using sluicer::CaptureInfo;
using sluicer::IpPacket;
using sluicer::StatFields;
using sluicer::UdpFlows;

namespace {

using Bytes = std::vector<unsigned char>;
using GameDatagrams::ip;
using GameDatagrams::udpPacket;

// Copies the text without a terminating zero, so payload lengths equal the visible characters:
// "welcome" is 7 bytes.
Bytes bytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

constexpr const char* Game = "10.1.0.5";
constexpr std::uint16_t GamePort = 40000;
// Has to lie outside the ranges isLocalAddress accepts, or the game's datagrams would be passed on
// instead of tunnelled.
constexpr const char* Server = "198.18.0.10";
constexpr std::uint16_t ServerPort = 27015;

class UdpFlowsTest : public ::testing::Test {
protected:
    UdpFlowsTest()
        : m_flows(m_tunnel,
              [this](std::uint16_t port) {
                  // Counts each question about a port's owner. Tests use the count to tell a
                  // remembered decision from a fresh one, which the fate of the packet alone would
                  // not show.
                  ++m_ownerLookups;
                  return port == GamePort || port == GamePort + 1;
              },
              m_output, m_clock)
    {
        // Closes the loop: whatever a test gives to m_tunnel.answer() reaches handleRelayData
        // before the call returns, so injections can be checked on the next line.
        m_tunnel.setDataSink([this](std::uint32_t address, std::uint16_t port, const unsigned char* payload,
                                 std::size_t length, std::size_t) {
            m_flows.handleRelayData(address, port, payload, length);
        });
    }

    // The id identifies the packet in the consumed and passed lists. The interface index must come
    // back on the injected answer, so that it arrives where the request left.
    void capture(const Bytes& packet, std::uint32_t id = 1, std::uint32_t interfaceIndex = 7)
    {
        CaptureInfo info;
        info.outbound = true;
        info.packetId = id;
        info.interfaceIndex = interfaceIndex;
        info.origin.interfaceIndex = interfaceIndex;
        m_flows.handleOutboundUdp(*m_capture, packet.data(), packet.size(), info);
    }

    StatFields statistics() const
    {
        // Starts from default fields on each call, so a result never carries over from an earlier
        // reading.
        StatFields fields;
        m_flows.addStatistics(fields);
        return fields;
    }

    // The order of these members matters: the handle and the record come from the engine, and
    // m_flows is built last because it takes the tunnel, the output and the clock, and is
    // destroyed before them.
    StandInCaptureEngine m_engine;
    std::unique_ptr<CaptureHandle> m_capture = m_engine.open("outbound and udp").handle;
    CaptureRecord& m_captured = m_engine.record();
    StandInTunnel::Record m_sent;
    StandInTunnel m_tunnel{{}, m_sent};
    RecordingOutput m_output;
    ManualClock m_clock;
    int m_ownerLookups = 0;
    UdpFlows m_flows;
};

TEST_F(UdpFlowsTest, GameDatagramIsTunnelledOnceAndItsAnswerInjectedFromTheServer)
{
    capture(udpPacket(Game, GamePort, Server, ServerPort, bytesOf("hello server")), 11);

    ASSERT_EQ(m_sent.sent().size(), 1u);
    EXPECT_EQ(m_sent.sent()[0].address, ip(Server));
    EXPECT_EQ(m_sent.sent()[0].port, ServerPort);
    EXPECT_EQ(m_sent.sent()[0].payload, bytesOf("hello server"));
    // Consumed and not passed: if the original went on as well, the server would get the datagram
    // twice.
    EXPECT_EQ(m_captured.consumed(), std::vector<std::uint32_t>{11});
    EXPECT_TRUE(m_captured.passed().empty());
    // The engine is told the game's local port, the one to which answers will be addressed.
    EXPECT_EQ(m_captured.expectedAnswers(IpPacket::Udp), std::vector<std::uint16_t>{GamePort});

    m_tunnel.answer(Server, ServerPort, bytesOf("welcome"));

    ASSERT_EQ(m_captured.injected().size(), 1u);
    // A copy, because the checksums are completed in place below. The parsed view points into it,
    // so it has to outlive that view.
    Bytes answer = m_captured.injected()[0].packet;
    EXPECT_FALSE(m_captured.injected()[0].info.outbound);
    EXPECT_EQ(m_captured.injected()[0].info.interfaceIndex, 7u);
    IpPacket parsed;
    ASSERT_TRUE(sluicer::parseIpPacket(answer.data(), answer.size(), parsed));
    ASSERT_NE(parsed.udp, nullptr);
    // The addresses and ports are those of the request swapped, so the game sees a reply straight
    // from the server and not from the tunnel.
    EXPECT_EQ(parsed.source, ip(Server));
    EXPECT_EQ(parsed.destination, ip(Game));
    EXPECT_EQ(ntohs(parsed.sourcePortRaw()), ServerPort);
    EXPECT_EQ(ntohs(parsed.destinationPortRaw()), GamePort);
    EXPECT_EQ(Bytes(parsed.payload, parsed.payload + parsed.payloadLength), bytesOf("welcome"));
    EXPECT_EQ(answer[8], 64) << "TTL";
    EXPECT_EQ(answer[6] & 0x40, 0) << "no don't-fragment bit";
    EXPECT_EQ((answer[4] << 8) | answer[5], 1) << "identification: the tunnelled count";
    EXPECT_EQ((answer[24] << 8) | answer[25], 8 + 7) << "UDP length";
    // The checksums are the engine's to complete; once done, the kernel's rule holds.
    platform::completeChecksums(answer);
    // Summing the 20-byte IP header with its own checksum in place gives all ones when the
    // checksum is right.
    EXPECT_EQ(sluicer::onesComplementSum(answer.data(), 20, 0), 0xFFFF);

    // The second packet of the flow needs no owner lookup and no new tracking entry.
    capture(udpPacket(Game, GamePort, Server, ServerPort, bytesOf("again")), 12);
    // The flow entry made by the first packet settles the owner, so the count stays at 1 while the
    // tunnel has now been given 2 datagrams.
    EXPECT_EQ(m_ownerLookups, 1);
    EXPECT_EQ(m_captured.expectedAnswers(IpPacket::Udp).size(), 1u);
    EXPECT_EQ(m_sent.sent().size(), 2u);
}

TEST_F(UdpFlowsTest, WhatIsNotAWholeGameDatagramToARemoteServerGoesOnUnchanged)
{
    struct Case {
        const char* name;
        Bytes packet;
    };
    // The header still announces 20 + 8 + 9 = 37 bytes, but only 30 are left in the buffer.
    Bytes truncated = udpPacket(Game, GamePort, Server, ServerPort, bytesOf("cut short"));
    truncated.resize(30);
    Bytes badVersion = udpPacket(Game, GamePort, Server, ServerPort, bytesOf("v6?"));
    // Version 6 in the high half, with the header length of 5 words kept, so just the version is
    // wrong.
    badVersion[0] = 0x65;
    Bytes tcp = udpPacket(Game, GamePort, Server, ServerPort, Bytes(20, 0));
    tcp[9] = IpPacket::Tcp;
    Bytes shortUdp = udpPacket(Game, GamePort, Server, ServerPort, {});
    // Leaves 4 of the 8 UDP header bytes. The total length is lowered to 24 as well, so that the
    // packet is refused for its UDP header and not as truncated.
    shortUdp.resize(24);
    shortUdp[3] = 24;
    // The first fragment has the more-fragments flag 0x2000; the later one has an offset of 0x10
    // units of 8 bytes, which is 128, and so carries no UDP header to read ports from. The empty
    // case may hand over a null pointer with length 0.
    const std::vector<Case> cases = {
        {"private network", udpPacket(Game, GamePort, "192.168.1.10", ServerPort, bytesOf("x"))},
        {"top of carrier-grade NAT", udpPacket(Game, GamePort, "100.127.255.255", ServerPort, bytesOf("x"))},
        {"multicast", udpPacket(Game, GamePort, "224.0.0.251", ServerPort, bytesOf("x"))},
        {"broadcast", udpPacket(Game, GamePort, "255.255.255.255", ServerPort, bytesOf("x"))},
        {"loopback", udpPacket(Game, GamePort, "127.0.0.1", ServerPort, bytesOf("x"))},
        {"fragment", udpPacket(Game, GamePort, Server, ServerPort, bytesOf("frag"), 0x2000)},
        {"later fragment", udpPacket(Game, GamePort, Server, ServerPort, bytesOf("frag"), 0x0010)},
        {"truncated", truncated},
        {"not IPv4", badVersion},
        {"TCP", tcp},
        {"UDP header cut", shortUdp},
        {"empty", {}},
        {"another program's port", udpPacket(Game, 5353, Server, ServerPort, bytesOf("x"))},
    };
    std::uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the list must hold exactly this packet's id: passed once,
        // neither lost nor doubled.
        m_captured.clearPassed();
        capture(c.packet, ++id);
        EXPECT_EQ(m_captured.passed(), std::vector<std::uint32_t>{id});
    }
    EXPECT_TRUE(m_sent.sent().empty());
    EXPECT_TRUE(m_captured.consumed().empty());
    EXPECT_EQ(statistics().flows, 0u);
}

TEST_F(UdpFlowsTest, AddressesJustOutsideTheLocalRangesAreRemote)
{
    for (const char* remote : {"100.128.0.1", "172.32.0.1", "100.63.255.255", "11.0.0.1", "223.255.255.255"}) {
        SCOPED_TRACE(remote);
        EXPECT_FALSE(sluicer::isLocalAddress(ip(remote)));
    }
    for (const char* local : {"0.1.2.3", "10.255.0.1", "169.254.3.4", "172.16.0.1", "172.31.255.255", "100.64.0.0"}) {
        SCOPED_TRACE(local);
        EXPECT_TRUE(sluicer::isLocalAddress(ip(local)));
    }
}

TEST_F(UdpFlowsTest, AStrangerIsJudgedOnceEveryTwoMinutesOfSilence)
{
    const Bytes stranger = udpPacket(Game, 5353, Server, ServerPort, bytesOf("not the game"));
    capture(stranger);
    m_clock.advanceMs(119'999);
    capture(stranger);
    EXPECT_EQ(m_ownerLookups, 1) << "a fresh bypass entry settles it";
    // Now 239,998 ms after the first packet. The entry is still fresh only because the second
    // packet renewed it.
    m_clock.advanceMs(119'999);
    capture(stranger);
    EXPECT_EQ(m_ownerLookups, 1) << "every packet stamps the entry again";
    // Exactly 120,000 ms of silence already makes the entry stale, unlike a flow, which survives
    // its limit to the millisecond.
    m_clock.advanceMs(120'000);
    capture(stranger);
    EXPECT_EQ(m_ownerLookups, 2) << "after 120 s of silence it is judged again";
    EXPECT_EQ(m_captured.passed().size(), 4u);
    EXPECT_TRUE(m_sent.sent().empty());
}

TEST_F(UdpFlowsTest, AnEmptyGameDatagramIsTunnelledAndCounted)
{
    capture(udpPacket(Game, GamePort, Server, ServerPort, {}));
    capture(udpPacket(Game, GamePort, Server, ServerPort, bytesOf("1234")));
    ASSERT_EQ(m_sent.sent().size(), 2u);
    EXPECT_TRUE(m_sent.sent()[0].payload.empty());
    const StatFields fields = statistics();
    // Both packets count, but bytes are payload only: 0 + 4, without the 28 header bytes of each.
    EXPECT_EQ(fields.packets, 2u);
    EXPECT_EQ(fields.bytes, 4u);
    EXPECT_EQ(fields.flows, 1u);
}

TEST_F(UdpFlowsTest, AnswersGoToTheSocketThatSentMostRecentlyAndStrangersAreDropped)
{
    // Two local sockets talk to one server, and an answer names only the server's address and
    // port. The latest sender decides: first GamePort + 1, then GamePort after it sends again.
    capture(udpPacket(Game, GamePort, Server, ServerPort, bytesOf("a")));
    capture(udpPacket(Game, GamePort + 1, Server, ServerPort, bytesOf("b")));
    m_tunnel.answer(Server, ServerPort, bytesOf("to b"));
    capture(udpPacket(Game, GamePort, Server, ServerPort, bytesOf("a again")));
    m_tunnel.answer(Server, ServerPort, bytesOf("to a"));
    m_tunnel.answer(Server, ServerPort + 1, bytesOf("unknown port"));
    m_tunnel.answer("198.18.0.11", ServerPort, bytesOf("unknown server"));

    // Kept in a local because the parsed packets below point into its bytes. Two entries for four
    // answers: the unknown port and the unknown address were dropped.
    const std::vector<CaptureRecord::Injected> injected = m_captured.injected();
    ASSERT_EQ(injected.size(), 2u);
    IpPacket first;
    IpPacket second;
    ASSERT_TRUE(sluicer::parseIpPacket(injected[0].packet.data(), injected[0].packet.size(), first));
    ASSERT_TRUE(sluicer::parseIpPacket(injected[1].packet.data(), injected[1].packet.size(), second));
    EXPECT_EQ(ntohs(first.destinationPortRaw()), GamePort + 1);
    EXPECT_EQ(ntohs(second.destinationPortRaw()), GamePort);
}

TEST_F(UdpFlowsTest, AFlowSilentForMoreThanSixtySecondsExpires)
{
    capture(udpPacket(Game, GamePort, Server, ServerPort, bytesOf("a")));
    // The answer at 30,000 ms restarts the silence, so at 90,000 ms it has lasted 60,000. Without
    // that restart the flow would be gone at the first check.
    m_clock.advanceMs(30'000);
    m_tunnel.answer(Server, ServerPort, bytesOf("an answer keeps it alive"));
    m_clock.advanceMs(60'000);
    m_flows.expireFlows();
    EXPECT_EQ(statistics().flows, 1u) << "exactly 60000 ms of silence";
    m_clock.advanceMs(1);
    m_flows.expireFlows();
    EXPECT_EQ(statistics().flows, 0u);

    m_tunnel.answer(Server, ServerPort, bytesOf("too late"));
    // The one injection is the answer at 30,000 ms; the late one added nothing.
    EXPECT_EQ(m_captured.injected().size(), 1u) << "an expired flow's server is unknown";

    capture(udpPacket(Game, GamePort, Server, ServerPort, bytesOf("back")));
    EXPECT_EQ(statistics().flows, 1u);
    // Expiry forgets the owner along with the flow, so the returning game is looked up and
    // announced to the engine a second time.
    EXPECT_EQ(m_ownerLookups, 2);
    EXPECT_EQ(m_captured.expectedAnswers(IpPacket::Udp).size(), 2u);
}

// Setting the system's time, either way, is no time passing for the flows and
// the bypass entries: a step forward neither expires a flow nor makes an entry
// stale, a step back keeps neither past its time.
class UdpFlowsWallClockTest : public UdpFlowsTest, public ::testing::WithParamInterface<std::int64_t> { };

TEST_P(UdpFlowsWallClockTest, AStepOfTheWallClockNeitherExpiresNorKeepsFlowsAndBypassEntries)
{
    const Bytes strangerA = udpPacket(Game, 5353, Server, ServerPort, bytesOf("a stranger"));
    // Stays quiet after the step, so that its entry keeps a stamp taken before it; strangerA's
    // entry is renewed after the step.
    const Bytes strangerB = udpPacket(Game, 5354, Server, ServerPort, bytesOf("another one"));
    capture(udpPacket(Game, GamePort, Server, ServerPort, bytesOf("game")));
    capture(strangerA);
    capture(strangerB);
    ASSERT_EQ(m_ownerLookups, 3);

    // Moves the wall clock alone. Code that subtracted wall times would see a flow hours old, or
    // one from the future.
    m_clock.stepWallMs(GetParam());
    m_flows.expireFlows();
    EXPECT_EQ(statistics().flows, 1u) << "a flow silent for no time at all";
    capture(strangerA);
    EXPECT_EQ(m_ownerLookups, 3) << "a bypass entry as fresh as before";

    m_clock.advanceMs(sluicer::FlowTable::IdleMillis + 1);
    m_flows.expireFlows();
    EXPECT_EQ(statistics().flows, 0u) << "a flow silent for longer than allowed";
    // Adds up to exactly FreshMillis since strangerB's packet: IdleMillis + 1 were already spent
    // on the flow.
    m_clock.advanceMs(sluicer::BypassCache::FreshMillis - sluicer::FlowTable::IdleMillis - 1);
    capture(strangerB);
    EXPECT_EQ(m_ownerLookups, 4) << "a bypass entry as old as its time";
}

constexpr std::int64_t HourMs = 3'600'000;
// 400 days are 34,560,000,000 ms, more than 32 bits hold; the product is 64-bit because HourMs is.
// The generator names the cases Forward1h, Back1h and Forward9600h, since a test name may not
// contain a minus sign.
INSTANTIATE_TEST_SUITE_P(Steps, UdpFlowsWallClockTest, ::testing::Values(HourMs, -HourMs, 400 * 24 * HourMs),
    [](const ::testing::TestParamInfo<std::int64_t>& step) {
        return std::string(step.param < 0 ? "Back" : "Forward") + std::to_string(std::abs(step.param) / HourMs) + "h";
    });

TEST_F(UdpFlowsTest, AFailedInjectionIsReportedAndTheFlowStays)
{
    capture(udpPacket(Game, GamePort, Server, ServerPort, bytesOf("a")));
    // The failure hits the injection of the answer, after the flow exists. Dropping the flow for
    // it would cut off later answers over a single refused packet.
    m_captured.failInjections(EPERM);
    m_tunnel.answer(Server, ServerPort, bytesOf("refused"));
    ASSERT_EQ(m_output.errors().size(), 1u);
    EXPECT_EQ(m_output.errors()[0], "WARN inject inbound falhou code=" + std::to_string(EPERM));
    EXPECT_EQ(statistics().flows, 1u);
}

// Standard error is a pipe to the application. When the application stops
// reading it, the warnings of failed injections are dropped and counted, and
// the game's datagrams go on flowing both ways.
TEST(UdpFlowsStalledStandardError, TheGamesDatagramsKeepFlowing)
{
    StalledPipe standardError;
    ASSERT_TRUE(standardError.isValid());
    // The other descriptor discards what it gets, so the unread pipe is the one place where output
    // could block.
    const platform::UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    sluicer::ConsoleOutput output(standardError.writeFd(), null.get());
    StandInCaptureEngine engine;
    const std::unique_ptr<CaptureHandle> capture = engine.open("outbound and udp").handle;
    // Makes every answer produce a warning, so the packet path writes to the stalled pipe once per
    // datagram.
    engine.record().failInjections(ENOBUFS);
    StandInTunnel::Record sent;
    StandInTunnel tunnel({}, sent);
    ManualClock clock;
    UdpFlows flows(tunnel, [](std::uint16_t) { return true; }, output, clock);
    tunnel.setDataSink([&](std::uint32_t address, std::uint16_t port, const unsigned char* payload,
                           std::size_t length, std::size_t) { flows.handleRelayData(address, port, payload, length); });
    constexpr std::size_t Datagrams = 200;

    // The loop runs inside the helper so that a blocking write shows up as a failed expectation.
    const bool finished = standardError.finishesUnread([&] {
        const Bytes packet = udpPacket(Game, GamePort, Server, ServerPort, bytesOf("move"));
        for (std::size_t i = 0; i < Datagrams; ++i) {
            CaptureInfo info;
            info.outbound = true;
            flows.handleOutboundUdp(*capture, packet.data(), packet.size(), info);
            tunnel.answer(Server, ServerPort, bytesOf("world state"));
        }
    });

    EXPECT_TRUE(finished) << "the packet path waited for standard error's reader";
    EXPECT_EQ(sent.sent().size(), Datagrams);
    EXPECT_EQ(engine.record().injected().size(), Datagrams) << "every answer was tried";
    // Equal to the number of datagrams: not one warning got into the pipe, and each was counted.
    EXPECT_EQ(output.droppedWarnings(), Datagrams);
}

TEST(UdpFlowTableLimit, TheFlowAfterTheLastRoomGoesOnUnremembered)
{
    StandInCaptureEngine engine;
    const std::unique_ptr<CaptureHandle> capture = engine.open("outbound and udp").handle;
    StandInTunnel::Record sent;
    StandInTunnel tunnel({}, sent);
    RecordingOutput output;
    int lookups = 0;
    ManualClock clock;
    // Counts the lookup and accepts every port as the game's, so that only the table's size can
    // turn a flow away.
    UdpFlows flows(tunnel, [&](std::uint16_t) { return ++lookups, true; }, output, clock);
    const auto send = [&](std::uint16_t port) {
        const Bytes packet = udpPacket(Game, port, Server, ServerPort, bytesOf("x"));
        CaptureInfo info;
        flows.handleOutboundUdp(*capture, packet.data(), packet.size(), info);
    };
    // One flow per local port fills the table exactly. Limit has to stay below 65535, or the
    // 16-bit port would wrap round and the loop would not end.
    for (std::uint16_t port = 1; port <= sluicer::FlowTable::Limit; ++port)
        send(port);
    const auto full = static_cast<std::uint16_t>(sluicer::FlowTable::Limit + 1);
    // Sent twice to show that the refusal is not remembered: each attempt is passed on and asks
    // for the owner again. A bypass entry would keep the game out of the tunnel even after room
    // appears.
    send(full);
    send(full);
    EXPECT_EQ(sent.sent().size(), sluicer::FlowTable::Limit);
    EXPECT_EQ(engine.record().passed().size(), 2u);
    EXPECT_EQ(lookups, static_cast<int>(sluicer::FlowTable::Limit) + 2) << "no bypass entry for a full table";

    // All the flows fall silent together, and expiring them makes room for the port that was
    // refused.
    clock.advanceMs(sluicer::FlowTable::IdleMillis + 1);
    flows.expireFlows();
    send(full);
    EXPECT_EQ(sent.sent().size(), sluicer::FlowTable::Limit + 1);
}

TEST_F(UdpFlowsTest, StatisticsNameTheTopServerAndTheGamesRoundTrip)
{
    // Numbered pings echoed 40 ms later, then 42 ms later: a series, timed.
    for (int i = 0; i < 99; ++i)
        capture(udpPacket(Game, GamePort, Server, ServerPort, bytesOf("ping-" + std::to_string(100 + i))));
    EXPECT_EQ(statistics().server, "-") << "99 packets or fewer do not make a server";
    // The hundredth packet, which lifts the server over the bar. The letter keeps the payload at 8
    // bytes, the same length as the numbered pings, so it belongs to their series.
    capture(udpPacket(Game, GamePort, Server, ServerPort, bytesOf("ping-A01")));
    m_clock.advanceMs(10);
    capture(udpPacket(Game, GamePort, Server, ServerPort, bytesOf("ping-A02")));
    m_clock.advanceMs(30);
    m_tunnel.answer(Server, ServerPort, bytesOf("ping-A01"));
    // The clock stands at 52 ms, and ping-A02 left at 10, giving 42. That agrees with the 40 of
    // ping-A01, so the newer value is reported as an echo.
    m_clock.advanceMs(12);
    m_tunnel.answer(Server, ServerPort, bytesOf("ping-A02"));

    const StatFields fields = statistics();
    EXPECT_EQ(fields.server, std::string(Server) + ":" + std::to_string(ServerPort));
    EXPECT_EQ(fields.gameRtt, 42);
    EXPECT_TRUE(fields.gameRttEcho);
}

TEST(IpPacketChecksums, AgreeWithTheEnginesIndependentRoutine)
{
    // A payload of 19 bytes: the checksum adds 16-bit words, so the last byte has to be padded
    // with a zero.
    Bytes udp = udpPacket(Game, GamePort, Server, ServerPort, bytesOf("odd length payload!"));
    Bytes tcp(60, 0);
    // A minimal IPv4 and TCP packet built by hand: version 4 with a 20-byte header, 60 bytes in
    // total, TTL 64. The 8 bytes copied from offset 12 are the source and destination addresses,
    // which the TCP checksum covers too.
    tcp[0] = 0x45;
    tcp[3] = 60;
    tcp[8] = 64;
    tcp[9] = IpPacket::Tcp;
    std::memcpy(&tcp[12], &udp[12], 8);
    tcp[20] = 0x9c;
    tcp[22] = 0x01;
    tcp[32] = 0x50; // data offset 5
    tcp[33] = 0x18;
    for (std::size_t i = 40; i < tcp.size(); ++i)
        tcp[i] = static_cast<unsigned char>(i * 7);
    for (Bytes* packet : {&udp, &tcp}) {
        // Separate copies of the same bytes, so that neither routine sees the other's result;
        // comparing whole packets also shows that nothing but checksums changed.
        Bytes ours = *packet;
        Bytes theirs = *packet;
        sluicer::recalcChecksums(ours.data(), ours.size());
        platform::completeChecksums(theirs);
        EXPECT_EQ(ours, theirs);
    }
    sluicer::recalcChecksums(tcp.data(), tcp.size());
    EXPECT_TRUE(sluicer::verifyTcpChecksum(tcp.data(), tcp.size()));
    // Flips one bit of the payload, which starts at byte 40, so the stored checksum no longer
    // fits.
    tcp[50] ^= 0x01;
    EXPECT_FALSE(sluicer::verifyTcpChecksum(tcp.data(), tcp.size()));
    // One byte less than an IP and a TCP header of 20 bytes each.
    EXPECT_FALSE(sluicer::verifyTcpChecksum(tcp.data(), 39));
}

TEST(IpPacketParse, LengthsComeFromTheHeaderAndBadHeadersFail)
{
    Bytes packet = udpPacket(Game, GamePort, Server, ServerPort, bytesOf("payload"));
    // The buffer grows to 45 bytes while the header still says 20 + 8 + 7 = 35. The payload must
    // come out as 7 bytes; measured from the buffer it would be 17.
    packet.resize(packet.size() + 10, 0xEE); // trailing bytes beyond the total length
    IpPacket parsed;
    ASSERT_TRUE(sluicer::parseIpPacket(packet.data(), packet.size(), parsed));
    EXPECT_EQ(parsed.payloadLength, 7u);

    Bytes longHeader = packet;
    longHeader[0] = 0x4F; // 60-byte header inside a 45-byte total
    EXPECT_FALSE(sluicer::parseIpPacket(longHeader.data(), longHeader.size(), parsed));
    Bytes shortHeader = packet;
    // A header length of 4 words is 16 bytes, below the 20 that IPv4 requires.
    shortHeader[0] = 0x44;
    EXPECT_FALSE(sluicer::parseIpPacket(shortHeader.data(), shortHeader.size(), parsed));
    // One byte short of the smallest header, so its fields cannot be relied on.
    EXPECT_FALSE(sluicer::parseIpPacket(packet.data(), 19, parsed));
    EXPECT_FALSE(sluicer::parseIpPacket(packet.data(), 30, parsed)) << "total length beyond the buffer";
}

} // namespace

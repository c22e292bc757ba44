/*
 * Checks how round trips are measured from a game's own packets and how the results are reported.
 * The tracker tests feed outbound and inbound payloads with times in microseconds and read
 * estimates in milliseconds, where -1 means no estimate. The order of calls matters there, since
 * an answer is judged against what was sent before it. The remaining tests call stateless helpers
 * that choose a server, choose between round trip offers, and format the statistics line, which is
 * compared character by character.
 */
#include "flows/GameRttTracker.h"
#include "report/StatLine.h"
#include "report/TopServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sluicer;

namespace {

using Payload = std::vector<unsigned char>;

// Microseconds in a millisecond: an answer 40 * Ms after its request must read as 40.
constexpr std::uint64_t Ms = 1000;
// The expected results depend on differences between times, so this origin cancels out.
constexpr std::uint64_t Start = 10'000'000;

Payload bytes(std::initializer_list<unsigned> values)
{
    Payload p;
    for (const unsigned v : values)
        p.push_back(static_cast<unsigned char>(v));
    return p;
}

// A tracker fed at times in milliseconds after Start.
class TrackerTest : public testing::Test {
protected:
    void out(const Payload& p, std::uint64_t atMs) { m_tracker.onOutbound(p.data(), p.size(), Start + atMs * Ms); }
    void in(const Payload& p, std::uint64_t atMs) { m_tracker.onInbound(p.data(), p.size(), Start + atMs * Ms); }

    // Counts as a new flow unless setNewFlow(false) is called, which the first-answer test relies
    // on.
    GameRttTracker m_tracker;
    // A, B and C share a length but not their content: length groups payloads into a series,
    // content matches an echo to its request.
    const Payload A = Payload(8, 0xA1);
    const Payload B = Payload(8, 0xB2);
    const Payload C = Payload(8, 0xC3);
};

} // namespace

TEST_F(TrackerTest, ASeriesIsTimedOnceTwoSamplesAgree)
{
    // A takes 40 - 0 = 40 ms and B takes 52 - 10 = 42 ms. The two agree, and the newer sample is
    // reported, not their mean of 41.
    out(A, 0);
    out(B, 10);
    in(A, 40);
    EXPECT_EQ(m_tracker.echoRttMs(), -1); // a first sample only sets the raw sample
    in(B, 52);
    EXPECT_EQ(m_tracker.echoRttMs(), 42);
}

TEST_F(TrackerTest, ALonePayloadIsNotTimedUntilAnotherOfItsLengthFollows)
{
    out(A, 0);
    in(A, 30);
    // The 30 ms echo of A is discarded, because no other 8-byte payload had been sent by then.
    EXPECT_EQ(m_tracker.lastRawSampleMs(), -1);
    out(B, 100);
    out(C, 110);
    in(B, 140);
    EXPECT_EQ(m_tracker.lastRawSampleMs(), 40);
}

TEST_F(TrackerTest, TheToleranceGrowsWithTheSample)
{
    // Each pair is a sample and the estimate expected after it. 60 and 100 are too far apart to
    // agree; 100 and 95 differ by 5 and do, so 95 is reported.
    const std::vector<std::pair<std::uint64_t, std::int32_t>> samples = {{60, -1}, {100, -1}, {95, 95}};
    std::uint64_t t = 0;
    // Gives the first timed payload a neighbour of its own length, so that it is not a lone one.
    out(Payload(8, 0x01), t);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Payload p(8, static_cast<unsigned char>(0x10 + i));
        t += 1000;
        out(p, t);
        in(p, t + samples[i].first);
        EXPECT_EQ(m_tracker.echoRttMs(), samples[i].second) << i;
    }
}

TEST_F(TrackerTest, RepeatedAndOddSizedPayloadsGiveNothing)
{
    out(A, 0);
    out(B, 5);
    out(B, 8); // sent twice: repeated
    in(A, 40);
    // B would measure 43 or 40 ms depending on which sending is matched. Either would agree with
    // A's 40 and set an estimate, so -1 shows that B was left out.
    in(B, 48);
    EXPECT_EQ(m_tracker.echoRttMs(), -1);
    // Three equal samples of 20 ms would agree at once if these lengths were accepted. Eight
    // bytes, one more than the first size, is accepted in the tests above.
    for (const std::size_t size : {7UL, 33UL}) {
        GameRttTracker tracker;
        const Payload one(size, 1), two(size, 2), three(size, 3);
        for (const Payload* p : {&one, &two, &three})
            tracker.onOutbound(p->data(), p->size(), Start);
        for (const Payload* p : {&one, &two, &three})
            tracker.onInbound(p->data(), p->size(), Start + 20 * Ms);
        EXPECT_EQ(tracker.echoRttMs(), -1) << size;
    }
}

TEST_F(TrackerTest, TheProbeIsTimedAtOnceAndMarksVoiceWhenRepeatedSecondsApart)
{
    const Payload request = bytes({0x13, 0x37, 0xCA, 0xFE, 0, 0, 0, 1});
    // Not a byte-for-byte echo: the third and fourth bytes differ from the request, while the last
    // four repeat its number.
    const Payload reply = bytes({0x13, 0x37, 0xF0, 0x0D, 0, 0, 0, 1});
    out(request, 0);
    in(reply, 25);
    EXPECT_EQ(m_tracker.echoRttMs(), 25);
    EXPECT_FALSE(m_tracker.isVoice());
    const Payload request2 = bytes({0x13, 0x37, 0xCA, 0xFE, 0, 0, 0, 2});
    const Payload reply2 = bytes({0x13, 0x37, 0xF0, 0x0D, 0, 0, 0, 2});
    out(request2, 1000);
    in(reply2, 1025); // 1 s after the last probe echo: not yet voice
    EXPECT_FALSE(m_tracker.isVoice());
    const Payload request3 = bytes({0x13, 0x37, 0xCA, 0xFE, 0, 0, 0, 3});
    const Payload reply3 = bytes({0x13, 0x37, 0xF0, 0x0D, 0, 0, 0, 3});
    out(request3, 6000);
    in(reply3, 6025); // 5 s later
    EXPECT_TRUE(m_tracker.isVoice());
}

TEST_F(TrackerTest, OnlyANewFlowTimesItsFirstAnswer)
{
    // Question and answer differ in content, so this is no echo; the time to the first inbound
    // packet is kept as a separate figure.
    out(Payload(40, 1), 0);
    in(Payload(40, 2), 35);
    EXPECT_EQ(m_tracker.firstResponseMs(), 35);
    GameRttTracker early;
    // Has to come before the first packet, as the same 35 ms exchange would otherwise be timed.
    early.setNewFlow(false);
    early.onOutbound(A.data(), A.size(), Start);
    early.onInbound(B.data(), B.size(), Start + 35 * Ms);
    EXPECT_EQ(early.firstResponseMs(), -1);
}

TEST(TopServerTest, PicksTheBusiestEligibleEndpoint)
{
    const auto at = [](const char* ip) { return inet_addr(ip); };
    EXPECT_EQ(pickTopServer({}), "-");
    EXPECT_EQ(pickTopServer({{at("10.0.0.2"), 3000, 150, false}, {at("10.0.0.1"), 3000, 150, false}}),
        "10.0.0.1:3000");
    // The flag makes an endpoint eligible at 20 packets, while 99 without it are too few, so the
    // smaller count wins.
    EXPECT_EQ(pickTopServer({{at("10.0.0.9"), 5000, 20, true}, {at("10.0.0.1"), 3000, 99, false}}),
        "10.0.0.9:5000");
    EXPECT_EQ(pickTopServer({{at("10.0.0.1"), 3000, 99, false}}), "-");
    // Counts of the same endpoint add up.
    EXPECT_EQ(pickTopServer({{at("10.0.0.1"), 3000, 60, false}, {at("10.0.0.1"), 3000, 60, false},
                  {at("10.0.0.2"), 3000, 110, false}}),
        "10.0.0.1:3000");
}

TEST(TopServerTest, AnEchoBeatsAFirstResponseThenTheSmallerWins)
{
    EXPECT_EQ(chooseGameRtt({}).ms, -1);
    // 20 is the smallest time but only a first response, so the smaller of the two echoes wins.
    // The -1 is an offer without a measurement and must not count as the minimum.
    const GameRttOffer chosen = chooseGameRtt({{20, false}, {45, true}, {40, true}, {-1, false}});
    EXPECT_EQ(chosen.ms, 40);
    EXPECT_TRUE(chosen.echo);
    EXPECT_EQ(chooseGameRtt({{30, false}, {25, false}}).ms, 25);
}

TEST(StatLineTest, TheFirstLineAfterReady)
{
    StatFields fields;
    fields.tick = 1;
    EXPECT_EQ(formatStatLine(fields),
        "STAT packets=0 bytes=0 flows=0 tcp_pkts=0 tcp_nat=0 tcp_direct=0 tcp_reset=0 tcp_reset_rc=0 proc=off "
        "paths=- rejected=0 qos=off server=- server_tcp=0 engine=windivert rtt=-1 game_rtt=-1 game_rtt_echo=0 "
        "tick=1\n");
}

TEST(StatLineTest, EveryFieldInItsPlace)
{
    StatFields f;
    // The largest 64-bit and 32-bit values show that counters are printed unsigned and in full; a
    // signed conversion would give -1.
    f.packets = 18446744073709551615ULL;
    f.bytes = 7;
    f.flows = 3;
    f.tcpPackets = 4;
    f.tcpNat = 5;
    f.tcpDirect = 6;
    f.tcpReset = 1;
    f.tcpResetCode = 4294967295U;
    f.proc = "waiting";
    f.paths = "12/3,3/12,0/15";
    f.rejected = 9;
    f.qos = true;
    f.server = "198.51.100.7:27015";
    f.serverFromTcp = true;
    f.engine = "ndis";
    f.rtt = 23;
    f.gameRtt = 41;
    f.gameRttEcho = true;
    f.tick = 4294967295U;
    EXPECT_EQ(formatStatLine(f),
        "STAT packets=18446744073709551615 bytes=7 flows=3 tcp_pkts=4 tcp_nat=5 tcp_direct=6 tcp_reset=1 "
        "tcp_reset_rc=4294967295 proc=waiting paths=12/3,3/12,0/15 rejected=9 qos=on server=198.51.100.7:27015 "
        "server_tcp=1 engine=ndis rtt=23 game_rtt=41 game_rtt_echo=1 tick=4294967295\n");
}

TEST(StatLineTest, AnOverlongLineIsCutAndStillEndsTheLine)
{
    StatFields f;
    f.proc = std::string(700, 'x');
    const std::string line = formatStatLine(f);
    // 598 characters of text and the newline make 599. The cut has to leave room for the newline,
    // or a reader splitting on lines would join this one to the next.
    EXPECT_EQ(line.size(), 599U);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), 598U);
}

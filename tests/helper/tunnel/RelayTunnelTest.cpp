#include "common/SystemClock.h"
#include "GameServerStandIn.h"
#include "ManualClock.h"
#include "RecordingOutput.h"
#include "RelayStandIn.h"
#include "tunnel/EncryptedRelayTunnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

using namespace sluicer;
using namespace std::chrono_literals;

namespace {

bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

SessionMaterial materialOf(const TicketMint::Issued& issued)
{
    return *SessionMaterial::decode(issued.sessionIdHex(), issued.ticketBase64(), issued.keyHex());
}

// sluicer's tunnel against an exit relay and `entries` entry relays, with a
// game server behind the exit relay. Answers delivered to the game land in
// `answers`.
class RelayTunnelTest : public testing::Test {
protected:
    void start(std::size_t entries, std::int64_t lifetimeMs = 600'000, bool timerThread = false)
    {
        m_exit = std::make_unique<RelayStandIn>(m_mint, RelayStandIn::Role::Exit);
        for (std::size_t i = 0; i < entries; ++i)
            m_entries.push_back(std::make_unique<RelayStandIn>(m_mint, RelayStandIn::Role::Entry));
        RelayPlan plan;
        plan.exitAddress = m_exit->address();
        plan.exitPort = m_exit->port();
        plan.paths.push_back(pathTo(*m_exit, 1, true, lifetimeMs));
        for (std::size_t i = 0; i < entries; ++i)
            plan.paths.push_back(pathTo(*m_entries[i], static_cast<std::int32_t>(10 + i), false, lifetimeMs));
        plan.convergent = entries > 0;
        EncryptedRelayTunnel::Options options;
        options.runTimerThread = timerThread;
        if (m_receive)
            options.receive = m_receive;
        m_tunnel = std::make_unique<EncryptedRelayTunnel>(m_runFlag, m_runFiles, m_output, clock(), options);
        m_tunnel->setDataSink([this](std::uint32_t, std::uint16_t, const unsigned char* payload, std::size_t length,
                                  std::size_t) {
            const std::lock_guard guard(m_answersLock);
            const std::string answer(reinterpret_cast<const char*>(payload), length);
            ++m_answers[answer];
            m_answerOrder.push_back(answer);
        });
        ASSERT_TRUE(m_tunnel->openPaths(std::move(plan)));
        m_tunnel->startThreads();
        m_tunnel->greetAll();
    }

    RelayPathConfig pathTo(const RelayStandIn& relay, std::int32_t serverId, bool isExit, std::int64_t lifetimeMs)
    {
        const TicketMint::Issued issued = m_mint.issue(static_cast<std::uint32_t>(serverId), 8, 3600);
        m_issued[serverId] = issued;
        return {serverId, isExit, relay.address(), relay.port(), materialOf(issued), lifetimeMs};
    }

    void renew(std::int32_t serverId, bool sameSession, std::int64_t lifetimeMs = 600'000)
    {
        const TicketMint::Issued issued = m_mint.issue(static_cast<std::uint32_t>(serverId), 8, 3600,
            sameSession ? m_issued[serverId].sessionId : RelayCrypto::Bytes{});
        m_issued[serverId] = issued;
        m_tunnel->renew({serverId, materialOf(issued), lifetimeMs});
    }

    void sendGame(const std::string& payload)
    {
        m_tunnel->tunnelSend(m_game.address(), m_game.port(), reinterpret_cast<const unsigned char*>(payload.data()),
            payload.size(), EncryptedRelayTunnel::AllPaths);
    }

    std::map<std::string, int> answers()
    {
        const std::lock_guard guard(m_answersLock);
        return m_answers;
    }

    std::vector<std::string> answerOrder()
    {
        const std::lock_guard guard(m_answersLock);
        return m_answerOrder;
    }

    bool established()
    {
        return eventually([this] { return m_tunnel->exitPathEstablished(); });
    }

    void TearDown() override
    {
        if (m_tunnel) {
            m_runFlag.requestStop();
            m_tunnel->stopThreads();
            m_tunnel->close();
        }
    }

    virtual const Clock& clock() { return m_systemClock; }

    TicketMint m_mint;
    GameServerStandIn m_game;
    std::unique_ptr<RelayStandIn> m_exit;
    std::vector<std::unique_ptr<RelayStandIn>> m_entries;
    std::map<std::int32_t, TicketMint::Issued> m_issued;
    RunFlag m_runFlag;
    RunFiles m_runFiles;
    RecordingOutput m_output;
    SystemClock m_systemClock;
    std::unique_ptr<EncryptedRelayTunnel> m_tunnel;
    EncryptedRelayTunnel::Receive m_receive; // empty: the sockets' own
    std::mutex m_answersLock;
    std::map<std::string, int> m_answers;
    std::vector<std::string> m_answerOrder;
};

// The same, on a clock the test moves.
class RelayTunnelTimingTest : public RelayTunnelTest {
protected:
    const Clock& clock() override { return m_clock; }
    ManualClock m_clock;
};

const std::vector<std::string> Payloads = {"move 1", "move 2", "move 3", "shot"};

} // namespace

TEST_F(RelayTunnelTest, ExitOnlyCarriesEachDatagramOnceAndBringsTheAnswers)
{
    start(0);
    ASSERT_TRUE(established());
    EXPECT_EQ(m_output.errors(), std::vector<std::string>{"sessao 1: saida"});
    for (const std::string& payload : Payloads)
        sendGame(payload);
    ASSERT_TRUE(eventually([this] { return answers().size() == Payloads.size(); }));
    for (const std::string& payload : Payloads) {
        EXPECT_EQ(m_game.received()[payload], 1) << payload;
        EXPECT_EQ(answers()["echo:" + payload], 1) << payload;
    }
    EXPECT_EQ(m_exit->seen().helloTos, 0xB8);
    EXPECT_TRUE(m_tunnel->counters().isQosOn());
    EXPECT_EQ(m_tunnel->counters().first(0), Payloads.size());
    EXPECT_EQ(m_tunnel->counters().pathsText(m_tunnel->pathCount()), "-");
    EXPECT_EQ(m_tunnel->counters().rejected(), 0U);
}

TEST_F(RelayTunnelTest, TwoEntriesCarryTheSameExitPacketsAndTheCopiesAreRepeats)
{
    start(2);
    ASSERT_TRUE(established());
    ASSERT_TRUE(eventually([this] { return m_tunnel->path(1).isAcknowledged() && m_tunnel->path(2).isAcknowledged(); }));
    // Every later answer goes back by all three ways once the exit relay heard each.
    sendGame("hello");
    ASSERT_TRUE(eventually([this] { return m_exit->seen().duplicates == 2; }));
    for (const std::string& payload : Payloads)
        sendGame(payload);
    ASSERT_TRUE(eventually([this] { return m_exit->seen().duplicates == 10; }));
    // The exit relay passes over a copy once it forwarded the first; the
    // server's thread may not have read that one yet.
    EXPECT_TRUE(eventually([this] {
        return std::all_of(Payloads.begin(), Payloads.end(),
            [this](const std::string& payload) { return m_game.received()[payload] >= 1; });
    }));
    for (const std::string& payload : Payloads)
        EXPECT_EQ(m_game.received()[payload], 1) << payload;
    EXPECT_EQ(m_entries[0]->seen().wrapped, 5);
    EXPECT_EQ(m_entries[1]->seen().wrapped, 5);
    const RelayCounters& counters = m_tunnel->counters();
    ASSERT_TRUE(eventually([&] {
        std::uint64_t firsts = 0, repeats = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            firsts += counters.first(i);
            repeats += counters.repeats(i);
        }
        return firsts == 5 && repeats >= 2 * Payloads.size();
    })) << counters.pathsText(3);
    for (const std::string& payload : Payloads)
        EXPECT_EQ(answers()["echo:" + payload], 1) << payload;
    EXPECT_EQ(counters.rejected(), 0U);
    for (const auto& entry : m_entries)
        EXPECT_EQ(entry->seen().helloTos, 0xB8);
}

// A capture read's datagrams through the capture thread's batch: more than a
// batch holds, and one too long for a slot, which goes on its own after what
// was queued before it.
TEST_F(RelayTunnelTest, ABatchCarriesEveryDatagramOnceOnEveryPathWhateverItsSize)
{
    start(2);
    ASSERT_TRUE(established());
    ASSERT_TRUE(eventually([this] { return m_tunnel->path(1).isAcknowledged() && m_tunnel->path(2).isAcknowledged(); }));
    std::vector<std::string> payloads;
    for (std::size_t i = 0; i < EncryptedRelayTunnel::CaptureBatchDepth + 8; ++i)
        payloads.push_back("move " + std::to_string(i));
    payloads.insert(payloads.begin() + 5, std::string(3000, 'L'));
    const std::unique_ptr<RelaySendBatch> batch = m_tunnel->makeSendBatch();
    ASSERT_NE(batch, nullptr);
    for (const std::string& payload : payloads)
        m_tunnel->queueGameDatagram(*batch, m_game.address(), m_game.port(),
            reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
    batch->flush();
    const auto total = static_cast<int>(payloads.size());
    ASSERT_TRUE(eventually([&] {
        return m_entries[0]->seen().wrapped == total && m_entries[1]->seen().wrapped == total
            && m_exit->seen().duplicates == 2 * total;
    }));
    ASSERT_TRUE(eventually([&] {
        return std::all_of(payloads.begin(), payloads.end(),
            [this](const std::string& payload) { return m_game.received()[payload] >= 1; });
    }));
    for (const std::string& payload : payloads)
        EXPECT_EQ(m_game.received()[payload], 1) << payload.substr(0, 16);
    EXPECT_EQ(m_tunnel->counters().rejected(), 0U);
}

TEST_F(RelayTunnelTest, AHostileRelayMovesOnlyTheCounters)
{
    start(0);
    ASSERT_TRUE(established());
    m_exit->setFaults({.dropNext = 0, .duplicate = true, .reorder = true, .delay = 0ms, .forge = true});
    for (const std::string& payload : Payloads)
        sendGame(payload);
    sendGame("last"); // pushes out the packet the relay holds back
    ASSERT_TRUE(eventually([this] { return answers().size() == Payloads.size() + 1; }));
    // Copies with a wrong session id are rejected; a broken tag is either
    // rejected or, once its sequence was seen, refused as a repeat first.
    const RelayCounters& counters = m_tunnel->counters();
    ASSERT_TRUE(eventually([&] {
        return counters.rejected() >= Payloads.size() && counters.rejected() + counters.repeats(0) >= 3 * Payloads.size();
    })) << counters.rejected() << " " << counters.repeats(0);
    for (const std::string& payload : Payloads)
        EXPECT_EQ(answers()["echo:" + payload], 1) << payload;
}

// The relay's acknowledgement waits unread while every read fails, so the
// socket stays readable the whole time: a loop without back-off would retry
// thousands of times in the while.
TEST_F(RelayTunnelTest, APersistentReceiveErrorBacksOffInsteadOfSpinning)
{
    std::atomic<bool> failing{true};
    std::atomic<long> attempts{0};
    m_receive = [&](int fd, mmsghdr* messages, unsigned count) {
        if (!failing)
            return EncryptedRelayTunnel::receiveDatagrams(fd, messages, count);
        ++attempts;
        errno = ENOBUFS;
        return -1;
    };
    const auto begin = std::chrono::steady_clock::now();
    start(0);
    ASSERT_TRUE(eventually([&] { return attempts >= 3; }));
    std::this_thread::sleep_for(500ms);
    failing = false;
    const long failed = attempts;
    const auto elapsedMs
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    // Each failed read is followed by a pause of 10 ms at least.
    EXPECT_LE(failed, 2 + elapsedMs / 10) << elapsedMs << " ms";
    EXPECT_EQ(m_tunnel->counters().rejected(), 0U);
    // Reading again, the thread picks up what waited.
    EXPECT_TRUE(established());
}

// The receive thread is held at its first read of the burst until every
// answer waits on the exit relay's socket, more than one read holds: all of
// them are then taken in full reads (not one per wake-up), in the order they
// came.
TEST_F(RelayTunnelTest, ABurstOfAnswersIsReadInFullBatchesAndTakenInOrder)
{
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
    std::mutex readsLock;
    std::vector<int> reads; // what each read took once the burst waited
    m_receive = [&](int fd, mmsghdr* messages, unsigned count) {
        if (!holding)
            return EncryptedRelayTunnel::receiveDatagrams(fd, messages, count);
        while (!released)
            std::this_thread::sleep_for(1ms);
        const int taken = EncryptedRelayTunnel::receiveDatagrams(fd, messages, count);
        const std::lock_guard guard(readsLock);
        reads.push_back(taken);
        return taken;
    };
    start(0);
    ASSERT_TRUE(established());
    const int sentBefore = m_exit->seen().sentBack;
    const int burst = static_cast<int>(EncryptedRelayTunnel::ReceiveBatchDepth) + 8;
    std::vector<std::string> expected;
    holding = true;
    for (int i = 0; i < burst; ++i) {
        sendGame("burst " + std::to_string(i));
        expected.push_back("echo:burst " + std::to_string(i));
    }
    ASSERT_TRUE(eventually([&] { return m_exit->seen().sentBack == sentBefore + burst; }));
    released = true;
    ASSERT_TRUE(eventually([&] { return answerOrder().size() == expected.size(); }));
    EXPECT_EQ(answerOrder(), expected);
    const std::lock_guard guard(readsLock);
    EXPECT_EQ(reads, (std::vector<int>{static_cast<int>(EncryptedRelayTunnel::ReceiveBatchDepth), 8}));
    EXPECT_EQ(m_tunnel->counters().first(0), static_cast<std::uint64_t>(burst));
}

TEST_F(RelayTunnelTest, CloseSaysGoodbyeToEveryRelay)
{
    start(1);
    ASSERT_TRUE(established());
    ASSERT_TRUE(eventually([this] { return m_tunnel->path(1).isAcknowledged(); }));
    m_runFlag.requestStop();
    m_tunnel->stopThreads();
    m_tunnel->close();
    ASSERT_TRUE(eventually([this] { return m_exit->seen().closes == 1 && m_entries[0]->seen().closes == 1; }));
    EXPECT_EQ(m_exit->sessionCount(), 0U);
    EXPECT_EQ(m_tunnel->path(0).socketFd(), -1);
}

TEST_F(RelayTunnelTimingTest, KeepalivesAndTimePingsEveryTwoSeconds)
{
    start(1);
    ASSERT_TRUE(established());
    m_tunnel->timerPass();
    ASSERT_TRUE(eventually([this] { return m_tunnel->counters().roundTripMs() == 0; }));
    ASSERT_TRUE(eventually([this] { return m_exit->seen().keepalives == 2 && m_entries[0]->seen().wrapped == 1; }));
    m_clock.advanceMs(1999);
    m_tunnel->timerPass();
    m_clock.advanceMs(1);
    m_tunnel->timerPass();
    // The keepalive through the entry relay and the exit's time ping come by
    // different sockets, in no set order: wait for both figures.
    ASSERT_TRUE(eventually([this] {
        const RelayStandIn::Seen seen = m_exit->seen();
        return seen.keepalives == 4 && seen.timePings == 2;
    })) << m_exit->seen().keepalives << " keepalives, " << m_exit->seen().timePings << " time pings";
}

TEST_F(RelayTunnelTimingTest, ARefusedExitGetsOneHelloThenEndsTheRun)
{
    start(0);
    m_exit->setRefusing(true);
    renew(1, true); // a renewed hello, refused
    ASSERT_TRUE(eventually([this] { return m_exit->seen().hellos >= 3; })) << m_exit->seen().hellos << " " << m_exit->seen().badHellos;
    // The first hello was acknowledged, the renewal refused once (hello at once), refused again: too soon.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_exit->seen().hellos, 3);
    EXPECT_FALSE(m_runFlag.isFatal());
    m_clock.advanceMs(1000);
    m_tunnel->timerPass(); // the hello still pending goes again, refused at 1000 ms: nothing
    ASSERT_TRUE(eventually([this] { return m_exit->seen().hellos == 4; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(m_runFlag.isFatal());
    m_clock.advanceMs(1000); // the next repeated hello, refused 2000 ms after the first refusal
    m_tunnel->timerPass();
    // The fatal mark comes first, the stop after the error line: wait for both.
    ASSERT_TRUE(eventually([this] { return m_runFlag.isFatal() && !m_runFlag.isRunning(); }));
    const std::vector<std::string> errors = m_output.errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "ERR_TICKET_EXPIRED"), 1);
}

TEST_F(RelayTunnelTimingTest, AnExpiredExitEndsTheRunAndAnExpiredEntryIsGivenUp)
{
    start(1, 5000);
    ASSERT_TRUE(established());
    renew(1, true, 60'000);
    m_clock.advanceMs(5001);
    m_tunnel->timerPass();
    EXPECT_TRUE(m_tunnel->path(1).isDead());
    EXPECT_FALSE(m_runFlag.isFatal());
    m_clock.advanceMs(55'000);
    m_tunnel->timerPass();
    EXPECT_TRUE(m_runFlag.isFatal());
    EXPECT_FALSE(m_tunnel->path(0).isDead());
}

TEST_F(RelayTunnelTimingTest, ARenewalRevivesADeadEntryPath)
{
    start(1);
    ASSERT_TRUE(established());
    ASSERT_TRUE(eventually([this] { return m_tunnel->path(1).isAcknowledged(); }));
    m_entries[0]->setRefusing(true);
    renew(10, true);
    ASSERT_TRUE(eventually([this] { return m_entries[0]->seen().hellos == 3; }));
    m_clock.advanceMs(1600);
    m_tunnel->timerPass();
    ASSERT_TRUE(eventually([this] { return m_tunnel->path(1).isDead(); }));
    EXPECT_FALSE(m_runFlag.isFatal());
    // What the last timer pass sent by the entry before the path died may
    // still be on its way through the entry relay: count from when it is quiet.
    const int wrappedWhileDead = m_entries[0]->seenOnceQuiet().wrapped;
    sendGame("while dead");
    ASSERT_TRUE(eventually([this] { return answers()["echo:while dead"] == 1; }));
    EXPECT_EQ(m_entries[0]->seen().wrapped, wrappedWhileDead);

    const std::uint64_t sequenceBefore = m_tunnel->path(1).nextSequence();
    m_entries[0]->setRefusing(false);
    renew(10, true);
    ASSERT_TRUE(eventually([this] { return m_tunnel->path(1).isAcknowledged() && !m_tunnel->path(1).isDead(); }));
    EXPECT_GT(m_tunnel->path(1).nextSequence(), sequenceBefore); // the same session keeps counting
    sendGame("revived");
    ASSERT_TRUE(eventually([&] { return m_entries[0]->seen().wrapped == wrappedWhileDead + 1; }));
}

TEST_F(RelayTunnelTimingTest, ANewSessionIdRekeysAndRestartsTheSequenceFromTheWallClock)
{
    start(0);
    ASSERT_TRUE(established());
    const std::uint64_t before = m_tunnel->path(0).nextSequence();
    m_clock.advanceMs(10);
    renew(1, false);
    EXPECT_EQ(m_tunnel->path(0).nextSequence(), m_clock.unixMicros() + 1); // the hello took one
    EXPECT_GT(m_tunnel->path(0).nextSequence(), before);
    ASSERT_TRUE(established());
    sendGame("after rekey");
    ASSERT_TRUE(eventually([this] { return answers()["echo:after rekey"] == 1; }));
}

TEST_F(RelayTunnelTimingTest, AnUnansweredHelloIsRepeatedEverySecond)
{
    start(0);
    m_exit->setSilent(true);
    renew(1, false);
    ASSERT_TRUE(eventually([this] { return m_exit->seen().hellos == 2; }));
    m_clock.advanceMs(999);
    m_tunnel->timerPass();
    m_clock.advanceMs(1);
    m_tunnel->timerPass();
    ASSERT_TRUE(eventually([this] { return m_exit->seen().hellos == 3; }));
    EXPECT_FALSE(m_tunnel->exitPathEstablished());
}

/*
 * Runs DivertCaptureEngine over a scripted layer and port, so its own logic can be checked packet
 * by packet. The engine takes ownership of the layer, so each test keeps a shared LayerLog: it
 * queues packets there for a port to hand out and reads back the calls, verdicts and injections
 * that arrived. An open travels from engine to layer to a new port, and a receive on the returned
 * handle ends in that port's queue or in its wait on the stop descriptor. One test leaves the
 * script aside and puts the stale-owner check to real processes.
 */
#include "capture/DivertCaptureEngine.h"
#include "processes/ExecutableName.h"
#include "SpawnedProgram.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <poll.h>
#include <thread>

using platform::DivertAddress;
using platform::DivertQueue;
using sluicer::CaptureEngine;
using sluicer::CaptureHandle;
using sluicer::CaptureInfo;
using sluicer::DivertCaptureEngine;
using sluicer::DivertLayer;

namespace {

// What the scripted layer saw, shared with the test after the engine owns the layer.
struct LayerLog {
    // Taken by note() and by the port's methods, because a test may receive on two handles from
    // two threads at once.
    std::mutex lock;
    // In order of arrival: "sweep", "open <number> <filter>" and "close". Verdicts and injections
    // go to the lists below instead.
    std::vector<std::string> calls;
    std::deque<std::pair<std::string, DivertAddress>> queued; // packets still to hand out
    // Owners the engine's predicate called stale, in the order the layer offered them.
    std::vector<pid_t> sweptOwners;
    // Pids whose program name the engine looked up; an owner it judges without a name leaves no
    // entry here.
    std::vector<pid_t> askedOwners;
    std::vector<std::uint32_t> passed;
    std::vector<std::uint32_t> consumed;
    // One entry per injected packet: the direction flag as it reached the port.
    std::vector<bool> sentOutbound;

    void note(std::string call)
    {
        const std::lock_guard guard(lock);
        calls.push_back(std::move(call));
    }
};

class ScriptedPort : public DivertLayer::Port {
public:
    explicit ScriptedPort(std::shared_ptr<LayerLog> log)
        : m_log(std::move(log))
    {
    }

    // Hands out the queued packets, then waits on the stop descriptor alone, as
    // an idle queue does.
    DivertQueue::Received receive(std::span<unsigned char> buffer, std::size_t& length, DivertAddress& address,
        int stopFd) override
    {
        {
            // The inner block releases the lock before the wait below. Held across poll, it would
            // keep the other handle's port and note() waiting for up to five seconds.
            const std::lock_guard guard(m_log->lock);
            if (!m_log->queued.empty()) {
                auto [bytes, queuedAddress] = m_log->queued.front();
                m_log->queued.pop_front();
                // A packet longer than the buffer is cut to fit, and length reports the bytes
                // copied, not the packet's full size.
                length = std::min(bytes.size(), buffer.size());
                std::copy_n(bytes.begin(), length, buffer.begin());
                address = queuedAddress;
                return DivertQueue::Received::Packet;
            }
        }
        // A readable stop descriptor makes poll return 1, which becomes Closed. A timeout (0) or a
        // failed poll (-1) becomes Error, so a stop that never arrives fails the test's
        // expectation instead of hanging it. poll does not drain the descriptor, so one signal can
        // end several waits.
        pollfd wait{stopFd, POLLIN, 0};
        return ::poll(&wait, 1, 5000) == 1 ? DivertQueue::Received::Closed : DivertQueue::Received::Error;
    }
    bool passOn(const DivertAddress& address) override
    {
        const std::lock_guard guard(m_log->lock);
        m_log->passed.push_back(address.packetId);
        return true;
    }
    bool consume(const DivertAddress& address) override
    {
        const std::lock_guard guard(m_log->lock);
        m_log->consumed.push_back(address.packetId);
        return true;
    }
    // The packet bytes are ignored, so tests may inject a buffer of zeros. The 0 returned here is
    // the value they expect back from inject().
    int send(std::span<unsigned char>, const DivertAddress& address) override
    {
        const std::lock_guard guard(m_log->lock);
        m_log->sentOutbound.push_back(address.outbound);
        return 0;
    }
    void close() override { m_log->note("close"); }

private:
    std::shared_ptr<LayerLog> m_log;
};

class ScriptedLayer : public DivertLayer {
public:
    ScriptedLayer(std::shared_ptr<LayerLog> log, std::vector<pid_t> owners, CaptureEngine::Outcome openOutcome = {})
        : m_log(std::move(log))
        , m_owners(std::move(owners))
        , m_openOutcome(std::move(openOutcome))
    {
    }

    CaptureEngine::Outcome checkPrerequisites() override { return {}; }
    // Puts every scripted owner to the engine's predicate and returns how many it called stale;
    // that count is what sweptHandles() should report.
    int sweep(const std::function<bool(pid_t)>& isStale) override
    {
        m_log->note("sweep");
        int removed = 0;
        for (const pid_t owner : m_owners) {
            if (isStale(owner)) {
                m_log->sweptOwners.push_back(owner);
                ++removed;
            }
        }
        return removed;
    }
    Opened open(std::string_view filter, unsigned handleNumber) override
    {
        m_log->note("open " + std::to_string(handleNumber) + " " + std::string(filter));
        Opened opened;
        opened.outcome = m_openOutcome;
        // A failed outcome leaves the port null, so the engine has to cope with an open that
        // yields nothing to receive on.
        if (m_openOutcome.status == CaptureEngine::Status::Ready)
            opened.port = std::make_unique<ScriptedPort>(m_log);
        return opened;
    }

private:
    std::shared_ptr<LayerLog> m_log;
    std::vector<pid_t> m_owners;
    CaptureEngine::Outcome m_openOutcome;
};

// Passed to the engine as its own pid in place of the real one, so the expected lists are the same
// on every run.
constexpr pid_t Self = 4242;
constexpr const char* Filter = "outbound and udp and ip.DstAddr != 203.0.113.5 and (udp.DstPort == 27015)";
constexpr const char* TcpFilter = "ip and tcp and (outbound and tcp.DstPort == 443)";

// Builds an engine whose name lookup is scripted: 7 is "sluicer", 8 is "sluicer-old" and any other
// pid has an empty name, as if it had gone. The longer name for 8 shows that the whole name must
// match, not just its beginning. The lambda holds its own reference to the log.
DivertCaptureEngine engineOver(const std::shared_ptr<LayerLog>& log, std::vector<pid_t> owners = {},
    CaptureEngine::Outcome openOutcome = {})
{
    return DivertCaptureEngine(std::make_unique<ScriptedLayer>(log, std::move(owners), std::move(openOutcome)), Self,
        [log](pid_t pid) {
            log->askedOwners.push_back(pid);
            return pid == 7 ? std::string("sluicer") : pid == 8 ? std::string("sluicer-old") : std::string();
        });
}

} // namespace

TEST(DivertCaptureEngineTest, FirstOpenSweepsChainsOfGoneOwnersOfOtherProgramsAndOfOurOwnPid)
{
    auto log = std::make_shared<LayerLog>();
    DivertCaptureEngine engine = engineOver(log, {Self, 7, 8, 9});
    const CaptureEngine::Opened opened = engine.open(Filter);
    ASSERT_EQ(opened.outcome.status, CaptureEngine::Status::Ready);
    // The order matters: sweeping after the open could take away the chain just made, since our
    // own pid counts as stale.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"sweep", std::string("open 0 ") + Filter}));
    // 7 still runs sluicer; 8 runs another program now; 9 has gone; our own pid
    // is not even asked about.
    EXPECT_EQ(log->sweptOwners, (std::vector<pid_t>{Self, 8, 9}));
    EXPECT_EQ(log->askedOwners, (std::vector<pid_t>{7, 8, 9}));
    EXPECT_EQ(engine.sweptHandles(), 3);

    const CaptureEngine::Opened second = engine.open(TcpFilter);
    ASSERT_EQ(second.outcome.status, CaptureEngine::Status::Ready);
    EXPECT_EQ(log->calls.back(), std::string("open 1 ") + TcpFilter) << "swept once; a handle number of its own";
}

TEST(DivertCaptureEngineTest, OpenFailuresKeepTheirStatusForTheExitCode)
{
    for (const CaptureEngine::Status status :
        {CaptureEngine::Status::Missing, CaptureEngine::Status::Blocked, CaptureEngine::Status::Failed}) {
        auto log = std::make_shared<LayerLog>();
        // No owners are scripted, so the sweep finds nothing and the outcome comes from the
        // layer's open alone. Status and error 13 must come through unchanged.
        DivertCaptureEngine engine = engineOver(log, {}, {status, "iptables", 13});
        const CaptureEngine::Opened opened = engine.open(Filter);
        EXPECT_EQ(opened.outcome.status, status);
        EXPECT_EQ(opened.outcome.error, 13);
        EXPECT_EQ(opened.handle, nullptr) << "nothing to wait for";
    }
}

TEST(DivertCaptureEngineTest, PacketsCarryTheirRecordToTheVerdictAndInjectionKeepsTheDirection)
{
    auto log = std::make_shared<LayerLog>();
    DivertAddress first;
    first.packetId = 11;
    first.outbound = true;
    first.interfaceIndex = 3;
    DivertAddress second;
    second.packetId = 12;
    second.outbound = true;
    second.loopback = true;
    second.interfaceIndex = 1;
    log->queued = {{"game", first}, {"more", second}};
    DivertCaptureEngine engine = engineOver(log);
    const CaptureEngine::Opened opened = engine.open(Filter);
    ASSERT_EQ(opened.outcome.status, CaptureEngine::Status::Ready);
    // The handle belongs to opened, which therefore has to outlive this reference.
    CaptureHandle& capture = *opened.handle;

    std::vector<unsigned char> buffer(65575);
    std::size_t length = 0;
    CaptureInfo info;
    ASSERT_EQ(capture.receive(buffer, length, info), CaptureHandle::Received::Packet);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(length)), "game");
    EXPECT_TRUE(info.outbound);
    EXPECT_FALSE(info.loopback);
    EXPECT_EQ(info.origin.interfaceIndex, 3U);
    EXPECT_EQ(info.origin.adapterHandle, 0U) << "the frame layer's fields stay zero";
    // The verdict uses the info that receive() filled in, which is how packet id 11 gets back to
    // the port.
    EXPECT_TRUE(capture.passOn(info));

    // The same info is filled again, so the verdict below must carry id 12 and nothing left over
    // from the first packet.
    ASSERT_EQ(capture.receive(buffer, length, info), CaptureHandle::Received::Packet);
    EXPECT_TRUE(info.loopback);
    EXPECT_TRUE(capture.consume(info));
    EXPECT_EQ(log->passed, (std::vector<std::uint32_t>{11}));
    EXPECT_EQ(log->consumed, (std::vector<std::uint32_t>{12}));

    // Same record with only the direction turned round. The two injections must log false, then
    // true, which shows the flag is taken from the info passed in and not from the captured
    // packet.
    CaptureInfo answer = info;
    answer.outbound = false;
    std::vector<unsigned char> packet(28);
    EXPECT_EQ(capture.inject(packet, answer), 0);
    EXPECT_EQ(capture.inject(packet, info), 0);
    EXPECT_EQ(log->sentOutbound, (std::vector<bool>{false, true}));
}

TEST(DivertCaptureEngineTest, ShutdownEndsAWaitingReceiveAndEveryLaterOne)
{
    auto log = std::make_shared<LayerLog>();
    DivertCaptureEngine engine = engineOver(log);
    const CaptureEngine::Opened opened = engine.open(Filter);
    ASSERT_EQ(opened.outcome.status, CaptureEngine::Status::Ready);
    CaptureHandle& capture = *opened.handle;
    // The pause makes it likely that receive() is already waiting when shutdown() comes. If
    // shutdown() wins the race, the expected result is still Closed.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine.shutdown();
    });
    std::vector<unsigned char> buffer(64);
    std::size_t length = 0;
    CaptureInfo info;
    EXPECT_EQ(capture.receive(buffer, length, info), CaptureHandle::Received::Closed);
    stopper.join();
    // Nothing signals a second time, so the earlier shutdown has to stay in force.
    EXPECT_EQ(capture.receive(buffer, length, info), CaptureHandle::Received::Closed);
    capture.close();
    // A repeated close must not reach the port again; the count below stays at 1.
    capture.close();
    EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), "close"), 1) << "rules are removed once";
    EXPECT_EQ(capture.receive(buffer, length, info), CaptureHandle::Received::Closed) << "a closed capture has nothing";
}

// The predicate against real processes, named through the shared routine.
TEST(DivertCaptureEngineTest, StaleOwnersByTheSharedExecutableName)
{
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    // Both programs are /bin/sleep and differ in the name they run under, which is what the
    // predicate goes by. Thirty seconds is ample for the checks.
    SpawnedProgram sluicer("/bin/sleep", folder.path(), "sluicer", {"sluicer", "30"});
    SpawnedProgram other("/bin/sleep", folder.path(), "sleeper", {"sleeper", "30"});
    ASSERT_TRUE(sluicer.isRunning() && other.isRunning());
    const DivertCaptureEngine::NameOf nameOf
        = [](pid_t pid) { return platform::executableNameOf(static_cast<std::uint32_t>(pid)); };
    const pid_t self = ::getpid();
    EXPECT_FALSE(DivertCaptureEngine::isStaleOwner(sluicer.pid(), self, nameOf));
    EXPECT_TRUE(DivertCaptureEngine::isStaleOwner(other.pid(), self, nameOf));
    // Our own pid is stale although it is alive: the sweep runs before this process has made a
    // chain, so one bearing its pid was left by an earlier process.
    EXPECT_TRUE(DivertCaptureEngine::isStaleOwner(self, self, nameOf));
    // Noted before stop(), so the last check does not depend on what the stopped object reports as
    // its pid.
    const pid_t gone = sluicer.pid();
    sluicer.stop();
    EXPECT_TRUE(DivertCaptureEngine::isStaleOwner(gone, self, nameOf));
}

// The signal handlers can only write the process's stop event; receiving on
// both handles must end on it, and only on it.
TEST(DivertCaptureEngineTest, TheProcesssStopEventEndsReceivingOnBothHandles)
{
    auto log = std::make_shared<LayerLog>();
    DivertCaptureEngine engine = engineOver(log);
    platform::WakeEvent processStop;
    // engine.shutdown() is not called in this test, so this descriptor is the only thing that can
    // turn the two waits into Closed.
    engine.stopWhenReadable(processStop.fd());
    const CaptureEngine::Opened udp = engine.open(Filter);
    const CaptureEngine::Opened tcp = engine.open(TcpFilter);
    ASSERT_EQ(udp.outcome.status, CaptureEngine::Status::Ready);
    ASSERT_EQ(tcp.outcome.status, CaptureEngine::Status::Ready);

    std::vector<unsigned char> buffer(64);
    std::size_t length = 0;
    CaptureInfo info;
    // This receive runs alongside the one on the main thread, so it needs a buffer, length and
    // info of its own.
    std::thread tcpReceiver([&] {
        std::vector<unsigned char> tcpBuffer(64);
        std::size_t tcpLength = 0;
        CaptureInfo tcpInfo;
        EXPECT_EQ(tcp.handle->receive(tcpBuffer, tcpLength, tcpInfo), CaptureHandle::Received::Closed);
    });
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A single signal has to end both waits, which works only while neither receive drains the
        // event.
        processStop.signal();
    });
    EXPECT_EQ(udp.handle->receive(buffer, length, info), CaptureHandle::Received::Closed);
    stopper.join();
    tcpReceiver.join();
}

TEST(DivertCaptureEngineTest, TheTcpHandleStopsAloneAndItsVerdictsReachIt)
{
    auto log = std::make_shared<LayerLog>();
    DivertCaptureEngine engine = engineOver(log);
    const CaptureEngine::Opened udp = engine.open(Filter);
    // Not const, unlike udp, because a later open replaces it.
    CaptureEngine::Opened tcp = engine.open(TcpFilter);
    ASSERT_EQ(udp.outcome.status, CaptureEngine::Status::Ready);
    ASSERT_EQ(tcp.outcome.status, CaptureEngine::Status::Ready);
    // This is the handle's own shutdown, not the engine's, so the UDP handle must keep receiving.
    tcp.handle->shutdown();
    std::vector<unsigned char> buffer(64);
    std::size_t length = 0;
    CaptureInfo info;
    EXPECT_EQ(tcp.handle->receive(buffer, length, info), CaptureHandle::Received::Closed);
    DivertAddress queued;
    queued.packetId = 21;
    // Both ports draw from this one queue, so the packet is added only after the TCP receive has
    // returned; queued earlier, it could have gone to that handle.
    log->queued = {{"game", queued}};
    EXPECT_EQ(udp.handle->receive(buffer, length, info), CaptureHandle::Received::Packet) << "the UDP one goes on";
    tcp.handle->close();
    tcp = engine.open(TcpFilter);
    ASSERT_EQ(tcp.outcome.status, CaptureEngine::Status::Ready) << "the redirect can be armed again";
    // The id is set by hand, with no packet received: the port merely records it, which is enough
    // to show that the reopened handle delivers verdicts.
    info.packetId = 31;
    EXPECT_TRUE(tcp.handle->consume(info));
    EXPECT_EQ(log->consumed, (std::vector<std::uint32_t>{31}));
}

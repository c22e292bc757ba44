#pragma once

#include "common/Clock.h"
#include "common/RealTimePolicy.h"
#include "common/RunFlag.h"
#include "report/HelperOutput.h"
#include "report/RunFiles.h"
#include "tunnel/RelayCounters.h"
#include "tunnel/RelayPath.h"
#include "tunnel/RelayReceiveBatch.h"
#include "tunnel/RelaySendBatch.h"
#include "tunnel/RelayTunnel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace sluicer {

// The encrypted UDP tunnel to the exit relay and up to seven entry relays.
//
// Sending (any capture thread, tunnelSend): a game payload is sealed once for
// the exit relay and sent to it directly, then wrapped and sealed again for
// every live entry relay, all copies carrying the same exit sequence number.
// The capture thread queues into a batch of its own (makeSendBatch) and sends
// what one capture read produced with one sendmmsg per path; other senders
// share one batch, under a lock, that is flushed at once.
//
// Receiving (the relay receive thread): every datagram waiting on a ready
// socket is read (recvmmsg, into buffers the thread made at start) and taken
// in arrival order: size and magic, session by id, replay window, open, and
// only then the window moves and the packet takes effect. Entry relays hand
// back complete exit packets, which take the same road.
//
// Timers (the relay timer thread, every 200 ms; see EncryptedRelayTunnelTimers.cpp):
// expiry, hello retry, keepalives and time pings.
//
// The path list is fixed by openPaths before any thread runs. A hostile relay
// moves only the rejected and repeat counters.
class EncryptedRelayTunnel : public RelayTunnel {
public:
    // Reads up to `count` waiting datagrams from a relay socket without
    // blocking: how many, or -1 with errno set.
    using Receive = std::function<int(int fd, mmsghdr* messages, unsigned count)>;
    static int receiveDatagrams(int fd, mmsghdr* messages, unsigned count);

    struct Options {
        // Tests drive timerPass() themselves, on a hand-moved clock.
        bool runTimerThread = true;
        std::chrono::milliseconds timerInterval{200};
        std::chrono::milliseconds receiveWait{250};
        // Tests put a failing socket in place of recvmmsg(2) here.
        Receive receive = receiveDatagrams;
        // The receive thread's real-time scheduling; none without it.
        RealTimePolicy* realTimePolicy = nullptr;
    };

    static constexpr int AllPaths = -1;
    static constexpr std::uint64_t KeepaliveIntervalMs = 2000;
    // A capture read's worth of datagrams per path.
    static constexpr std::size_t CaptureBatchDepth = 32;
    // Datagrams per read of a relay socket, and reads of one socket in a row
    // before the others and the stop flag get their turn.
    static constexpr std::size_t ReceiveBatchDepth = 32;
    static constexpr int DrainReads = 8;

    EncryptedRelayTunnel(RunFlag& runFlag, RunFiles& runFiles, HelperOutput& output, const Clock& clock,
        Options options);
    EncryptedRelayTunnel(RunFlag& runFlag, RunFiles& runFiles, HelperOutput& output, const Clock& clock);
    ~EncryptedRelayTunnel() override;

    void setDataSink(DataSink sink) override { m_sink = std::move(sink); }
    void sendGameDatagram(std::uint32_t destination, std::uint16_t port, const unsigned char* payload,
        std::size_t length) override
    {
        tunnelSend(destination, port, payload, length, AllPaths);
    }
    std::unique_ptr<RelaySendBatch> makeSendBatch() override;
    void queueGameDatagram(RelaySendBatch& batch, std::uint32_t destination, std::uint16_t port,
        const unsigned char* payload, std::size_t length) override
    {
        queueSend(batch, destination, port, payload, length, AllPaths);
    }

    bool openPaths(RelayPlan plan) override;
    void startThreads() override;
    void greetAll() override;
    bool exitPathEstablished() override;
    void renew(const SessionRenewal& renewal) override;
    void stopThreads() override;
    void close() override;
    void addStatistics(StatFields& fields) const override;

    // One game payload (or, without one, a keepalive) to the relays, sent at
    // once. The selector: AllPaths, 0 for the exit relay alone, k for entry
    // path k alone.
    void tunnelSend(std::uint32_t destination, std::uint16_t port, const unsigned char* payload, std::size_t length,
        int selector);
    // The same into `batch`, which flushes first when it is full.
    void queueSend(RelaySendBatch& batch, std::uint32_t destination, std::uint16_t port, const unsigned char* payload,
        std::size_t length, int selector);
    void sendHello(std::size_t index);

    // One pass of the relay timer at the clock's current tick.
    void timerPass();

    const RelayCounters& counters() const { return m_counters; }
    std::size_t pathCount() const { return m_paths.size(); }
    const RelayPath& path(std::size_t index) const { return *m_paths[index]; }

private:
    void receiveLoop();
    void timerLoop();
    void drain(std::size_t index, RelayReceiveBatch& batch, int& failures);
    bool parseFromRelay(const unsigned char* packet, std::size_t length, RelayWire::Header& header);
    void handleExitPacket(std::size_t arrival, unsigned char* packet, std::size_t length);
    void handleEntryPacket(std::size_t index, unsigned char* packet, std::size_t length);
    void deliver(const unsigned char* plaintext, std::size_t length, std::size_t arrival);
    void onTimeEcho(const unsigned char* plaintext, std::size_t length);
    void onRefusal(std::size_t index);
    bool install(RelayPath& path, const SessionMaterial& session, std::int64_t lifetimeMs);
    void sendPacket(const RelayPath& path, const unsigned char* packet, std::size_t length);
    std::unique_ptr<RelaySendBatch> makeBatch(std::size_t depth) const;
    void keepalivePass();
    void fatalStop(std::string_view word);
    bool waitForStop(std::chrono::milliseconds timeout);

    RunFlag& m_runFlag;
    RunFiles& m_runFiles;
    HelperOutput& m_output;
    const Clock& m_clock;
    Options m_options;
    DataSink m_sink;

    std::vector<std::unique_ptr<RelayPath>> m_paths; // fixed once the threads run
    std::uint32_t m_exitAddress = 0;                 // network order
    std::uint16_t m_exitPort = 0;
    RelayCounters m_counters;
    std::optional<std::uint64_t> m_lastKeepaliveTick; // timer thread only
    std::mutex m_sharedSendLock;
    std::unique_ptr<RelaySendBatch> m_sharedSend; // for senders without a batch; made by openPaths

    std::thread m_receiveThread;
    std::thread m_timerThread;
};

} // namespace sluicer

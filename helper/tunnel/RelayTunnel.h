#pragma once

#include "pipe/RelayPlan.h"
#include "pipe/RenewMessage.h"
#include "report/StatLine.h"
#include "tunnel/RelaySendBatch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace sluicer {

// The relay side of sluicer as the start-up drives it, in this order:
// openPaths (one connected UDP socket per path, voice-class marking),
// startThreads (receive and timer), greetAll (a hello on every path), then
// exitPathEstablished is polled until the exit relay acknowledged. renew()
// comes from the pipe watcher at any time after startThreads; stopThreads()
// joins what startThreads started, and close() says goodbye and wipes keys.
class RelayTunnel {
public:
    // Where an answer of the game server goes: its IPv4 (network order) and
    // port (host order), the payload, and the path it arrived on first.
    using DataSink = std::function<void(std::uint32_t sourceAddress, std::uint16_t sourcePort,
        const unsigned char* payload, std::size_t length, std::size_t arrival)>;

    virtual ~RelayTunnel() = default;

    // Before startThreads; the sink runs on the relay receive thread.
    virtual void setDataSink(DataSink) { }
    // One game datagram to its server (IPv4 in network order, port in host
    // order) on every path. Any capture thread, after READY.
    virtual void sendGameDatagram(std::uint32_t, std::uint16_t, const unsigned char*, std::size_t) { }
    // A batch for one capture thread, which queues its datagrams there and
    // flushes it before it waits for more; nullptr when this tunnel sends
    // every datagram at once. After openPaths.
    virtual std::unique_ptr<RelaySendBatch> makeSendBatch() { return nullptr; }
    // sendGameDatagram into `batch`: the datagram leaves at its flush at the latest.
    virtual void queueGameDatagram(RelaySendBatch&, std::uint32_t address, std::uint16_t port,
        const unsigned char* payload, std::size_t length)
    {
        sendGameDatagram(address, port, payload, length);
    }

    // false when a path's socket could not be made or connected.
    virtual bool openPaths(RelayPlan plan) = 0;
    virtual void startThreads() = 0;
    virtual void greetAll() = 0;
    virtual bool exitPathEstablished() = 0;
    // Installs the renewed session on every path of that server and greets it again.
    virtual void renew(const SessionRenewal& renewal) = 0;
    virtual void stopThreads() = 0;
    virtual void close() = 0;
    // The tunnel's part of the StatLine (paths, rejected, qos, rtt).
    virtual void addStatistics(StatFields&) const { }
};

} // namespace sluicer

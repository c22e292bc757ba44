#pragma once

#include "divert/DivertQueue.h"
#include "divert/PacketInjector.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// What the divert layer says about a captured packet, and what it needs to
// send one: the queue's id for the packet's verdict, its direction, whether it
// left through the loopback device, and the interface.
struct DivertAddress {
    std::uint32_t packetId = 0;
    bool outbound = false;
    bool loopback = false;
    std::uint32_t interfaceIndex = 0;
    std::uint32_t subInterfaceIndex = 0;
};

// One capture handle of the divert layer: a filter text turned into netfilter
// rules (DivertRules) feeding a queue of our own (DivertQueue).
//
// Every received packet must get exactly one of passOn (it goes on unchanged)
// or consume (it is gone). A changed or new packet is never put back through
// the verdict: send() injects it afresh, outbound through the marked raw
// socket, inbound through the TUN device, with its checksums completed.
//
//   open -> receiving -> shutdown (receive answers Closed) -> close (rules
//   removed, queue unbound)
//
// The receiving thread owns the handle; shutdown() is safe from any thread.
// Should sluicer die, the rules stay until the next start sweeps them, and
// meanwhile --queue-bypass lets the traffic through.
class DivertHandle {
public:
    static constexpr int QueueAttempts = 64;

    enum class Status {
        Ready,
        Missing, // iptables, the NFQUEUE target or nfnetlink_queue is not there
        Blocked, // we may not change rules or bind a queue
        Failed,
    };

    struct Options {
        pid_t owner = 0;         // names the chain
        unsigned handleNumber = 0;
        std::uint32_t mark = 0;  // packets carrying it are never captured
        std::uint16_t firstQueue = 0;
    };

    struct Opened {
        std::unique_ptr<DivertHandle> handle;
        Status status = Status::Failed;
        int error = 0;
        std::string what;
    };

    static Opened open(std::string_view filter, const Options& options, std::shared_ptr<const PacketInjector> injector);
    ~DivertHandle();
    DivertHandle(const DivertHandle&) = delete;
    DivertHandle& operator=(const DivertHandle&) = delete;

    const std::string& chain() const { return m_chain; }
    std::uint16_t queueNumber() const { return m_queue->number(); }

    DivertQueue::Received receive(std::span<unsigned char> buffer, std::size_t& length, DivertAddress& address,
        int stopFd = -1);
    // See DivertQueue::hasReadyPacket.
    bool hasReadyPacket() const { return m_queue && m_queue->hasReadyPacket(); }
    bool passOn(const DivertAddress& address);
    bool consume(const DivertAddress& address);
    // 0 or the errno; `packet` gets its checksums completed in place.
    int send(std::span<unsigned char> packet, const DivertAddress& address) const;
    void shutdown();
    void close();

private:
    DivertHandle() = default;

    std::unique_ptr<DivertQueue> m_queue;
    std::shared_ptr<const PacketInjector> m_injector;
    std::string m_chain;
    unsigned m_loopbackIndex = 0;
    bool m_rulesLoaded = false;
};

} // namespace platform

#pragma once

#include "capture/CaptureEngine.h"
#include "divert/DivertHandle.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <sys/types.h>

namespace sluicer {

// The divert layer as the divert capture engine uses it: the system's
// (SystemDivertLayer, on platform::DivertHandle) or a scripted one in tests.
//
// A Port is one open capture handle. Its receiving thread owns it; receive()
// returns Closed as soon as `stopFd` becomes readable. close() removes the
// handle's rules; after it the port receives nothing.
class DivertLayer {
public:
    class Port {
    public:
        virtual ~Port() = default;
        virtual platform::DivertQueue::Received receive(std::span<unsigned char> buffer, std::size_t& length,
            platform::DivertAddress& address, int stopFd) = 0;
        // The next receive() returns a packet without waiting.
        virtual bool hasReadyPacket() const { return false; }
        virtual bool passOn(const platform::DivertAddress& address) = 0;
        virtual bool consume(const platform::DivertAddress& address) = 0;
        virtual int send(std::span<unsigned char> packet, const platform::DivertAddress& address) = 0;
        virtual void close() = 0;
    };

    struct Opened {
        std::unique_ptr<Port> port;
        CaptureEngine::Outcome outcome;
    };

    virtual ~DivertLayer() = default;

    virtual CaptureEngine::Outcome checkPrerequisites() = 0;
    // Removes the capture rules of every owner `isStale` names; how many
    // handles went, or -1 when the rules could not be read.
    virtual int sweep(const std::function<bool(pid_t)>& isStale) = 0;
    // Handle numbers tell one process's handles apart in the rules.
    virtual Opened open(std::string_view filter, unsigned handleNumber) = 0;
};

} // namespace sluicer

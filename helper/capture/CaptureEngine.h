#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sluicer {

// The two capture engines by their command-line names: "ndis" is the frame
// layer (tc redirect into a TAP), "windivert" the divert layer (NFQUEUE).
enum class EngineKind { Frame, Divert };

// Where a packet was captured, kept with every flow so that answers go back
// the same way. Each engine fills its own fields and leaves the others zero.
struct CaptureOrigin {
    std::uint32_t interfaceIndex = 0;
    std::uint32_t subInterfaceIndex = 0;
    std::uint64_t adapterHandle = 0;
    std::array<std::uint8_t, 6> localMac{};
    std::array<std::uint8_t, 6> peerMac{};
    std::uint32_t vlanTag = 0;
};
static_assert(sizeof(CaptureOrigin) == 32, "the origin is saved by value in every flow");

// The engine's two capture handles: the game's UDP, read by the main thread,
// and the TCP redirect's, read by its own thread.
enum class CaptureHandle : std::uint8_t { Udp, Tcp };

// What the engine hands on with a captured packet. `packetId` is the engine's
// own record of it: the packet waits in the engine until it is passed on or
// consumed, exactly once.
struct CaptureInfo {
    bool outbound = false;
    bool loopback = false;
    std::uint32_t interfaceIndex = 0;
    std::uint32_t subInterfaceIndex = 0;
    std::uint32_t packetId = 0;
    CaptureHandle handle = CaptureHandle::Udp; // the handle it came from, and its verdict goes to
    CaptureOrigin origin;
};

// One capture engine. The start-up first asks whether the layer's
// prerequisites exist, then (once the exit relay answered) opens the UDP
// capture; the main thread receives from it until shutdown() is called, which
// is safe from any thread and makes a blocked receive() return Closed.
class CaptureEngine {
public:
    enum class Status {
        Ready,   // present / opened
        Missing, // the layer or one of its tools is not there: exit 5
        Blocked, // the system refused us access to it: exit 6
        Failed,  // anything else: exit 3
    };

    struct Outcome {
        Status status = Status::Ready;
        std::string what; // the missing or failing piece, for the error line
        int error = 0;    // errno
    };

    enum class Received { Packet, Closed, Error };

    virtual ~CaptureEngine() = default;

    virtual EngineKind kind() const = 0;
    // The layer's version as it reports it, for the engine line.
    virtual unsigned long version() const = 0;
    virtual Outcome checkPrerequisites() = 0;
    virtual Outcome openUdpCapture(const std::string& filter) = 0;
    // One packet into `buffer`; its length in `length`.
    virtual Received receive(std::span<unsigned char> buffer, std::size_t& length, CaptureInfo& info) = 0;
    // Verdicts on a received packet: it goes on unchanged, or it is gone. A
    // packet that got neither holds up the capture, so every path gives one.
    virtual bool passOn(const CaptureInfo&) { return false; }
    virtual bool consume(const CaptureInfo&) { return false; }
    // Sends a new or rewritten packet in the direction `info` names (inbound:
    // to the local stack through the origin's way in), its checksums
    // completed in place. 0 or the errno.
    virtual int inject(std::span<unsigned char>, const CaptureInfo&) { return ENOSYS; }
    // Tells the system that the game's flow to a server (addresses and ports
    // in network order) expects answers, before the first one is injected.
    virtual void expectAnswers(std::uint32_t, std::uint16_t, std::uint32_t, std::uint16_t) { }
    // The same for a TCP connection whose SYN the redirect took.
    virtual void expectTcpAnswers(std::uint32_t, std::uint16_t, std::uint32_t, std::uint16_t) { }
    // The TCP handle, for the TCP redirect; an engine without one refuses it.
    // Its packets carry CaptureHandle::Tcp, so the verdicts above reach it.
    virtual Outcome openTcpCapture(const std::string&) { return {Status::Failed, "tcp", ENOSYS}; }
    virtual Received receiveTcp(std::span<unsigned char>, std::size_t& length, CaptureInfo&)
    {
        length = 0;
        return Received::Closed;
    }
    // Ends a blocked receiveTcp (safe from any thread); the UDP side goes on.
    virtual void shutdownTcp() { }
    virtual void closeTcp() { }
    // Receiving on either handle also ends once `fd` is readable: the
    // process's stop event, which the signal handlers write and which cannot
    // call into the engine themselves.
    virtual void stopWhenReadable(int) { }
    // Shuts both handles down, so every receiving thread ends.
    virtual void shutdown() = 0;
    virtual void close() = 0;
};

// "ndis" or "windivert", as the StatLine names the engine.
constexpr std::string_view engineName(EngineKind kind)
{
    return kind == EngineKind::Frame ? "ndis" : "windivert";
}

} // namespace sluicer

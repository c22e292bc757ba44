#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sluicer {

// The two capture engines by their command-line names: "ndis" is the frame
// layer (tc redirect into a TAP), "windivert" the divert layer (NFQUEUE).
enum class EngineKind { Frame, Divert };

// Where a captured packet came from, so that answers go back the same way.
struct CaptureInfo {
    bool outbound = false;
    std::uint32_t interfaceIndex = 0;
    std::uint32_t subInterfaceIndex = 0;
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
    virtual void shutdown() = 0;
    virtual void close() = 0;
};

// "ndis" or "windivert", as the StatLine names the engine.
constexpr std::string_view engineName(EngineKind kind)
{
    return kind == EngineKind::Frame ? "ndis" : "windivert";
}

} // namespace sluicer

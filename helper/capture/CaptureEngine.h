#pragma once

#include "capture/CaptureHandle.h"
#include "capture/CaptureInfo.h"
#include "capture/PortRange.h"
#include "common/RealTimePolicy.h"
#include "report/HelperOutput.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sluicer {

// The two capture engines by their command-line names: "ndis" is the frame
// layer (tc redirect into a TAP), "windivert" the divert layer (NFQUEUE).
enum class EngineKind { Frame, Divert };

// One capture engine. The start-up asks what it offers, whether its layer is
// there, and then (once the exit relay answered) opens the game's UDP capture;
// the TCP redirect opens the TCP one. Each open gives a handle of its own.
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

    struct Opened {
        std::unique_ptr<CaptureHandle> handle; // there exactly when the outcome is Ready
        Outcome outcome;
    };

    // How the engine's layer is found and how its captures start, which is how
    // the run reports them.
    enum class LayerForm {
        // Pieces of the system (tools, kernel modules, devices) checked one by
        // one, and handles opened on filter texts: a missing piece is named
        // with its errno, the filter is shown before it opens, and a refused
        // open has a reason of its own.
        Pieces,
        // One layer that answers as a whole, with its version, and starts as a
        // whole: it is named once found, it is missing as a whole, and a
        // capture that does not open is the engine failing to start.
        Whole,
    };

    // How the game's redirected TCP gets to the application's proxy.
    enum class TcpRedirection {
        // Rewritten onto loopback on the engine's own TCP handle, which the
        // redirect opens after READY.
        OwnHandle,
        // Delivered by the engine to the forwarder listening on its injection
        // device. The engine's filters name the forwarder's port, so the
        // forwarder comes before the capture starts.
        Forwarder,
    };

    // What the run reads instead of asking which engine it has.
    struct Capabilities {
        EngineKind kind = EngineKind::Divert; // its name in the lines, never a reason to act otherwise
        LayerForm layer = LayerForm::Pieces;
        TcpRedirection tcpRedirection = TcpRedirection::OwnHandle;
    };

    // A packet of the engine's own reader, on that thread, with the capture
    // that takes its verdict.
    using PacketHandler = std::function<void(CaptureHandle& capture, unsigned char* packet, std::size_t length,
        const CaptureInfo& info)>;

    // What a layer started as a whole captures, and where its reader hands
    // each packet. Empty UDP ranges leave UDP alone, empty TCP ranges TCP.
    struct WholeCapture {
        std::vector<std::uint32_t> relayAddresses; // never captured; network order
        std::vector<PortRange> udpRanges;
        std::vector<PortRange> tcpRanges;
        std::uint16_t forwarderPort = 0; // its answers are captured too; 0: none
        PacketHandler udp;
        PacketHandler tcp;
        // The reader could not go on: the run is to stop.
        std::function<void()> requestStop;
        HelperOutput* output = nullptr;
        // The reader thread's real-time scheduling; none without it.
        RealTimePolicy* realTimePolicy = nullptr;
    };

    virtual ~CaptureEngine() = default;

    virtual Capabilities capabilities() const = 0;
    // The layer's version as it reports it, for the engine line.
    virtual unsigned long version() const = 0;
    virtual Outcome checkPrerequisites() = 0;
    virtual Opened open(const std::string& filter) = 0;
    // A layer started as a whole: starts capturing and hands packets on until
    // the capture it gives closes. Its receive() only waits for the stop.
    virtual Opened start(WholeCapture) { return {nullptr, {Status::Failed, "start", ENOSYS}}; }
    // Where the engine hands packets to the local stack, for a listener that
    // must hear them only (the forwarder); empty when it has no device.
    virtual std::string injectionDevice() const { return {}; }
    // Every handle's receive, opened before or after, also ends once `fd` is
    // readable: the process's stop event, which the signal handlers write and
    // which cannot call into the engine themselves.
    virtual void stopWhenReadable(int fd) = 0;
    // Ends every handle's receive, so that every receiving thread ends. Safe
    // from any thread.
    virtual void shutdown() = 0;
};

// "ndis" or "windivert", as the StatLine and the engine line name the engine.
constexpr std::string_view engineName(EngineKind kind)
{
    return kind == EngineKind::Frame ? "ndis" : "windivert";
}

// The layer beneath the engine, where a line names it as a whole.
constexpr std::string_view layerName(EngineKind kind)
{
    return kind == EngineKind::Frame ? "Windows Packet Filter" : "WinDivert";
}

} // namespace sluicer

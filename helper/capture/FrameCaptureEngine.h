#pragma once

#include "capture/CaptureEngine.h"
#include "capture/FrameLayer.h"
#include "capture/StopSignal.h"
#include "common/RealTimeBudget.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace sluicer {

class FrameCaptureHandle;

// The capture engine on the frame layer ("ndis"). It starts as a whole: the
// adapters hold back the outgoing frames its table redirects (the game's UDP
// and TCP to the port ranges, and the forwarder's answers), and one reader
// thread of its own reads them all and hands their IPv4 packets to the UDP
// and TCP handlers, with the capture that takes their verdicts:
//
//   passOn   the packet goes on as it was captured (ndisSendFrame)
//   consume  it is gone
//   inject   a new or rewritten packet, checksums completed, to the adapter
//            (outbound) or up to the stack (inbound)
//
// Frames that are not IPv4, and IPv4 nobody takes, go on unchanged. Packets
// larger than a frame are sent as IPv4 fragments.
//
//   checkPrerequisites (the layer opens) -> start -> reading -> the stop
//   (shutdown, from anywhere) -> close (ndisStop: adapters back to normal,
//   table reset)
//
// Verdicts come from the reader thread only; injections from any thread.
class FrameCaptureEngine : public CaptureEngine {
public:
    static constexpr unsigned long FrameLayerVersion = 1;
    static constexpr Capabilities Offered{EngineKind::Frame, LayerForm::Whole, TcpRedirection::Forwarder};
    static constexpr std::size_t EthernetHeaderSize = 14;
    static constexpr std::size_t SmallestIpv4Frame = 34;
    static constexpr std::uint16_t Ipv4EtherType = 0x0800;

    using NameOf = std::function<std::string(pid_t)>;

    // Stale state is that of an owner DivertCaptureEngine::isStaleOwner names.
    FrameCaptureEngine(std::unique_ptr<FrameLayer> layer, pid_t self, NameOf nameOf);
    ~FrameCaptureEngine() override;
    FrameCaptureEngine(const FrameCaptureEngine&) = delete;
    FrameCaptureEngine& operator=(const FrameCaptureEngine&) = delete;

    static std::unique_ptr<FrameCaptureEngine> forThisProcess();

    Capabilities capabilities() const override { return Offered; }
    unsigned long version() const override { return FrameLayerVersion; }
    Outcome checkPrerequisites() override;
    // The frame layer has no filter texts: every open fails.
    Opened open(const std::string& filter) override;
    Opened start(WholeCapture capture) override;
    std::string injectionDevice() const override;
    void stopWhenReadable(int fd) override;
    void shutdown() override;

    // The filter table of `capture`, in the order the layer matches it.
    static std::vector<FrameLayer::FilterRow> filterTable(const WholeCapture& capture);

    // The packet in a frame toward `origin`'s adapter (outbound) or the stack
    // behind it, its checksums already right; cut into fragments when it does
    // not fit a frame. 0, or ENODEV without an adapter, EMSGSIZE when it
    // cannot be cut, or the layer's errno.
    int ndisSendFrame(std::span<const unsigned char> packet, const CaptureOrigin& origin, bool outbound);
    // Undoes the start; at the close of the capture, and after a failed start.
    void ndisStop();

private:
    friend class FrameCaptureHandle;

    struct Watched {
        std::uint64_t adapter = 0;
        int event = -1;
    };

    // Where the packet of the frame being dispatched came from; reader only.
    struct Current {
        std::uint64_t adapter = 0;
        const unsigned char* packet = nullptr;
        std::size_t length = 0;
        bool fromInjectionDevice = false;
    };

    bool ndisStart();
    bool ndisLoadFilterTable();
    void watchAdapter(const FrameLayer::Adapter& adapter);
    void ndisReaderLoop();
    bool drain(Watched& watched, std::vector<FrameLayer::Frame>& frames, RealTimeBudget& budget);
    void giveUp(Watched& watched);
    void ndisDispatch(std::uint64_t adapter, FrameLayer::Frame& frame);
    void dispatchFromInjectionDevice(FrameLayer::Frame& frame);
    int sendFrame(const FrameLayer::Frame& frame, std::uint64_t adapter, bool outbound);
    void passOnCurrent(const CaptureInfo& info);

    std::unique_ptr<FrameLayer> m_layer;
    pid_t m_self;
    NameOf m_nameOf;
    StopSignal m_stop;
    WholeCapture m_capture;
    std::vector<Watched> m_watched; // the filtered adapters, then the injection device
    std::size_t m_filtered = 0;
    FrameCaptureHandle* m_handle = nullptr; // the capture start() gave, while it is open
    std::thread m_reader;
    Current m_current;
    bool m_started = false;
};

} // namespace sluicer

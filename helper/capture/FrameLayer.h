#pragma once

#include "capture/CaptureEngine.h"
#include "capture/PortRange.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sluicer {

// The frame layer as the frame capture engine uses it: the system's
// (SystemFrameLayer, tc redirect into TAPs and AF_PACKET) or a scripted one in
// tests. It holds back the outgoing frames that its filter table redirects,
// per adapter, until the engine reads them, and sends frames to an adapter or
// up to the local stack.
//
//   open -> adapters, table, events, mode 1 -> reading ... -> mode 0, events
//   closed, flushed, table reset
//
// Adapters are named by a handle of the layer's. The injection device (where
// frames enter the stack, and where the forwarder listens) has the handle
// InjectionDevice: its event and its reads give what leaves the stack there.
// Every operation answers 0 or an errno. Sends may come from several threads
// at once; everything else from the engine's start, stop and reader.
class FrameLayer {
public:
    static constexpr std::size_t MaxAdapters = 32;
    static constexpr std::size_t BatchFrames = 64;
    static constexpr std::size_t MaxFrameBytes = 1514;
    static constexpr std::uint32_t EthernetMedium = 0;
    static constexpr std::uint64_t InjectionDevice = ~std::uint64_t{0};

    // Frame direction flags.
    static constexpr std::uint32_t Outgoing = 1;
    static constexpr std::uint32_t Incoming = 2;

    enum class Mode : unsigned { Normal = 0, HoldBackOutgoing = 1 };

    struct Adapter {
        std::uint64_t handle = 0;
        std::uint32_t medium = EthernetMedium;
        std::array<std::uint8_t, 6> mac{};
    };

    // One Ethernet frame without an inline 802.1Q header: its tag, when it
    // had one, is in vlanTag (0 for none).
    struct Frame {
        std::uint32_t flags = 0;
        std::uint32_t length = 0;
        std::uint32_t vlanTag = 0;
        std::array<unsigned char, MaxFrameBytes> bytes{};
    };

    enum class Action { Pass, Redirect };

    // One row of the static filter table; the first row that matches a frame
    // decides. A field left at its default matches everything.
    struct FilterRow {
        std::uint64_t adapter = 0;       // 0: every adapter
        std::uint32_t direction = Outgoing; // Outgoing, or Outgoing | Incoming
        Action action = Action::Pass;
        std::uint32_t destination = 0;   // IPv4, network order, a /32; 0: any
        std::uint8_t protocol = 0;       // 0: any
        std::optional<PortRange> sourcePorts;
        std::optional<PortRange> destinationPorts;

        bool operator==(const FilterRow&) const = default;
    };

    virtual ~FrameLayer() = default;

    // The layer as a whole: present, its stale state (of owners `isStale`
    // names) swept, its injection device made.
    virtual CaptureEngine::Outcome open(const std::function<bool(pid_t)>& isStale) = 0;
    virtual std::string injectionDeviceName() const = 0;

    // At most MaxAdapters, the layer's own devices never among them.
    virtual int adapters(std::vector<Adapter>& list) = 0;
    virtual int loadFilterTable(std::span<const FilterRow> rows) = 0;
    virtual void resetFilterTable() = 0;
    // A descriptor that polls readable while the adapter holds frames back
    // for us (or, for InjectionDevice, while frames left the stack there);
    // -1 with `error` set when there is none.
    virtual int openPacketEvent(std::uint64_t adapter, int& error) = 0;
    virtual void closePacketEvent(std::uint64_t adapter) = 0;
    virtual int setAdapterMode(std::uint64_t adapter, Mode mode) = 0;
    // Up to frames.size() frames, `filled` of them read; 0 with none is no
    // error. Each frame read is written whole (flags, length, tag and its
    // bytes): the reader reuses the batch without clearing it, which at a
    // game's pace would touch a cache line of all 64 frames to read one.
    virtual int readPackets(std::uint64_t adapter, std::span<Frame> frames, std::size_t& filled) = 0;
    virtual int sendToAdapter(std::uint64_t adapter, const Frame& frame) = 0;
    virtual int sendToStack(std::uint64_t adapter, const Frame& frame) = 0;
    // Drops the frames held back for the adapter.
    virtual void flush(std::uint64_t adapter) = 0;
};

} // namespace sluicer

#pragma once

#include "capture/FrameLayer.h"
#include "frame/FrameDeadman.h"
#include "frame/FrameRules.h"
#include "frame/FrameSender.h"
#include "frame/FrameTap.h"
#include "frame/TcMessages.h"

#include "base/UniqueFd.h"

#include <map>
#include <memory>

namespace sluicer {

// The frame layer of this system:
// - an adapter is a device that is up with an IPv4 address (its handle the
//   interface index); the layer's own devices (named DevicePrefix...) never
//   are;
// - its packet event is a capture TAP of its own, and mode 1 compiles the
//   table onto its clsact egress hook as u32 filters, one priority each,
//   from FirstPriority on: pass rows end classification, redirect rows send
//   the frame to the capture TAP, the action naming this process as owner;
//   the clsact qdisc is added only when absent, and removed only when added;
// - frames go out through AF_PACKET past the queueing discipline, and up to
//   the stack through one injection TAP (a /32 link-local address of its
//   own), addressed to its MAC; 802.1Q headers move between frame and tag.
// A deadman child, armed before the first filter, removes what this run
// added if the process dies without its stop; what a run whose deadman died
// too left behind is swept at the next start of sluicer, whatever its engine
// (sweepLeftovers), and again when this layer opens.
//
// Start and stop (the engine's main thread) and the reader thread never run
// the adapter operations at once; sends may come from any thread.
class SystemFrameLayer : public FrameLayer {
public:
    static constexpr const char* DevicePrefix = "slf";
    static constexpr const char* InjectionAddress = "169.254.81.2";
    static constexpr std::uint16_t FirstPriority = 0xC000;

    explicit SystemFrameLayer(pid_t owner);

    // On each adapter, the filters in our priorities go when one of them
    // names an owner `isStale` says is gone; another program's filters are
    // never touched. The clsact qdisc they hung on goes too once it holds no
    // filter on either hook. Filters removed; -1 when the adapters or the
    // netlink socket could not be had.
    static int sweepLeftovers(const std::function<bool(pid_t)>& isStale);
    ~SystemFrameLayer() override;
    SystemFrameLayer(const SystemFrameLayer&) = delete;
    SystemFrameLayer& operator=(const SystemFrameLayer&) = delete;

    CaptureEngine::Outcome open(const std::function<bool(pid_t)>& isStale) override;
    std::string injectionDeviceName() const override;
    int adapters(std::vector<Adapter>& list) override;
    int loadFilterTable(std::span<const FilterRow> rows) override;
    void resetFilterTable() override;
    int openPacketEvent(std::uint64_t adapter, int& error) override;
    void closePacketEvent(std::uint64_t adapter) override;
    int setAdapterMode(std::uint64_t adapter, Mode mode) override;
    int readPackets(std::uint64_t adapter, std::span<Frame> frames, std::size_t& filled) override;
    int sendToAdapter(std::uint64_t adapter, const Frame& frame) override;
    int sendToStack(std::uint64_t adapter, const Frame& frame) override;
    void flush(std::uint64_t adapter) override;

private:
    struct Filtered {
        std::unique_ptr<platform::FrameTap> capture;
        bool addedQdisc = false;
        std::size_t filters = 0; // added, from FirstPriority on
    };

    const platform::FrameTap* tapOf(std::uint64_t adapter) const;
    int addFilters(unsigned index, Filtered& filtered);
    void removeFilters(unsigned index, Filtered& filtered);
    int tell(const platform::TcMessages::Message& undo);

    pid_t m_owner;
    platform::TcMessages::Owner m_ownerMark;
    platform::UniqueFd m_netlink;
    platform::FrameSender m_sender;
    std::unique_ptr<platform::FrameTap> m_injection;
    platform::FrameDeadman m_deadman;
    std::vector<platform::U32Filter> m_filters;
    std::map<std::uint64_t, Filtered> m_adapters;
};

} // namespace sluicer

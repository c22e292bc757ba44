#pragma once

#include "capture/CaptureHandle.h"
#include "common/Clock.h"
#include "flows/BypassCache.h"
#include "flows/FlowTable.h"
#include "packet/IpPacket.h"
#include "report/HelperOutput.h"
#include "report/StatLine.h"
#include "tunnel/RelayTunnel.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace sluicer {

// The game's outbound UDP into the tunnel, and the server's answers back.
//
// Outbound (the capture thread, handleOutboundUdp), in order:
//   1. parse; anything but a whole IPv4/UDP packet to a remote address goes on
//   2. a known flow is tunnelled at once (step 5), its server's answers
//      now coming to it
//   3. a fresh bypass entry lets the packet go on without an owner lookup
//   4. the port owner decides; a stranger's flow is remembered and goes on
//   5. tunnelled: sent on every path, the captured packet consumed
// A full flow table lets new flows go on, unremembered, until one expires.
//
// Inbound (the relay receive thread, handleRelayData): the flow that last sent
// to the answering server gets the payload rebuilt as the server's datagram
// and injected toward the game. Unknown servers are dropped.
//
// Housekeeping (the stats thread): expireFlows and addStatistics.
//
// The flow table and the bypass cache each have a lock, never held together
// nor while the tunnel, a capture, the port owners or a tracker are used. No
// known flow's packet allocates: flows and bypass entries are made once, the
// answer buffer at construction.
class UdpFlows {
public:
    // Flows made in the first seconds after READY were already running before
    // the tunnel: their first answer says nothing about the tunnel's delay.
    static constexpr std::int64_t NewFlowAfterReadyMicros = 3'000'000;
    static constexpr std::size_t LargestInjected = 65575;

    // Whether a new flow from this local port (host order) is the game's.
    using BelongsToGame = std::function<bool(std::uint16_t localPort)>;

    // Idleness is measured on the steady clock: setting the system's time
    // neither expires every flow at once nor keeps stale ones.
    UdpFlows(RelayTunnel& tunnel, BelongsToGame belongsToGame, HelperOutput& output, const Clock& clock);

    // A packet of `capture`, which gets its verdict there. A flow's answers go
    // back through the capture that made it, so that capture stays open until
    // the relay receive thread has ended. With `batch` (the capture thread's
    // own, see RelayTunnel::makeSendBatch) a tunnelled datagram leaves when
    // the caller flushes it; without, at once.
    void handleOutboundUdp(CaptureHandle& capture, const unsigned char* packet, std::size_t length,
        const CaptureInfo& info, RelaySendBatch* batch = nullptr);
    // An answer of the server at `sourceAddress` (network order):`sourcePort`
    // (host order). The relay receive thread only: it owns the answer buffer.
    void handleRelayData(std::uint32_t sourceAddress, std::uint16_t sourcePort, const unsigned char* payload,
        std::size_t length);
    void expireFlows();
    void addStatistics(StatFields& fields) const;
    // At the orderly stop, once the relay threads have ended.
    void clear();

    // Steady microseconds of READY; flows made before it is set set it.
    void setReadyTime(std::int64_t micros) { m_readyMicros.store(micros); }

    std::uint64_t tunnelledPackets() const { return m_packets.load(); }
    std::uint64_t tunnelledBytes() const { return m_bytes.load(); }
    std::size_t flowCount() const { return m_table.snapshot().size(); }

private:
    bool isGameFlow(const FlowKey& key, std::uint16_t localPort, std::int64_t now);
    std::shared_ptr<UdpFlow> getOrCreateFlow(CaptureHandle& capture, const FlowKey& key, const IpPacket& parsed,
        const CaptureOrigin& origin);
    void tunnel(UdpFlow& flow, const IpPacket& parsed, std::int64_t now, RelaySendBatch* batch);
    void injectInboundUdp(const UdpFlow& flow, const unsigned char* payload, std::size_t length);

    RelayTunnel& m_tunnel;
    BelongsToGame m_belongsToGame;
    HelperOutput& m_output;
    const Clock& m_clock;

    FlowTable m_table;
    BypassCache m_bypass;
    std::atomic<std::uint64_t> m_packets{0};
    std::atomic<std::uint64_t> m_bytes{0};
    std::atomic<std::int64_t> m_readyMicros{0};
    std::vector<unsigned char> m_answer; // relay receive thread only
};

} // namespace sluicer

/*
 * Moves game datagrams between the capture and the relay tunnel, keeping one shared flow for each
 * address and port pair. An outbound packet gets one verdict: passed on untouched, or tunnelled
 * and consumed. An answer is matched to its flow by the remote endpoint, shown to the flow's
 * tracker, then rebuilt in m_answer and injected. Statistics work on a snapshot of the same flows,
 * using atomics for the counters and the flow's lock for the tracker.
 */
#include "flows/UdpFlows.h"

#include "packet/ByteOrder.h"
#include "packet/Ipv4Header.h"
#include "packet/Ipv4Text.h"
#include "pipe/RelayPlan.h"
#include "report/TopServer.h"

#include <arpa/inet.h>
#include <cstring>
#include <string>

namespace sluicer {

namespace {

constexpr std::size_t UdpHeadersSize = IpPacket::HeaderSize + IpPacket::UdpHeaderSize;

// addStatistics compares this text with the server name from pickTopServer, so both must keep the
// same "address:port" form.
std::string endpointText(std::uint32_t address, std::uint16_t networkPort)
{
    return ipv4Text(address) + ":" + std::to_string(ntohs(networkPort));
}

} // namespace

UdpFlows::UdpFlows(RelayTunnel& tunnel, BelongsToGame belongsToGame, HelperOutput& output, const Clock& clock)
    : m_tunnel(tunnel)
    , m_belongsToGame(std::move(belongsToGame))
    , m_output(output)
    , m_clock(clock)
    , m_answer(LargestInjected)
{
}

// --- Outbound -----------------------------------------------------------------

void UdpFlows::handleOutboundUdp(CaptureHandle& capture, const unsigned char* packet, std::size_t length,
    const CaptureInfo& info, RelaySendBatch* batch)
{
    IpPacket parsed;
    if (!parseIpPacket(packet, length, parsed) || parsed.isFragment || parsed.udp == nullptr
        || isLocalAddress(parsed.destination)) {
        capture.passOn(info);
        return;
    }
    // Raw ports stay in network order, as FlowKey and UdpFlow hold them; only the owner lookup and
    // the tunnel get host order.
    const FlowKey key = FlowKey::of(parsed.source, parsed.sourcePortRaw(), parsed.destination,
        parsed.destinationPortRaw());
    const std::int64_t now = m_clock.steadyMillis();
    // Known or new, the flow becomes the one its server's answers go to.
    std::shared_ptr<UdpFlow> flow = m_table.findKnown(key);
    // Ownership is asked only for unknown flows. A flow already in the table stays tunnelled
    // without asking again.
    if (!flow && isGameFlow(key, ntohs(parsed.sourcePortRaw()), now))
        flow = getOrCreateFlow(capture, key, parsed, info.origin);
    if (!flow) {
        capture.passOn(info);
        return;
    }
    tunnel(*flow, parsed, now, batch);
    capture.consume(info);
}

// Only refusals are remembered here; an accepted flow is remembered by the flow table instead.
// While a bypass entry counts as fresh, m_belongsToGame is not consulted.
bool UdpFlows::isGameFlow(const FlowKey& key, std::uint16_t localPort, std::int64_t now)
{
    if (m_bypass.refreshIfFresh(key, now))
        return false;
    if (m_belongsToGame(localPort))
        return true;
    m_bypass.remember(key, now);
    return false;
}

std::shared_ptr<UdpFlow> UdpFlows::getOrCreateFlow(CaptureHandle& capture, const FlowKey& key,
    const IpPacket& parsed, const CaptureOrigin& origin)
{
    const std::int64_t steadyNow = m_clock.steadyMicros();
    std::int64_t unset = 0;
    // Sets the ready time only if it is still 0. When it was already set, the exchange fails and
    // merely writes the current value into `unset`, which is not used again.
    m_readyMicros.compare_exchange_strong(unset, steadyNow);
    // With READY at 10,000,000, a flow made at 12,500,000 is not new to the tracker, while one
    // made at 13,000,000 is. This differs from created.isNew below, which says whether this call
    // made the table entry.
    const bool isNew = steadyNow - m_readyMicros.load() >= NewFlowAfterReadyMicros;
    const std::int64_t now = m_clock.steadyMillis();
    // Addresses, capture and tracker mode are set before the lambda returns, so the table receives
    // a complete flow. The capture is held as a plain pointer and must outlive its use for
    // answers.
    FlowTable::Created created = m_table.findOrCreate(key, [&] {
        auto flow = std::make_shared<UdpFlow>();
        flow->localAddress = parsed.source;
        flow->localPort = parsed.sourcePortRaw();
        flow->remoteAddress = parsed.destination;
        flow->remotePort = parsed.destinationPortRaw();
        flow->origin = origin;
        flow->capture = &capture;
        flow->lastActivityMillis.store(now);
        flow->tracker.setNewFlow(isNew);
        return flow;
    });
    // The server's answers must find the flow already known to the system's
    // connection tracking, or a stateful firewall takes them for intruders.
    if (created.isNew)
        capture.expectAnswers(parsed);
    return created.flow;
}

void UdpFlows::tunnel(UdpFlow& flow, const IpPacket& parsed, std::int64_t now, RelaySendBatch* batch)
{
    flow.lastActivityMillis.store(now);
    {
        // The payload is recorded before it is sent; otherwise a quick answer could reach the
        // tracker before there is a slot to match. The lock is released before the tunnel is
        // called.
        const std::lock_guard guard(flow.lock);
        flow.tracker.onOutbound(parsed.payload, parsed.payloadLength,
            static_cast<std::uint64_t>(m_clock.steadyMicros()));
    }
    if (batch != nullptr)
        m_tunnel.queueGameDatagram(*batch, flow.remoteAddress, ntohs(flow.remotePort), parsed.payload,
            parsed.payloadLength);
    else
        m_tunnel.sendGameDatagram(flow.remoteAddress, ntohs(flow.remotePort), parsed.payload, parsed.payloadLength);
    // Counted once handed to the tunnel, even if still queued in a batch. Bytes are payload only,
    // without IP or UDP headers.
    m_packets.fetch_add(1);
    m_bytes.fetch_add(parsed.payloadLength);
    flow.packets.fetch_add(1);
}

// --- Inbound ------------------------------------------------------------------

void UdpFlows::handleRelayData(std::uint32_t sourceAddress, std::uint16_t sourcePort, const unsigned char* payload,
    std::size_t length)
{
    // The port arrives in host order but flows store network order, hence htons. The shared
    // pointer keeps the flow alive through the injection even if it expires meanwhile.
    const std::shared_ptr<UdpFlow> flow = m_table.findByRemote(sourceAddress, htons(sourcePort));
    if (!flow)
        return;
    flow->lastActivityMillis.store(m_clock.steadyMillis());
    {
        const std::lock_guard guard(flow->lock);
        flow->tracker.onInbound(payload, length, static_cast<std::uint64_t>(m_clock.steadyMicros()));
        // Copied to an atomic so that addStatistics can read the voice mark without the flow's
        // lock. It is only ever set here, not cleared.
        if (flow->tracker.isVoice())
            flow->voice.store(true);
    }
    injectInboundUdp(*flow, payload, length);
}

// The server's datagram as the network would have brought it: no
// don't-fragment bit, TTL 64, checksums completed by the capture.
void UdpFlows::injectInboundUdp(const UdpFlow& flow, const unsigned char* payload, std::size_t length)
{
    // Checked before anything is written, because m_answer holds exactly LargestInjected bytes and
    // is not resized.
    const std::size_t total = length + UdpHeadersSize;
    if (total > LargestInjected)
        return;
    unsigned char* packet = m_answer.data();
    Ipv4Header header;
    header.totalLength = static_cast<std::uint16_t>(total);
    // The low 16 bits of the outbound packet count serve as identification, so a count of 65,537
    // gives 1.
    header.identification = static_cast<std::uint16_t>(m_packets.load());
    header.protocol = IpPacket::Udp;
    // Source and destination are swapped relative to the outbound flow: the remote server becomes
    // the sender. The ports below are copied as raw bytes because they are already in network
    // order.
    header.source = flow.remoteAddress;
    header.destination = flow.localAddress;
    header.writeTo(packet);
    unsigned char* udp = packet + IpPacket::HeaderSize;
    std::memcpy(udp, &flow.remotePort, 2);
    std::memcpy(udp + 2, &flow.localPort, 2);
    ByteOrder::store16(udp + 4, static_cast<std::uint16_t>(length + IpPacket::UdpHeaderSize));
    ByteOrder::store16(udp + 6, 0);
    if (length > 0)
        std::memcpy(udp + IpPacket::UdpHeaderSize, payload, length);
    CaptureInfo info;
    info.outbound = false;
    info.interfaceIndex = flow.origin.interfaceIndex;
    info.subInterfaceIndex = flow.origin.subInterfaceIndex;
    info.origin = flow.origin;
    // A failed injection is reported and the datagram dropped; there is no retry.
    if (const int error = flow.capture->inject({packet, total}, info); error != 0)
        m_output.packetPathWarning("WARN inject inbound falhou code=", error);
}

// --- Housekeeping -------------------------------------------------------------

void UdpFlows::expireFlows()
{
    m_table.expire(m_clock.steadyMillis());
}

void UdpFlows::addStatistics(StatFields& fields) const
{
    // The snapshot holds references, so flows that expire during the report remain valid, and each
    // flow's lock can be taken without the table's.
    const std::vector<std::shared_ptr<UdpFlow>> flows = m_table.snapshot();
    fields.packets = m_packets.load();
    fields.bytes = m_bytes.load();
    fields.flows = flows.size();
    std::vector<ServerTraffic> traffic;
    traffic.reserve(flows.size());
    for (const auto& flow : flows)
        traffic.push_back({flow->remoteAddress, ntohs(flow->remotePort), flow->packets.load(), flow->voice.load()});
    fields.server = pickTopServer(traffic);
    // Without a top server the round trip fields keep whatever values the caller gave them.
    if (fields.server == "-")
        return;
    const auto now = static_cast<std::uint64_t>(m_clock.steadyMicros());
    std::vector<GameRttOffer> offers;
    for (const auto& flow : flows) {
        // Several local ports may talk to the chosen server, so each such flow contributes an
        // offer and chooseGameRtt settles on one.
        if (endpointText(flow->remoteAddress, flow->remotePort) != fields.server)
            continue;
        const std::lock_guard guard(flow->lock);
        offers.push_back(flow->tracker.offer(now));
    }
    const GameRttOffer chosen = chooseGameRtt(offers);
    fields.gameRtt = chosen.ms;
    fields.gameRttEcho = chosen.ms >= 0 && chosen.echo;
}

void UdpFlows::clear()
{
    // Only the flows go; the packet and byte totals, the bypass entries and the ready time stay.
    m_table.clear();
}

} // namespace sluicer

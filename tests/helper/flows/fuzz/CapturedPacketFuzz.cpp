// libFuzzer target: captured packets through the IPv4 parser, the game's UDP
// flows and the TCP redirect, on the stand-in capture engine. Whatever the
// bytes, the parser's view stays inside the packet, every captured packet
// gets exactly one verdict, a tunnelled datagram carries the parsed payload
// unchanged, and what is injected back is a whole IPv4 packet.
#include "capture/CaptureInfo.h"
#include "flows/UdpFlows.h"
#include "ManualClock.h"
#include "packet/IpPacket.h"
#include "packet/TcpSegments.h"
#include "process/ProcessMatcher.h"
#include "RecordingOutput.h"
#include "StandInCaptureEngine.h"
#include "StandInTunnel.h"
#include "tcp/TcpRedirect.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using sluicer::CaptureInfo;
using sluicer::IpPacket;
using Bytes = std::vector<unsigned char>;

void require(bool holds)
{
    if (!holds)
        std::abort();
}

bool inside(const unsigned char* at, std::size_t length, const Bytes& packet)
{
    return at >= packet.data() && at + length <= packet.data() + packet.size();
}

// The parser's own promises about its view of `packet`.
IpPacket checkedParse(const Bytes& packet)
{
    IpPacket parsed;
    if (!sluicer::parseIpPacket(packet.data(), packet.size(), parsed)) {
        require(parsed.header == nullptr && parsed.tcp == nullptr && parsed.udp == nullptr
            && parsed.payload == nullptr);
        return parsed;
    }
    require(parsed.header == packet.data() && parsed.headerLength >= IpPacket::HeaderSize);
    require(parsed.headerLength <= parsed.totalLength && parsed.totalLength <= packet.size());
    require(parsed.tcp == nullptr || parsed.udp == nullptr);
    if (parsed.tcp != nullptr || parsed.udp != nullptr) {
        require(!parsed.isFragment);
        require(inside(parsed.payload, parsed.payloadLength, packet));
        require(parsed.payload + parsed.payloadLength == packet.data() + parsed.totalLength);
    }
    return parsed;
}

bool isWholeIpv4(const Bytes& packet)
{
    IpPacket parsed;
    return sluicer::parseIpPacket(packet.data(), packet.size(), parsed) && parsed.totalLength == packet.size();
}

std::size_t verdictsOf(const CaptureRecord& record, std::uint32_t id)
{
    const auto passed = record.passed();
    const auto consumed = record.consumed();
    return static_cast<std::size_t>(std::count(passed.begin(), passed.end(), id)
        + std::count(consumed.begin(), consumed.end(), id));
}

void throughUdpFlows(const Bytes& captured, const IpPacket& parsed)
{
    StandInCaptureEngine engine;
    const std::unique_ptr<sluicer::CaptureHandle> capture = engine.open("outbound and udp").handle;
    StandInTunnel::Record sent;
    StandInTunnel tunnel({}, sent);
    RecordingOutput output;
    ManualClock clock;
    sluicer::UdpFlows flows(tunnel, [](std::uint16_t) { return true; }, output, clock);
    CaptureInfo info;
    info.outbound = true;
    info.packetId = 7;
    flows.handleOutboundUdp(*capture, captured.data(), captured.size(), info);
    require(verdictsOf(engine.record(), info.packetId) == 1);
    const auto datagrams = sent.sent();
    if (datagrams.empty())
        return;
    require(datagrams.size() == 1 && parsed.udp != nullptr);
    require(datagrams[0].address == parsed.destination && htons(datagrams[0].port) == parsed.destinationPortRaw());
    require(std::equal(datagrams[0].payload.begin(), datagrams[0].payload.end(), parsed.payload,
        parsed.payload + parsed.payloadLength));

    // The server answers with the game's own bytes.
    flows.handleRelayData(parsed.destination, datagrams[0].port, captured.data(), captured.size());
    for (const auto& injected : engine.record().injected())
        require(isWholeIpv4(injected.packet));
}

// The redirect is armed once: starting it opens a capture and a query server.
class Redirect {
public:
    Redirect()
    {
        sluicer::ProcessMatcher::System processes;
        processes.snapshot = [] { return std::vector<platform::ProcessEntry>{}; };
        processes.process = [](std::uint32_t) { return std::nullopt; };
        processes.loadOwners = [](platform::PortProtocol, const std::vector<std::uint32_t>&) {
            return std::optional<platform::PortOwnerMap>(platform::PortOwnerMap{});
        };
        m_matcher = std::make_unique<sluicer::ProcessMatcher>(sluicer::ProcessMatcher::Selectors{}, m_clock,
            std::move(processes));
        sluicer::TcpRedirect::System system;
        system.loadTcpPorts = [] { return std::optional<platform::PortOwnerMap>(platform::PortOwnerMap{}); };
        system.loadConnections = [](const std::vector<std::uint32_t>&) { return platform::TcpConnectionTable{}; };
        system.destroyConnection = [](const platform::TcpConnection&) { return 0; };
        system.isQueryPeer = [](const platform::TcpConnectionEnds&) { return true; };
        sluicer::TcpRedirect::Settings settings{{{443, 443}, {27000, 27100}}, 51821, 0, true, 0x016433C6};
        m_redirect = std::make_unique<sluicer::TcpRedirect>(m_engine, *m_matcher, m_output, m_clock, settings,
            std::move(system));
        require(m_redirect->start());
    }

    void take(Bytes captured, bool outbound)
    {
        CaptureInfo info;
        info.outbound = outbound;
        info.packetId = ++m_lastId;
        const std::size_t injectedBefore = m_engine.record().injected().size();
        m_redirect->handleTcpPacket(captured.data(), captured.size(), info);
        require(verdictsOf(m_engine.record(), info.packetId) == 1);
        const auto injected = m_engine.record().injected();
        for (std::size_t i = injectedBefore; i < injected.size(); ++i)
            require(isWholeIpv4(injected[i].packet));
        m_clock.advanceMs(1000);
    }

private:
    StandInCaptureEngine m_engine;
    RecordingOutput m_output;
    ManualClock m_clock;
    std::unique_ptr<sluicer::ProcessMatcher> m_matcher;
    std::unique_ptr<sluicer::TcpRedirect> m_redirect;
    std::uint32_t m_lastId = 0;
};

void throughTcpSegments(const Bytes& captured, const IpPacket& parsed)
{
    if (parsed.tcp == nullptr)
        return;
    std::array<unsigned char, sluicer::TcpSegments::RstToGameSize> rst{};
    require(sluicer::TcpSegments::buildRstToGame(captured.data(), parsed.tcp, rst) == rst.size());
    Bytes copy = captured;
    const std::size_t length = sluicer::TcpSegments::makeRstAckToServer(copy.data(),
        copy.data() + (parsed.tcp - captured.data()));
    require(length <= parsed.totalLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The redirect lives across inputs so its connection table sees
    // sequences, but its stand-in engine keeps every verdict: a fresh one
    // every few thousand inputs keeps a long run's memory flat.
    constexpr std::uint32_t InputsPerRedirect = 4096;
    static std::unique_ptr<Redirect> redirect;
    static std::uint32_t inputs = 0;
    if (inputs++ % InputsPerRedirect == 0)
        redirect = std::make_unique<Redirect>();
    // Exactly the captured length, so a read past its end is caught.
    const Bytes captured(data, data + size);
    const IpPacket parsed = checkedParse(captured);
    throughUdpFlows(captured, parsed);
    throughTcpSegments(captured, parsed);
    redirect->take(captured, size % 2 == 0);
    return 0;
}

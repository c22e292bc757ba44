#include "tcp/TcpRedirect.h"

#include "capture/CaptureFilters.h"
#include "packet/Ipv4Text.h"
#include "packet/TcpSegments.h"
#include "pipe/RelayPlan.h"
#include "report/TopServer.h"
#include "tcp/FirewallRule.h"

#include <arpa/inet.h>
#include <cstring>
#include <filesystem>
#include <string>

namespace sluicer {

namespace {

constexpr std::size_t SourceAddressOffset = 12;
constexpr std::size_t DestinationAddressOffset = 16;
constexpr std::size_t SourcePortOffset = 0;
constexpr std::size_t DestinationPortOffset = 2;
constexpr std::uint32_t LoopbackNet = 127;

std::uint32_t loopbackAddress()
{
    return htonl(INADDR_LOOPBACK);
}

// Writes a network-order value into the packet at `at`.
template <typename Value>
void put(unsigned char* at, Value value)
{
    std::memcpy(at, &value, sizeof value);
}

unsigned char* tcpHeaderOf(unsigned char* packet, const IpPacket& ip)
{
    return packet + (ip.tcp - ip.header);
}

// Toward the local stack, as if the packet had come from the network by the
// way `origin` names.
CaptureInfo inboundBy(const CaptureOrigin& origin)
{
    CaptureInfo info;
    info.outbound = false;
    info.interfaceIndex = origin.interfaceIndex;
    info.subInterfaceIndex = origin.subInterfaceIndex;
    info.origin = origin;
    return info;
}

} // namespace

TcpRedirect::System TcpRedirect::realSystem(std::uint32_t parentPid)
{
    System system;
    system.loadTcpPorts = [] { return platform::loadPortOwners(platform::PortProtocol::Tcp, {}); };
    system.loadConnections = [](const std::vector<std::uint32_t>& pids) { return platform::loadTcpConnections(pids); };
    system.destroyConnection = [](const platform::TcpConnection& connection) {
        return platform::destroyTcpConnection(connection);
    };
    system.isQueryPeer = QueryServer::parentProcess(parentPid);
    std::error_code error;
    system.executablePath = std::filesystem::read_symlink("/proc/self/exe", error).string();
    return system;
}

TcpRedirect::TcpRedirect(CaptureEngine& engine, ProcessMatcher& matcher, HelperOutput& output, const Clock& clock,
    Settings settings, System system)
    : m_engine(engine)
    , m_matcher(matcher)
    , m_output(output)
    , m_clock(clock)
    , m_settings(std::move(settings))
    , m_system(std::move(system))
    , m_queryServer(m_tables, clock, m_system.isQueryPeer)
{
}

TcpRedirect::~TcpRedirect()
{
    stop();
}

bool TcpRedirect::start()
{
    const std::string filter = buildTcpFilter(m_settings.exitAddress, m_settings.ranges, m_settings.proxyPort);
    m_output.errorLine("tcp filter: " + filter + " | proxy=127.0.0.1:" + std::to_string(m_settings.proxyPort)
        + " query=127.0.0.1:" + std::to_string(m_settings.queryPort));
    std::vector<std::uint16_t> existing;
    if (const std::optional<platform::PortOwnerMap> ports = m_system.loadTcpPorts()) {
        existing.reserve(ports->size());
        for (const auto& [port, owner] : *ports)
            existing.push_back(port);
    }
    m_tables.restart(existing);
    if (m_engine.capabilities().tcpRedirection == CaptureEngine::TcpRedirection::Forwarder)
        return startForwarder();
    CaptureEngine::Opened opened = m_engine.open(filter);
    if (opened.outcome.status != CaptureEngine::Status::Ready) {
        m_output.errorLine("ERR_WINDIVERT_OPEN_TCP code=" + std::to_string(opened.outcome.error));
        return false;
    }
    m_capture = std::move(opened.handle);
    if (const int error = m_queryServer.start(m_settings.queryPort); error != 0) {
        m_output.errorLine("ERR_QUERY_SERVER code=" + std::to_string(error));
        m_capture.reset();
        return false;
    }
    m_armed = true;
    m_receiver = std::thread([this] { receiveLoop(); });
    resetExistingConnections();
    return true;
}

// The engine delivers the game's connections to the forwarder on its
// injection device, and hands every packet to handleTcpPacket itself.
bool TcpRedirect::startForwarder()
{
    if (const int error = m_queryServer.start(m_settings.queryPort); error != 0) {
        m_output.errorLine("ERR_QUERY_SERVER code=" + std::to_string(error));
        return false;
    }
    ensureFirewallRule(m_firewall, m_system.executablePath, m_output);
    m_forwarder = std::make_unique<TcpForwarder>(m_tables, m_settings.proxyPort);
    if (const int error = m_forwarder->start(m_engine.injectionDevice()); error != 0) {
        m_output.errorLine("ERR_TCP_FORWARDER code=" + std::to_string(error));
        m_forwarder.reset();
        m_queryServer.stop();
        return false;
    }
    m_forwarderPort = m_forwarder->port();
    m_output.errorLine("tcp: porta de repasse 0.0.0.0:" + std::to_string(m_forwarderPort) + " -> proxy 127.0.0.1:"
        + std::to_string(m_settings.proxyPort));
    m_armed = true;
    return true;
}

void TcpRedirect::stop()
{
    if (!m_armed)
        return;
    m_armed = false;
    if (m_capture)
        m_capture->shutdown();
    m_queryServer.stop();
    if (m_receiver.joinable())
        m_receiver.join();
    m_capture.reset();
    if (m_forwarder)
        m_forwarder->stop();
}

// One buffer for the thread's life; each packet is handled in place.
void TcpRedirect::receiveLoop()
{
    std::vector<unsigned char> packet(CaptureBufferSize);
    for (;;) {
        std::size_t length = 0;
        CaptureInfo info;
        const CaptureHandle::Received received = m_capture->receive(packet, length, info);
        if (received == CaptureHandle::Received::Closed)
            return;
        if (received == CaptureHandle::Received::Packet)
            handleTcpPacket(packet.data(), length, info);
    }
}

void TcpRedirect::handleTcpPacket(unsigned char* packet, std::size_t length, const CaptureInfo& info)
{
    handleTcpPacket(*m_capture, packet, length, info);
}

void TcpRedirect::handleTcpPacket(CaptureHandle& capture, unsigned char* packet, std::size_t length,
    const CaptureInfo& info)
{
    IpPacket ip;
    if (!parseIpPacket(packet, length, ip) || ip.tcp == nullptr) {
        capture.passOn(info);
        return;
    }
    if (isAnswer(ip, info)) {
        handleAnswer(capture, packet, ip, info);
        return;
    }
    const bool qualifies = info.outbound && ip.source != loopbackAddress() && ip.destination != loopbackAddress()
        && !isLocalAddress(ip.destination);
    if (!qualifies) {
        capture.passOn(info);
        return;
    }
    handleGamePacket(capture, packet, ip, info);
}

// The proxy's answers come from its port on loopback; with the forwarder,
// they leave from the forwarder's port.
bool TcpRedirect::isAnswer(const IpPacket& ip, const CaptureInfo& info) const
{
    const std::uint16_t sourcePort = ntohs(ip.sourcePortRaw());
    if (m_forwarderPort != 0)
        return info.outbound && sourcePort == m_forwarderPort;
    return ip.source == loopbackAddress() && sourcePort == m_settings.proxyPort;
}

// The proxy's answer toward game port g goes back as the server's. An answer
// the forwarder sent for no connection of ours was made for the redirect
// alone: it has nowhere else to go.
void TcpRedirect::handleAnswer(CaptureHandle& capture, unsigned char* packet, const IpPacket& ip,
    const CaptureInfo& info)
{
    const std::uint16_t gamePort = ntohs(ip.destinationPortRaw());
    const std::optional<TcpNatEntry> entry = m_tables.touchForAnswer(gamePort, m_clock.steadyMillis());
    if (!entry) {
        if (m_forwarderPort != 0)
            capture.consume(info);
        else
            capture.passOn(info);
        return;
    }
    unsigned char* tcp = tcpHeaderOf(packet, ip);
    put(packet + SourceAddressOffset, entry->serverAddress);
    put(packet + DestinationAddressOffset, entry->gameAddress);
    put(tcp + SourcePortOffset, entry->serverPort);
    injectCounted(capture, {packet, ip.totalLength}, inboundBy(entry->origin), "WARN tcp return inject falhou code=");
    capture.consume(info);
    if ((TcpSegments::flagsOf(tcp) & TcpSegments::Rst) != 0)
        m_tables.remove(gamePort);
}

void TcpRedirect::handleGamePacket(CaptureHandle& capture, unsigned char* packet, const IpPacket& ip,
    const CaptureInfo& info)
{
    const std::uint16_t gamePort = ntohs(ip.sourcePortRaw());
    const std::uint8_t flags = TcpSegments::flagsOf(ip.tcp);
    const bool pureSyn = TcpSegments::isPureSyn(flags);
    const std::optional<TcpNatEntry> known = m_tables.entry(gamePort);
    const bool sameServer
        = known && known->serverAddress == ip.destination && known->serverPort == ip.destinationPortRaw();
    // Connections to different servers may share a local port here: a
    // segment of another one than the port's redirected connection is not
    // the redirect's business and goes on as it is.
    if (known && !pureSyn && !sameServer) {
        capture.passOn(info);
        return;
    }
    // A pure SYN is a new connection, though its port had one before: it is
    // asked about as one, since the port may be another account's now. One
    // refused on the old connection's very ends ends that entry, so that the
    // new connection's segments are not taken for the old one's.
    if (!known || pureSyn) {
        if (!admitNewPort(capture, packet, ip, info, gamePort, flags)) {
            if (sameServer)
                m_tables.remove(gamePort);
            return;
        }
    }
    const std::int64_t now = m_clock.steadyMillis();
    TcpNatEntry seen;
    seen.serverAddress = ip.destination;
    seen.serverPort = ip.destinationPortRaw();
    seen.gameAddress = ip.source;
    seen.origin = info.origin;
    if (m_tables.recordGamePacket(gamePort, seen, pureSyn, now) == NatRecord::Full) {
        capture.passOn(info);
        return;
    }
    // The SYN goes no further on its own way, so the system never learns of
    // the connection its answers belong to.
    if (pureSyn)
        capture.expectAnswers(ip);
    redirect(capture, packet, ip, info);
    capture.consume(info);
    if ((flags & TcpSegments::Rst) != 0)
        m_tables.remove(gamePort);
}

// Toward the proxy on loopback; or, with the forwarder, up to the stack as
// the server's packet to the game's own address, at the forwarder's port.
void TcpRedirect::redirect(CaptureHandle& capture, unsigned char* packet, const IpPacket& ip, const CaptureInfo& info)
{
    unsigned char* tcp = tcpHeaderOf(packet, ip);
    if (m_forwarderPort != 0) {
        put(packet + SourceAddressOffset, ip.destination);
        put(packet + DestinationAddressOffset, ip.source);
        put(tcp + DestinationPortOffset, htons(m_forwarderPort));
        injectCounted(capture, {packet, ip.totalLength}, inboundBy(info.origin), "WARN tcp redirect inject falhou code=");
        return;
    }
    put(packet + SourceAddressOffset, loopbackAddress());
    put(packet + DestinationAddressOffset, loopbackAddress());
    put(tcp + DestinationPortOffset, htons(m_settings.proxyPort));
    CaptureInfo toProxy = info;
    toProxy.loopback = true;
    toProxy.interfaceIndex = 0;
    toProxy.subInterfaceIndex = 0;
    injectCounted(capture, {packet, ip.totalLength}, toProxy, "WARN tcp redirect inject falhou code=");
}

bool TcpRedirect::admitNewPort(CaptureHandle& capture, unsigned char* packet, const IpPacket& ip,
    const CaptureInfo& info, std::uint16_t gamePort, std::uint8_t flags)
{
    const bool pureSyn = TcpSegments::isPureSyn(flags);
    if (!m_matcher.portBelongsToGame(gamePort, platform::PortProtocol::Tcp, false, pureSyn)) {
        capture.passOn(info);
        return false;
    }
    // A connection deleted at the start is gone from the owner table, yet its
    // segments already on the way still come here: the port was the game's,
    // and passing them on would carry data past the reset.
    const bool resetAllowed = m_settings.resetExisting
        && (m_tables.wasReset(gamePort)
            || m_matcher.portBelongsToGame(gamePort, platform::PortProtocol::Tcp, true, false));
    const bool finOrRst = (flags & (TcpSegments::Fin | TcpSegments::Rst)) != 0;
    switch (m_tables.existingConnectionPolicy(gamePort, pureSyn, finOrRst, m_clock.steadyMillis(), resetAllowed)) {
    case ExistingPolicy::Nat:
        return true;
    case ExistingPolicy::Reset:
        resetGameConnection(capture, packet, ip, info, gamePort);
        return false;
    case ExistingPolicy::Direct:
        break;
    }
    capture.passOn(info);
    return false;
}

// The game hears a reset from the server and the server one from the game;
// the captured segment itself goes no further.
void TcpRedirect::resetGameConnection(CaptureHandle& capture, unsigned char* packet, const IpPacket& ip,
    const CaptureInfo& info, std::uint16_t port)
{
    unsigned char* tcp = tcpHeaderOf(packet, ip);
    std::array<unsigned char, TcpSegments::RstToGameSize> toGame{};
    TcpSegments::buildRstToGame(packet, tcp, toGame);
    (void)capture.inject(toGame, inboundBy(info.origin));
    const std::size_t length = TcpSegments::makeRstAckToServer(packet, tcp);
    (void)capture.inject({packet, length}, info);
    capture.consume(info);
    m_tables.addResetPort(port);
}

void TcpRedirect::injectCounted(CaptureHandle& capture, std::span<unsigned char> packet, const CaptureInfo& to,
    std::string_view failureLine)
{
    const int error = capture.inject(packet, to);
    m_packets.fetch_add(1);
    if (error != 0)
        m_output.packetPathWarning(failureLine, error);
}

// Only while the game's processes are known: the connections reset are theirs.
void TcpRedirect::resetExistingConnections()
{
    if (!m_settings.resetExisting || m_matcher.state() != ProcessMatcher::State::On)
        return;
    const std::set<std::uint32_t> gamePids = m_matcher.gamePids();
    const platform::TcpConnectionTable table
        = m_system.loadConnections(std::vector<std::uint32_t>(gamePids.begin(), gamePids.end()));
    if (table.error != 0) {
        m_lastResetCode.store(static_cast<std::uint32_t>(table.error));
        return;
    }
    for (const platform::TcpConnection& connection : table.connections) {
        if (!rangesHold(m_settings.ranges, connection.remotePort))
            continue;
        if (ntohl(connection.remoteAddress) >> 24 == LoopbackNet || connection.remoteAddress == m_settings.exitAddress)
            continue;
        if (connection.owner == platform::OtherOwner || !gamePids.contains(connection.owner))
            continue;
        const int result = m_system.destroyConnection(connection);
        m_lastResetCode.store(static_cast<std::uint32_t>(result));
        m_output.errorLine("tcp: conexao antiga do jogo " + std::to_string(connection.localPort) + " -> "
            + ipv4Text(connection.remoteAddress) + ":" + std::to_string(connection.remotePort)
            + " encerrada rc=" + std::to_string(result));
        if (result == 0)
            m_tables.addResetPort(connection.localPort);
    }
}

void TcpRedirect::addStatistics(StatFields& fields)
{
    fields.tcpPackets = m_packets.load();
    fields.tcpNat = m_tables.size();
    fields.tcpDirect = m_tables.pruneDirectTable(m_clock.steadyMillis());
    fields.tcpReset = m_tables.resetCount();
    fields.tcpResetCode = m_lastResetCode.load();
    if (fields.server != "-")
        return;
    fields.server = pickTopServer(m_tables.serverTraffic());
    fields.serverFromTcp = fields.server != "-";
}

void TcpRedirect::expire()
{
    m_tables.expire(m_clock.steadyMillis());
}

} // namespace sluicer

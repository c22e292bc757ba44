#include "capture/FrameCaptureEngine.h"

#include "capture/DivertCaptureEngine.h"
#include "capture/FrameCaptureHandle.h"
#include "capture/SystemFrameLayer.h"
#include "common/SystemClock.h"
#include "divert/Ipv4Fragments.h"
#include "packet/ByteOrder.h"
#include "packet/IpPacket.h"
#include "processes/ExecutableName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace sluicer {

namespace {

constexpr std::size_t MacSize = 6;
constexpr std::size_t SourceMacAt = 6;
constexpr std::size_t EtherTypeAt = 12;
constexpr std::size_t TotalLengthAt = 2;
constexpr std::size_t ProtocolAt = 9;
constexpr std::size_t IdentificationAt = 4;
constexpr int ReaderWaitMillis = 500;
constexpr std::size_t LargestPacket = FrameLayer::MaxFrameBytes - FrameCaptureEngine::EthernetHeaderSize;

bool isOutgoing(const FrameLayer::Frame& frame)
{
    return (frame.flags & FrameLayer::Outgoing) != 0;
}

std::uint16_t etherTypeOf(const FrameLayer::Frame& frame)
{
    return ByteOrder::load16(frame.bytes.data() + EtherTypeAt);
}

// The origin of a frame: the local MAC is ours, the sender's when it was
// going out and the receiver's when it was coming in.
CaptureOrigin originOf(std::uint64_t adapter, const FrameLayer::Frame& frame, bool outgoing)
{
    CaptureOrigin origin;
    origin.adapterHandle = adapter;
    const unsigned char* destination = frame.bytes.data();
    const unsigned char* source = frame.bytes.data() + SourceMacAt;
    std::copy_n(outgoing ? source : destination, MacSize, origin.localMac.begin());
    std::copy_n(outgoing ? destination : source, MacSize, origin.peerMac.begin());
    origin.vlanTag = frame.vlanTag;
    return origin;
}

// The IPv4 packet of a frame: after the Ethernet header, Ethernet's padding
// cut off when the total length says so.
std::size_t packetLengthOf(const FrameLayer::Frame& frame)
{
    const std::size_t carried = frame.length - FrameCaptureEngine::EthernetHeaderSize;
    const std::size_t total = ByteOrder::load16(frame.bytes.data() + FrameCaptureEngine::EthernetHeaderSize + TotalLengthAt);
    return total >= IpPacket::HeaderSize && total < carried ? total : carried;
}

} // namespace

FrameCaptureEngine::FrameCaptureEngine(std::unique_ptr<FrameLayer> layer, pid_t self, NameOf nameOf)
    : m_layer(std::move(layer))
    , m_self(self)
    , m_nameOf(std::move(nameOf))
{
}

std::unique_ptr<FrameCaptureEngine> FrameCaptureEngine::forThisProcess()
{
    const pid_t self = ::getpid();
    return std::make_unique<FrameCaptureEngine>(std::make_unique<SystemFrameLayer>(self), self,
        [](pid_t pid) { return platform::executableNameOf(static_cast<std::uint32_t>(pid)); });
}

FrameCaptureEngine::~FrameCaptureEngine()
{
    if (m_handle)
        m_handle->close();
    ndisStop();
}

CaptureEngine::Outcome FrameCaptureEngine::checkPrerequisites()
{
    return m_layer->open([this](pid_t owner) { return DivertCaptureEngine::isStaleOwner(owner, m_self, m_nameOf); });
}

CaptureEngine::Opened FrameCaptureEngine::open(const std::string&)
{
    return {nullptr, {Status::Failed, std::string(engineName(Offered.kind)), ENOSYS}};
}

std::string FrameCaptureEngine::injectionDevice() const
{
    return m_layer->injectionDeviceName();
}

void FrameCaptureEngine::stopWhenReadable(int fd)
{
    m_stop.alsoOn(fd);
}

void FrameCaptureEngine::shutdown()
{
    m_stop.give();
}

CaptureEngine::Opened FrameCaptureEngine::start(WholeCapture capture)
{
    if (m_started || m_stop.isGiven())
        return {nullptr, {Status::Failed, std::string(engineName(Offered.kind)), EALREADY}};
    m_capture = std::move(capture);
    m_started = true;
    if (!ndisStart()) {
        ndisStop();
        return {nullptr, {Status::Failed, std::string(engineName(Offered.kind)), EIO}};
    }
    auto handle = std::make_unique<FrameCaptureHandle>(*this, m_stop);
    m_handle = handle.get();
    m_reader = std::thread([this] { ndisReaderLoop(); });
    return {std::move(handle), {}};
}

std::vector<FrameLayer::FilterRow> FrameCaptureEngine::filterTable(const WholeCapture& capture)
{
    using Row = FrameLayer::FilterRow;
    std::vector<Row> rows;
    std::vector<std::uint32_t> passed;
    for (const std::uint32_t address : capture.relayAddresses) {
        if (address == 0 || std::find(passed.begin(), passed.end(), address) != passed.end())
            continue;
        passed.push_back(address);
        Row row;
        row.destination = address;
        rows.push_back(row);
    }
    const auto redirect = [&rows](std::uint8_t protocol, const PortRange& ports) {
        Row row;
        row.action = FrameLayer::Action::Redirect;
        row.protocol = protocol;
        row.destinationPorts = ports;
        rows.push_back(row);
    };
    for (const PortRange& range : capture.udpRanges)
        redirect(IpPacket::Udp, range);
    if (!capture.tcpRanges.empty()) {
        for (const PortRange& range : capture.tcpRanges)
            redirect(IpPacket::Tcp, range);
        Row forwarder;
        forwarder.action = FrameLayer::Action::Redirect;
        forwarder.protocol = IpPacket::Tcp;
        forwarder.sourcePorts = PortRange{capture.forwarderPort, capture.forwarderPort};
        rows.push_back(forwarder);
    }
    Row last;
    last.direction = FrameLayer::Outgoing | FrameLayer::Incoming;
    rows.push_back(last);
    return rows;
}

bool FrameCaptureEngine::ndisLoadFilterTable()
{
    const std::vector<FrameLayer::FilterRow> rows = filterTable(m_capture);
    if (const int error = m_layer->loadFilterTable(rows); error != 0) {
        m_capture.output->errorLine("ndis: tabela de filtros recusada code=" + std::to_string(error));
        return false;
    }
    return true;
}

bool FrameCaptureEngine::ndisStart()
{
    std::vector<FrameLayer::Adapter> adapters;
    if (const int error = m_layer->adapters(adapters); error != 0) {
        m_capture.output->errorLine("ndis: sem lista de placas code=" + std::to_string(error));
        return false;
    }
    if (!ndisLoadFilterTable())
        return false;
    if (!m_stop.isValid())
        return false;
    const std::size_t listed = std::min(adapters.size(), FrameLayer::MaxAdapters);
    for (std::size_t i = 0; i < listed; ++i) {
        if (adapters[i].medium == FrameLayer::EthernetMedium)
            watchAdapter(adapters[i]);
    }
    m_filtered = m_watched.size();
    m_capture.output->errorLine("ndis: " + std::to_string(m_filtered) + " placa(s) com filtro (de "
        + std::to_string(adapters.size()) + ")");
    if (m_filtered == 0)
        return false;
    // The forwarder's answers leave the stack through the injection device.
    if (!m_capture.tcpRanges.empty()) {
        int error = 0;
        const int event = m_layer->openPacketEvent(FrameLayer::InjectionDevice, error);
        if (event < 0) {
            m_capture.output->errorLine("ndis: dispositivo de injecao sem evento code=" + std::to_string(error));
            return false;
        }
        m_watched.push_back({FrameLayer::InjectionDevice, event});
    }
    return true;
}

// An adapter whose event or mode is refused is left unfiltered.
void FrameCaptureEngine::watchAdapter(const FrameLayer::Adapter& adapter)
{
    int error = 0;
    const int event = m_layer->openPacketEvent(adapter.handle, error);
    if (event < 0)
        return;
    if (m_layer->setAdapterMode(adapter.handle, FrameLayer::Mode::HoldBackOutgoing) != 0) {
        m_layer->closePacketEvent(adapter.handle);
        return;
    }
    m_watched.push_back({adapter.handle, event});
}

void FrameCaptureEngine::ndisStop()
{
    m_stop.give();
    if (m_reader.joinable())
        m_reader.join();
    m_handle = nullptr;
    if (!m_started)
        return;
    for (std::size_t i = 0; i < m_watched.size(); ++i) {
        const std::uint64_t adapter = m_watched[i].adapter;
        if (i < m_filtered && m_watched[i].event >= 0)
            m_layer->setAdapterMode(adapter, FrameLayer::Mode::Normal);
        if (m_watched[i].event >= 0)
            m_layer->closePacketEvent(adapter);
        if (i < m_filtered)
            m_layer->flush(adapter);
    }
    m_watched.clear();
    m_filtered = 0;
    m_layer->resetFilterTable();
    m_started = false;
}

// Waits on the stop and every watched event. An interrupted wait is waited
// again; a wait that fails otherwise would leave the adapters holding the
// game's frames back with nobody reading them, so it stops the run.
void FrameCaptureEngine::ndisReaderLoop()
{
    std::vector<FrameLayer::Frame> frames(FrameLayer::BatchFrames);
    std::vector<pollfd> waits;
    waits.reserve(m_watched.size() + 1);
    waits.push_back({m_stop.fd(), POLLIN, 0});
    for (const Watched& watched : m_watched)
        waits.push_back({watched.event, POLLIN, 0});
    // The game's frames wait on this thread's wake-up: it takes it in real
    // time, within a budget a flood cannot outlast. The policy ends with the
    // thread.
    const SystemClock clock;
    RealTimeBudget budget(m_capture.realTimePolicy, clock);
    budget.begin();
    while (!m_stop.isGiven()) {
        const std::int64_t waitStarted = budget.beforeWait();
        const int ready = ::poll(waits.data(), waits.size(), ReaderWaitMillis);
        budget.afterWait(waitStarted);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            if (m_capture.requestStop)
                m_capture.requestStop();
            return;
        }
        if ((waits[0].revents & POLLIN) != 0 || m_stop.isGiven())
            return;
        for (std::size_t i = 0; i < m_watched.size(); ++i) {
            const short events = waits[i + 1].revents;
            if (events == 0)
                continue;
            if ((events & POLLIN) == 0 || !drain(m_watched[i], frames, budget)) {
                giveUp(m_watched[i]);
                waits[i + 1].fd = -1;
            }
        }
    }
}

// Reads the adapter's held-back frames in batches until none is left; false
// when the adapter failed. A flood can keep this going without a wait, so
// the real-time budget is checked batch by batch.
bool FrameCaptureEngine::drain(Watched& watched, std::vector<FrameLayer::Frame>& frames, RealTimeBudget& budget)
{
    for (;; budget.working()) {
        std::size_t filled = 0;
        const int error = m_layer->readPackets(watched.adapter, frames, filled);
        if (error == EINTR || error == EAGAIN)
            return true;
        if (error != 0)
            return false;
        if (filled == 0)
            return true;
        for (std::size_t i = 0; i < filled; ++i) {
            if (watched.adapter == FrameLayer::InjectionDevice)
                dispatchFromInjectionDevice(frames[i]);
            else
                ndisDispatch(watched.adapter, frames[i]);
        }
    }
}

// An adapter that cannot be read any more (it went away, its device broke)
// is let go: back to normal, so that its frames are no longer held back for
// a reader that will never come.
void FrameCaptureEngine::giveUp(Watched& watched)
{
    if (watched.event < 0)
        return;
    if (watched.adapter != FrameLayer::InjectionDevice)
        m_layer->setAdapterMode(watched.adapter, FrameLayer::Mode::Normal);
    m_layer->closePacketEvent(watched.adapter);
    watched.event = -1;
}

void FrameCaptureEngine::ndisDispatch(std::uint64_t adapter, FrameLayer::Frame& frame)
{
    const bool outgoing = isOutgoing(frame);
    if (frame.length > FrameLayer::MaxFrameBytes)
        return;
    if (frame.length < SmallestIpv4Frame || etherTypeOf(frame) != Ipv4EtherType) {
        sendFrame(frame, adapter, outgoing);
        return;
    }
    CaptureInfo info;
    info.outbound = outgoing;
    info.origin = originOf(adapter, frame, outgoing);
    unsigned char* packet = frame.bytes.data() + EthernetHeaderSize;
    const std::size_t length = packetLengthOf(frame);
    m_current = {adapter, packet, length, false};
    const std::uint8_t protocol = packet[ProtocolAt];
    if (protocol == IpPacket::Tcp && !m_capture.tcpRanges.empty() && m_capture.tcp)
        m_capture.tcp(*m_handle, packet, length, info);
    else if (protocol == IpPacket::Udp && !m_capture.udpRanges.empty() && m_capture.udp)
        m_capture.udp(*m_handle, packet, length, info);
    else
        passOnCurrent(info);
    m_current = {};
}

// What leaves the stack through the injection device is the forwarder's
// answers, which the TCP redirect takes as outgoing; everything else there is
// dropped, never sent on.
void FrameCaptureEngine::dispatchFromInjectionDevice(FrameLayer::Frame& frame)
{
    if (frame.length > FrameLayer::MaxFrameBytes || frame.length < SmallestIpv4Frame
        || etherTypeOf(frame) != Ipv4EtherType || !m_capture.tcp || m_capture.forwarderPort == 0)
        return;
    unsigned char* packet = frame.bytes.data() + EthernetHeaderSize;
    const std::size_t length = packetLengthOf(frame);
    IpPacket ip;
    if (!parseIpPacket(packet, length, ip) || ip.tcp == nullptr
        || ByteOrder::load16(ip.tcp) != m_capture.forwarderPort)
        return;
    CaptureInfo info;
    info.outbound = true;
    info.origin = originOf(FrameLayer::InjectionDevice, frame, true);
    m_current = {FrameLayer::InjectionDevice, packet, length, true};
    m_capture.tcp(*m_handle, packet, length, info);
    m_current = {};
}

void FrameCaptureEngine::passOnCurrent(const CaptureInfo& info)
{
    if (m_current.packet == nullptr || m_current.fromInjectionDevice)
        return;
    (void)ndisSendFrame({m_current.packet, m_current.length}, info.origin, info.outbound);
}

int FrameCaptureEngine::sendFrame(const FrameLayer::Frame& frame, std::uint64_t adapter, bool outbound)
{
    return outbound ? m_layer->sendToAdapter(adapter, frame) : m_layer->sendToStack(adapter, frame);
}

// The frame is built on the stack: injections come from several threads, and
// none of them allocates.
int FrameCaptureEngine::ndisSendFrame(std::span<const unsigned char> packet, const CaptureOrigin& origin, bool outbound)
{
    if (origin.adapterHandle == 0)
        return ENODEV;
    FrameLayer::Frame frame;
    std::copy_n((outbound ? origin.peerMac : origin.localMac).begin(), MacSize, frame.bytes.begin());
    std::copy_n((outbound ? origin.localMac : origin.peerMac).begin(), MacSize, frame.bytes.begin() + SourceMacAt);
    ByteOrder::store16(frame.bytes.data() + EtherTypeAt, Ipv4EtherType);
    frame.flags = outbound ? FrameLayer::Outgoing : FrameLayer::Incoming;
    frame.vlanTag = origin.vlanTag;
    const std::span<unsigned char> body = std::span(frame.bytes).subspan(EthernetHeaderSize);
    const auto send = [&](std::span<const unsigned char> piece) {
        if (piece.data() != body.data())
            std::copy(piece.begin(), piece.end(), body.begin());
        frame.length = static_cast<std::uint32_t>(piece.size() + EthernetHeaderSize);
        return sendFrame(frame, origin.adapterHandle, outbound);
    };
    if (packet.size() <= LargestPacket)
        return send(packet);
    // A packet larger than a frame goes as fragments that the receiving stack
    // puts back together; they are cut straight into the frame's body.
    if (packet.size() < IpPacket::HeaderSize)
        return EMSGSIZE;
    const std::uint16_t identification = ByteOrder::load16(packet.data() + IdentificationAt);
    return platform::sendAsFragments(packet, LargestPacket, identification, body, send);
}

} // namespace sluicer

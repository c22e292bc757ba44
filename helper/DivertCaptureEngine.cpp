/*
 * Runs a capture on a divert layer: packets are received together with their metadata, and the
 * caller later passes each on, consumes it or injects others through the same port. Opening sweeps
 * what stale owners left in the layer, then keeps the opened port. shutdown() only raises a flag
 * and signals an event, which lets it end a receive from another thread, while close() gives the
 * port up.
 */
#include "DivertCaptureEngine.h"

#include "ExecutableName.h"
#include "SystemDivertLayer.h"

#include <unistd.h>

namespace sluicer {

namespace {

// The packetId has to survive the trip through CaptureInfo, since passOn() and consume() name the
// packet by the address rebuilt here.
platform::DivertAddress addressOf(const CaptureInfo& info)
{
    platform::DivertAddress address;
    address.packetId = info.packetId;
    address.outbound = info.outbound;
    address.loopback = info.loopback;
    address.interfaceIndex = info.interfaceIndex;
    address.subInterfaceIndex = info.subInterfaceIndex;
    return address;
}

// The interface indexes are stored twice, but addressOf() reads only the outer pair, so changing
// origin alone does not affect a verdict or an injection.
CaptureInfo infoOf(const platform::DivertAddress& address)
{
    CaptureInfo info;
    info.outbound = address.outbound;
    info.loopback = address.loopback;
    info.interfaceIndex = address.interfaceIndex;
    info.subInterfaceIndex = address.subInterfaceIndex;
    info.packetId = address.packetId;
    info.origin.interfaceIndex = address.interfaceIndex;
    info.origin.subInterfaceIndex = address.subInterfaceIndex;
    return info;
}

} // namespace

DivertCaptureEngine::DivertCaptureEngine(std::unique_ptr<DivertLayer> layer, pid_t self, NameOf nameOf)
    : m_layer(std::move(layer))
    , m_self(self)
    , m_nameOf(std::move(nameOf))
{
}

DivertCaptureEngine::~DivertCaptureEngine()
{
    close();
}

std::unique_ptr<DivertCaptureEngine> DivertCaptureEngine::forThisProcess()
{
    const pid_t self = ::getpid();
    auto engine = std::make_unique<DivertCaptureEngine>(std::make_unique<SystemDivertLayer>(self), self,
        [](pid_t pid) { return platform::executableNameOf(static_cast<std::uint32_t>(pid)); });
    // May be empty, in which case expectAnswers() does nothing.
    engine->m_tracking = platform::ConnectionTracking::open();
    return engine;
}

// Our own pid counts as stale because the sweep runs before this process opens its capture:
// whatever carries it was left by an earlier process with the same number. With self 812, owner
// 812 is stale, and so is owner 900 if it has no name or another program's; a running ProgramName
// is left alone.
bool DivertCaptureEngine::isStaleOwner(pid_t owner, pid_t self, const NameOf& nameOf)
{
    if (owner == self)
        return true;
    const std::string name = nameOf(owner);
    return name.empty() || name != ProgramName;
}

CaptureEngine::Outcome DivertCaptureEngine::checkPrerequisites()
{
    return m_layer->checkPrerequisites();
}

void DivertCaptureEngine::sweepOnce()
{
    if (m_sweepDone)
        return;
    // Set before sweeping so that a later open never sweeps again, which would take this process's
    // own live capture for a stale one.
    m_sweepDone = true;
    m_swept = m_layer->sweep([this](pid_t owner) { return isStaleOwner(owner, m_self, m_nameOf); });
}

CaptureEngine::Outcome DivertCaptureEngine::openUdpCapture(const std::string& filter)
{
    // Without the event shutdown() could not wake a blocked receive, so the open is refused before
    // anything is swept.
    if (!m_stop.isValid())
        return {Status::Failed, "eventfd", EMFILE};
    sweepOnce();
    DivertLayer::Opened opened = m_layer->open(filter, UdpHandle);
    // Ready without a port becomes Failed with EIO, so a Ready result means that m_udp is set.
    if (!opened.port)
        return opened.outcome.status == Status::Ready ? Outcome{Status::Failed, "divert", EIO} : opened.outcome;
    m_udp = std::move(opened.port);
    return {};
}

// Without an open handle there is nothing to wait for: Closed, never a busy
// loop of errors.
CaptureEngine::Received DivertCaptureEngine::receive(std::span<unsigned char> buffer, std::size_t& length,
    CaptureInfo& info)
{
    length = 0;
    if (!m_udp || m_stopped.load())
        return Received::Closed;
    platform::DivertAddress address;
    switch (m_udp->receive(buffer, length, address, m_stop.fd())) {
    case platform::DivertQueue::Received::Packet:
        info = infoOf(address);
        return Received::Packet;
    case platform::DivertQueue::Received::Closed:
        return Received::Closed;
    case platform::DivertQueue::Received::Error:
        break;
    }
    // Read again because shutdown() may have come during the wait; an error caused by stopping
    // then ends the loop as Closed.
    return m_stopped.load() ? Received::Closed : Received::Error;
}

bool DivertCaptureEngine::passOn(const CaptureInfo& info)
{
    return m_udp && m_udp->passOn(addressOf(info));
}

bool DivertCaptureEngine::consume(const CaptureInfo& info)
{
    return m_udp && m_udp->consume(addressOf(info));
}

int DivertCaptureEngine::inject(std::span<unsigned char> packet, const CaptureInfo& info)
{
    if (!m_udp)
        return ENODEV;
    return m_udp->send(packet, addressOf(info));
}

void DivertCaptureEngine::expectAnswers(std::uint32_t localAddress, std::uint16_t localPort,
    std::uint32_t remoteAddress, std::uint16_t remotePort)
{
    // A failure is not fatal: without a stateful firewall the answers get in anyway.
    if (m_tracking)
        (void)m_tracking->expectUdpAnswers(localAddress, localPort, remoteAddress, remotePort);
}

void DivertCaptureEngine::shutdown()
{
    // The flag goes first, so a receive woken by the signal already finds it set.
    m_stopped.store(true);
    m_stop.signal();
}

// Can be repeated, as the destructor does after an explicit close. No lock guards m_udp, so
// receiving must have ended before.
void DivertCaptureEngine::close()
{
    if (!m_udp)
        return;
    m_udp->close();
    m_udp.reset();
}

} // namespace sluicer

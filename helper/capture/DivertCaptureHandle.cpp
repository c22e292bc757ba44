/*
 * Translates between the engine-neutral capture calls and one port of the divert layer. A received
 * address becomes a CaptureInfo, and verdicts and injections turn that back into an address. The
 * port pointer doubles as the open state: once close() has cleared it, receive reports Closed,
 * verdicts return false and inject returns ENODEV.
 */
#include "capture/DivertCaptureHandle.h"

#include <cerrno>

namespace sluicer {

namespace {

// The packetId must come back unchanged, since it ties a verdict to the waiting packet. The origin
// is not read here: an injection goes by the info's own interface fields.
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

CaptureInfo infoOf(const platform::DivertAddress& address)
{
    CaptureInfo info;
    info.outbound = address.outbound;
    info.loopback = address.loopback;
    info.interfaceIndex = address.interfaceIndex;
    info.subInterfaceIndex = address.subInterfaceIndex;
    info.packetId = address.packetId;
    // The origin repeats the interface numbers because it is the part kept with a flow. Its
    // adapter handle, MACs and VLAN tag stay zero on this engine.
    info.origin.interfaceIndex = address.interfaceIndex;
    info.origin.subInterfaceIndex = address.subInterfaceIndex;
    return info;
}

} // namespace

DivertCaptureHandle::DivertCaptureHandle(std::unique_ptr<DivertLayer::Port> port, std::unique_ptr<StopSignal> stop,
    std::shared_ptr<const StopSignal> engineStop, std::shared_ptr<platform::ConnectionTracking> tracking)
    : m_port(std::move(port))
    , m_stop(std::move(stop))
    , m_engineStop(std::move(engineStop))
    , m_tracking(std::move(tracking))
{
}

DivertCaptureHandle::~DivertCaptureHandle()
{
    close();
}

// A closed handle has nothing to wait for: Closed, never a busy loop of errors.
CaptureHandle::Received DivertCaptureHandle::receive(std::span<unsigned char> buffer, std::size_t& length,
    CaptureInfo& info)
{
    // Cleared first, so a return without a packet leaves no old length behind.
    length = 0;
    if (!m_port || isStopped())
        return Received::Closed;
    platform::DivertAddress address;
    // The handle's own descriptor is enough to wake this wait, as it also watches the engine's
    // stop.
    switch (m_port->receive(buffer, length, address, m_stop->fd())) {
    case platform::DivertQueue::Received::Packet:
        info = infoOf(address);
        return Received::Packet;
    case platform::DivertQueue::Received::Closed:
        return Received::Closed;
    case platform::DivertQueue::Received::Error:
        break;
    }
    // A receive that fails while a stop is under way counts as Closed, so the receiving thread
    // ends instead of trying again.
    return isStopped() ? Received::Closed : Received::Error;
}

bool DivertCaptureHandle::passOn(const CaptureInfo& info)
{
    return m_port && m_port->passOn(addressOf(info));
}

bool DivertCaptureHandle::consume(const CaptureInfo& info)
{
    return m_port && m_port->consume(addressOf(info));
}

int DivertCaptureHandle::inject(std::span<unsigned char> packet, const CaptureInfo& info)
{
    if (!m_port)
        return ENODEV;
    return m_port->send(packet, addressOf(info));
}

// A failure is not fatal: without a stateful firewall the answers get in anyway.
void DivertCaptureHandle::expectAnswers(const IpPacket& outbound)
{
    if (!m_tracking)
        return;
    // Packets of other protocols are left without an expectation.
    if (outbound.protocol == IpPacket::Udp)
        (void)m_tracking->expectUdpAnswers(outbound.source, outbound.sourcePortRaw(), outbound.destination,
            outbound.destinationPortRaw());
    else if (outbound.protocol == IpPacket::Tcp)
        (void)m_tracking->expectTcpAnswers(outbound.source, outbound.sourcePortRaw(), outbound.destination,
            outbound.destinationPortRaw());
}

void DivertCaptureHandle::shutdown()
{
    // The port stays open here, so the receiving thread can still give its last verdicts before
    // close().
    m_stop->give();
}

void DivertCaptureHandle::close()
{
    if (!m_port)
        return;
    m_port->close();
    // Clearing the port makes a second close() do nothing, which the destructor relies on after an
    // explicit one.
    m_port.reset();
}

} // namespace sluicer

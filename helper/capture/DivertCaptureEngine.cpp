#include "capture/DivertCaptureEngine.h"

#include "capture/SystemDivertLayer.h"
#include "processes/ExecutableName.h"

#include <sys/epoll.h>
#include <unistd.h>

namespace sluicer {

namespace {

bool addToSet(const platform::UniqueFd& set, int fd)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return set.isValid() && ::epoll_ctl(set.get(), EPOLL_CTL_ADD, fd, &event) == 0;
}

int stopFdOf(const platform::UniqueFd& set, const platform::WakeEvent& own)
{
    return set.isValid() ? set.get() : own.fd();
}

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
    makeStopSets();
}

void DivertCaptureEngine::makeStopSets()
{
    m_udpStops.reset(::epoll_create1(EPOLL_CLOEXEC));
    m_tcpStops.reset(::epoll_create1(EPOLL_CLOEXEC));
    if (!addToSet(m_udpStops, m_stop.fd()))
        m_udpStops.reset();
    if (!addToSet(m_tcpStops, m_tcpStop.fd()))
        m_tcpStops.reset();
}

void DivertCaptureEngine::stopWhenReadable(int fd)
{
    addToSet(m_udpStops, fd);
    addToSet(m_tcpStops, fd);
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
    engine->m_tracking = platform::ConnectionTracking::open();
    return engine;
}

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
    m_sweepDone = true;
    m_swept = m_layer->sweep([this](pid_t owner) { return isStaleOwner(owner, m_self, m_nameOf); });
}

CaptureEngine::Outcome DivertCaptureEngine::openPort(const std::string& filter, unsigned handleNumber,
    std::unique_ptr<DivertLayer::Port>& port)
{
    if (!m_stop.isValid() || !m_tcpStop.isValid())
        return {Status::Failed, "eventfd", EMFILE};
    sweepOnce();
    DivertLayer::Opened opened = m_layer->open(filter, handleNumber);
    if (!opened.port)
        return opened.outcome.status == Status::Ready ? Outcome{Status::Failed, "divert", EIO} : opened.outcome;
    port = std::move(opened.port);
    return {};
}

CaptureEngine::Outcome DivertCaptureEngine::openUdpCapture(const std::string& filter)
{
    return openPort(filter, UdpHandle, m_udp);
}

CaptureEngine::Outcome DivertCaptureEngine::openTcpCapture(const std::string& filter)
{
    if (m_tcp)
        return {Status::Failed, "tcp", EALREADY};
    m_tcpStop.clear();
    m_tcpStopped.store(false);
    return openPort(filter, TcpHandle, m_tcp);
}

// Without an open handle there is nothing to wait for: Closed, never a busy
// loop of errors.
CaptureEngine::Received DivertCaptureEngine::receiveOn(DivertLayer::Port* port, int stopFd,
    const std::atomic<bool>& stopped, std::span<unsigned char> buffer, std::size_t& length, CaptureInfo& info,
    CaptureHandle handle)
{
    length = 0;
    if (!port || stopped.load())
        return Received::Closed;
    platform::DivertAddress address;
    switch (port->receive(buffer, length, address, stopFd)) {
    case platform::DivertQueue::Received::Packet:
        info = infoOf(address);
        info.handle = handle;
        return Received::Packet;
    case platform::DivertQueue::Received::Closed:
        return Received::Closed;
    case platform::DivertQueue::Received::Error:
        break;
    }
    return stopped.load() ? Received::Closed : Received::Error;
}

CaptureEngine::Received DivertCaptureEngine::receive(std::span<unsigned char> buffer, std::size_t& length,
    CaptureInfo& info)
{
    return receiveOn(m_udp.get(), stopFdOf(m_udpStops, m_stop), m_stopped, buffer, length, info, CaptureHandle::Udp);
}

CaptureEngine::Received DivertCaptureEngine::receiveTcp(std::span<unsigned char> buffer, std::size_t& length,
    CaptureInfo& info)
{
    return receiveOn(m_tcp.get(), stopFdOf(m_tcpStops, m_tcpStop), m_tcpStopped, buffer, length, info,
        CaptureHandle::Tcp);
}

// Verdicts go to the handle the packet came from. Injection goes through the
// layer's one injector, so any open handle will do when the named one is not
// (a TCP-only run has no UDP handle).
DivertLayer::Port* DivertCaptureEngine::portFor(const CaptureInfo& info) const
{
    return info.handle == CaptureHandle::Tcp ? m_tcp.get() : m_udp.get();
}

bool DivertCaptureEngine::passOn(const CaptureInfo& info)
{
    DivertLayer::Port* port = portFor(info);
    return port && port->passOn(addressOf(info));
}

bool DivertCaptureEngine::consume(const CaptureInfo& info)
{
    DivertLayer::Port* port = portFor(info);
    return port && port->consume(addressOf(info));
}

int DivertCaptureEngine::inject(std::span<unsigned char> packet, const CaptureInfo& info)
{
    DivertLayer::Port* port = portFor(info);
    if (!port)
        port = m_udp ? m_udp.get() : m_tcp.get();
    if (!port)
        return ENODEV;
    return port->send(packet, addressOf(info));
}

void DivertCaptureEngine::expectAnswers(std::uint32_t localAddress, std::uint16_t localPort,
    std::uint32_t remoteAddress, std::uint16_t remotePort)
{
    // A failure is not fatal: without a stateful firewall the answers get in anyway.
    if (m_tracking)
        (void)m_tracking->expectUdpAnswers(localAddress, localPort, remoteAddress, remotePort);
}

void DivertCaptureEngine::expectTcpAnswers(std::uint32_t localAddress, std::uint16_t localPort,
    std::uint32_t remoteAddress, std::uint16_t remotePort)
{
    if (m_tracking)
        (void)m_tracking->expectTcpAnswers(localAddress, localPort, remoteAddress, remotePort);
}

void DivertCaptureEngine::shutdownTcp()
{
    m_tcpStopped.store(true);
    m_tcpStop.signal();
}

void DivertCaptureEngine::closeTcp()
{
    if (!m_tcp)
        return;
    m_tcp->close();
    m_tcp.reset();
}

void DivertCaptureEngine::shutdown()
{
    m_stopped.store(true);
    m_stop.signal();
    shutdownTcp();
}

void DivertCaptureEngine::close()
{
    closeTcp();
    if (!m_udp)
        return;
    m_udp->close();
    m_udp.reset();
}

} // namespace sluicer

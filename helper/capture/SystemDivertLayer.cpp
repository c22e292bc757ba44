/*
 * Opens divert handles for the capture engine and wraps each one in a port that forwards to it.
 * open() first makes sure of the injector, which all handles share, and only then asks for a
 * handle, so an injector failure is reported before any handle is tried. Platform statuses and
 * errno values are translated on the way into the engine's Ready, Missing, Blocked or Failed.
 */
#include "capture/SystemDivertLayer.h"

#include "divert/DivertRules.h"
#include "elevated/CaptureLayers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <string>

namespace sluicer {

namespace {

// The injection device's own address: link-local, so it never collides with
// a route of the machine, and a /32, so nothing is routed to it.
constexpr const char* InjectionDeviceAddress = "169.254.81.1";

// Ready drops the text and the error; the other statuses carry both along. Failed leaves the
// switch for the final return, which also takes any value outside the enumeration.
CaptureEngine::Outcome outcomeOf(platform::DivertHandle::Status status, int error, std::string what)
{
    using platform::DivertHandle;
    switch (status) {
    case DivertHandle::Status::Ready:
        return {};
    case DivertHandle::Status::Missing:
        return {CaptureEngine::Status::Missing, std::move(what), error};
    case DivertHandle::Status::Blocked:
        return {CaptureEngine::Status::Blocked, std::move(what), error};
    case DivertHandle::Status::Failed:
        break;
    }
    return {CaptureEngine::Status::Failed, std::move(what), error};
}

// Sole owner of its handle, which is released with the port. No call checks the pointer, so a port
// must be built with a handle, as open() does.
class SystemPort : public DivertLayer::Port {
public:
    explicit SystemPort(std::unique_ptr<platform::DivertHandle> handle)
        : m_handle(std::move(handle))
    {
    }

    platform::DivertQueue::Received receive(std::span<unsigned char> buffer, std::size_t& length,
        platform::DivertAddress& address, int stopFd) override
    {
        return m_handle->receive(buffer, length, address, stopFd);
    }
    bool hasReadyPacket() const override { return m_handle->hasReadyPacket(); }
    bool passOn(const platform::DivertAddress& address) override { return m_handle->passOn(address); }
    bool consume(const platform::DivertAddress& address) override { return m_handle->consume(address); }
    int send(std::span<unsigned char> packet, const platform::DivertAddress& address) override
    {
        return m_handle->send(packet, address);
    }
    void close() override { m_handle->close(); }

private:
    std::unique_ptr<platform::DivertHandle> m_handle;
};

} // namespace

SystemDivertLayer::SystemDivertLayer(pid_t owner)
    : m_owner(owner)
{
}

CaptureEngine::Outcome SystemDivertLayer::checkPrerequisites()
{
    const platform::LayerCheck check = platform::divertLayerCheck();
    if (check.present)
        return {};
    // A refusal means the layer may exist but this process may not use it; any other failed check
    // counts as Missing, and Failed is not answered here.
    const bool refused = check.error == EACCES || check.error == EPERM;
    return {refused ? CaptureEngine::Status::Blocked : CaptureEngine::Status::Missing, check.missing, check.error};
}

int SystemDivertLayer::sweep(const std::function<bool(pid_t)>& isStale)
{
    return platform::DivertRules::sweep(isStale);
}

CaptureEngine::Outcome SystemDivertLayer::openInjector()
{
    // Held through the whole creation, so that two first opens at once cannot make two injectors.
    const std::lock_guard guard(m_lock);
    // m_injector is set only on success: a failed attempt leaves it empty and the next open tries
    // again.
    if (m_injector)
        return {};
    in_addr address{};
    ::inet_pton(AF_INET, InjectionDeviceAddress, &address);
    // The owner's number keeps the names of two processes apart: owner 4321 gives "sluicer4321".
    platform::PacketInjector::Opened opened
        = platform::PacketInjector::open({"sluicer" + std::to_string(m_owner), address.s_addr, Mark});
    if (!opened.injector) {
        const int error = opened.error;
        const bool refused = error == EPERM || error == EACCES;
        const bool missing = error == ENOENT || error == ENODEV;
        return {refused ? CaptureEngine::Status::Blocked
                        : (missing ? CaptureEngine::Status::Missing : CaptureEngine::Status::Failed),
            opened.what, error};
    }
    m_injector = std::move(opened.injector);
    return {};
}

DivertLayer::Opened SystemDivertLayer::open(std::string_view filter, unsigned handleNumber)
{
    Opened opened;
    opened.outcome = openInjector();
    if (opened.outcome.status != CaptureEngine::Status::Ready)
        return opened;
    platform::DivertHandle::Opened handle
        = platform::DivertHandle::open(filter, {m_owner, handleNumber, Mark, FirstQueue}, m_injector);
    opened.outcome = outcomeOf(handle.status, handle.error, handle.what);
    // The port stays null unless a handle came back, so the outcome has to be looked at first.
    if (handle.handle)
        opened.port = std::make_unique<SystemPort>(std::move(handle.handle));
    return opened;
}

} // namespace sluicer

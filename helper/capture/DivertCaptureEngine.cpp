/*
 * Opens divert captures and ties their ends together through one shared stop signal. An open
 * prepares a stop for the new handle, runs the one-time sweep, asks the layer for a port and wraps
 * all of it in a handle. Giving the engine's stop then reaches each of those handles.
 */
#include "capture/DivertCaptureEngine.h"

#include "capture/DivertCaptureHandle.h"
#include "capture/SystemDivertLayer.h"
#include "processes/ExecutableName.h"

#include <cerrno>
#include <unistd.h>

namespace sluicer {

DivertCaptureEngine::DivertCaptureEngine(std::unique_ptr<DivertLayer> layer, pid_t self, NameOf nameOf)
    : m_layer(std::move(layer))
    , m_self(self)
    , m_nameOf(std::move(nameOf))
    , m_stop(std::make_shared<StopSignal>())
{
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
    // Set before the sweep, so a failed one is not tried again. A later sweep would also remove
    // the rules of handles already open here, because isStaleOwner counts our own pid as stale.
    m_sweepDone = true;
    m_swept = m_layer->sweep([this](pid_t owner) { return isStaleOwner(owner, m_self, m_nameOf); });
}

// The handle's stop comes first: rules that nothing could stop receiving from
// are never loaded.
CaptureEngine::Opened DivertCaptureEngine::open(const std::string& filter)
{
    auto stop = std::make_unique<StopSignal>();
    // The new stop also watches the engine's eventfd, so a receive needs to wait on a single stop
    // descriptor.
    if (!m_stop->isValid() || !stop->isValid() || !stop->alsoOn(m_stop->fd()))
        return {nullptr, {Status::Failed, "eventfd", EMFILE}};
    sweepOnce();
    // The number is used up even when the open fails.
    DivertLayer::Opened opened = m_layer->open(filter, m_nextHandle++);
    // A missing port must not reach the caller as Ready, so that case becomes a failure with EIO.
    if (!opened.port)
        return {nullptr,
            opened.outcome.status == Status::Ready ? Outcome{Status::Failed, "divert", EIO} : opened.outcome};
    return {std::make_unique<DivertCaptureHandle>(std::move(opened.port), std::move(stop), m_stop, m_tracking), {}};
}

void DivertCaptureEngine::stopWhenReadable(int fd)
{
    m_stop->alsoOn(fd);
}

void DivertCaptureEngine::shutdown()
{
    m_stop->give();
}

} // namespace sluicer

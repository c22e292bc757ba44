/*
 * Checks the layer of either engine kind for real, while receive() delivers no packet and its
 * result depends only on whether shutdown() was called.
 */
#include "LinuxCaptureEngine.h"

#include "CaptureLayers.h"

#include <cerrno>

namespace sluicer {

LinuxCaptureEngine::LinuxCaptureEngine(EngineKind kind)
    : m_kind(kind)
{
}

unsigned long LinuxCaptureEngine::version() const
{
    return m_kind == EngineKind::Frame ? FrameLayerVersion : 0;
}

CaptureEngine::Outcome LinuxCaptureEngine::checkPrerequisites()
{
    const platform::LayerCheck check
        = m_kind == EngineKind::Frame ? platform::frameLayerCheck() : platform::divertLayerCheck();
    if (check.present)
        return {};
    // A permission error says that access was refused, not that the piece is absent: EPERM gives
    // Blocked, while ENOENT, for example, gives Missing.
    const bool refused = check.error == EACCES || check.error == EPERM;
    return {refused ? Status::Blocked : Status::Missing, check.missing, check.error};
}

CaptureEngine::Outcome LinuxCaptureEngine::openUdpCapture(const std::string&)
{
    return {Status::Failed, std::string(engineName(m_kind)), ENOSYS};
}

CaptureEngine::Received LinuxCaptureEngine::receive(std::span<unsigned char>, std::size_t& length, CaptureInfo&)
{
    length = 0;
    return m_shutDown.load() ? Received::Closed : Received::Error;
}

void LinuxCaptureEngine::shutdown()
{
    m_shutDown.store(true);
}

void LinuxCaptureEngine::close()
{
}

} // namespace sluicer

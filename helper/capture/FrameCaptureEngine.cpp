#include "capture/FrameCaptureEngine.h"

#include "elevated/CaptureLayers.h"

#include <cerrno>

namespace sluicer {

FrameCaptureEngine::FrameCaptureEngine(EngineKind kind)
    : m_kind(kind)
{
}

unsigned long FrameCaptureEngine::version() const
{
    return m_kind == EngineKind::Frame ? FrameLayerVersion : 0;
}

CaptureEngine::Outcome FrameCaptureEngine::checkPrerequisites()
{
    const platform::LayerCheck check
        = m_kind == EngineKind::Frame ? platform::frameLayerCheck() : platform::divertLayerCheck();
    if (check.present)
        return {};
    const bool refused = check.error == EACCES || check.error == EPERM;
    return {refused ? Status::Blocked : Status::Missing, check.missing, check.error};
}

CaptureEngine::Outcome FrameCaptureEngine::openUdpCapture(const std::string&)
{
    return {Status::Failed, std::string(engineName(m_kind)), ENOSYS};
}

CaptureEngine::Received FrameCaptureEngine::receive(std::span<unsigned char>, std::size_t& length, CaptureInfo&)
{
    length = 0;
    return m_shutDown.load() ? Received::Closed : Received::Error;
}

void FrameCaptureEngine::shutdown()
{
    m_shutDown.store(true);
}

void FrameCaptureEngine::close()
{
}

} // namespace sluicer

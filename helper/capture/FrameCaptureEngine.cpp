#include "capture/FrameCaptureEngine.h"

#include "elevated/CaptureLayers.h"

#include <cerrno>

namespace sluicer {

CaptureEngine::Outcome FrameCaptureEngine::checkPrerequisites()
{
    const platform::LayerCheck check = platform::frameLayerCheck();
    if (check.present)
        return {};
    const bool refused = check.error == EACCES || check.error == EPERM;
    return {refused ? Status::Blocked : Status::Missing, check.missing, check.error};
}

CaptureEngine::Opened FrameCaptureEngine::open(const std::string&)
{
    return {nullptr, {Status::Failed, std::string(engineName(Offered.kind)), ENOSYS}};
}

} // namespace sluicer

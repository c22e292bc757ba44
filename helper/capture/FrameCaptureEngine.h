#pragma once

#include "capture/CaptureEngine.h"

namespace sluicer {

// The frame-layer engine ("ndis") of this build: its layer is checked for
// real (platform::frameLayerCheck), but capturing on the frame layer is not
// part of this build yet, so every open fails with ENOSYS and nothing is taken
// off the stack. What it offers is the frame engine's: a layer found and
// started as a whole, and the game's TCP delivered to the forwarder.
class FrameCaptureEngine : public CaptureEngine {
public:
    static constexpr unsigned long FrameLayerVersion = 1;
    static constexpr Capabilities Offered{EngineKind::Frame, LayerForm::Whole, TcpRedirection::Forwarder};

    Capabilities capabilities() const override { return Offered; }
    unsigned long version() const override { return FrameLayerVersion; }
    Outcome checkPrerequisites() override;
    Opened open(const std::string& filter) override;
    // Nothing ever receives here.
    void stopWhenReadable(int) override { }
    void shutdown() override { }
};

} // namespace sluicer

#pragma once

#include "capture/CaptureEngine.h"

#include <atomic>

namespace sluicer {

// The frame-layer engine ("ndis") of this build: its prerequisites are
// checked for real (platform::frameLayerCheck, or divertLayerCheck when asked
// for the divert kind); capturing on the frame layer is not part of this build
// yet, so opening fails with ENOSYS and nothing is taken off the stack. The
// divert kind captures through DivertCaptureEngine.
class FrameCaptureEngine : public CaptureEngine {
public:
    static constexpr unsigned long FrameLayerVersion = 1;

    explicit FrameCaptureEngine(EngineKind kind);

    EngineKind kind() const override { return m_kind; }
    unsigned long version() const override;
    Outcome checkPrerequisites() override;
    Outcome openUdpCapture(const std::string& filter) override;
    Received receive(std::span<unsigned char> buffer, std::size_t& length, CaptureInfo& info) override;
    void shutdown() override;
    void close() override;

private:
    EngineKind m_kind;
    std::atomic<bool> m_shutDown{false};
};

} // namespace sluicer

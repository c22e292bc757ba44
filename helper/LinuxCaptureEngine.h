#pragma once

#include "CaptureEngine.h"

#include <atomic>

namespace sluicer {

// The capture engine of this build on Linux. Its prerequisites are checked
// for real (platform::divertLayerCheck, platform::frameLayerCheck); capturing
// itself is not part of this build yet, so opening the capture fails with
// ENOSYS and nothing is ever taken off the stack.
class LinuxCaptureEngine : public CaptureEngine {
public:
    static constexpr unsigned long FrameLayerVersion = 1;

    explicit LinuxCaptureEngine(EngineKind kind);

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

#pragma once

#include "capture/CaptureHandle.h"
#include "capture/DivertLayer.h"
#include "capture/StopSignal.h"
#include "divert/ConnectionTracking.h"

#include <memory>

namespace sluicer {

// One capture of the divert engine, on a port of the divert layer.
//
// Its receive ends on its own shutdown(), on the engine's, and on whatever the
// engine was told to stop on: `stop` watches the engine's stop, which watches
// the rest. Both are given by a flag and an eventfd write, so shutdown() is
// safe from any thread. Injection goes through the layer's one injector, which
// every port shares. Answers are expected through the system's connection
// tracking when it could be had.
class DivertCaptureHandle : public CaptureHandle {
public:
    DivertCaptureHandle(std::unique_ptr<DivertLayer::Port> port, std::unique_ptr<StopSignal> stop,
        std::shared_ptr<const StopSignal> engineStop, std::shared_ptr<platform::ConnectionTracking> tracking);
    ~DivertCaptureHandle() override;
    DivertCaptureHandle(const DivertCaptureHandle&) = delete;
    DivertCaptureHandle& operator=(const DivertCaptureHandle&) = delete;

    Received receive(std::span<unsigned char> buffer, std::size_t& length, CaptureInfo& info) override;
    bool hasReadyPacket() const override { return m_port && m_port->hasReadyPacket(); }
    bool passOn(const CaptureInfo& info) override;
    bool consume(const CaptureInfo& info) override;
    int inject(std::span<unsigned char> packet, const CaptureInfo& info) override;
    void expectAnswers(const IpPacket& outbound) override;
    void shutdown() override;
    void close() override;

private:
    bool isStopped() const { return m_stop->isGiven() || m_engineStop->isGiven(); }

    std::unique_ptr<DivertLayer::Port> m_port;
    std::unique_ptr<StopSignal> m_stop;
    std::shared_ptr<const StopSignal> m_engineStop;
    std::shared_ptr<platform::ConnectionTracking> m_tracking;
};

} // namespace sluicer

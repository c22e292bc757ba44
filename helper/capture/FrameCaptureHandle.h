#pragma once

#include "capture/CaptureHandle.h"
#include "capture/StopSignal.h"

namespace sluicer {

class FrameCaptureEngine;

// The capture a started frame engine gives: the verdicts on the packet its
// reader is dispatching, and injections, go to the engine. Nothing is
// received here (the engine's reader hands packets on itself): receive()
// waits until the capture or its engine stops and answers Closed. close()
// stops the engine's capture; the engine outlives its capture.
class FrameCaptureHandle : public CaptureHandle {
public:
    FrameCaptureHandle(FrameCaptureEngine& engine, const StopSignal& engineStop);
    ~FrameCaptureHandle() override;
    FrameCaptureHandle(const FrameCaptureHandle&) = delete;
    FrameCaptureHandle& operator=(const FrameCaptureHandle&) = delete;

    Received receive(std::span<unsigned char> buffer, std::size_t& length, CaptureInfo& info) override;
    bool passOn(const CaptureInfo& info) override;
    bool consume(const CaptureInfo& info) override;
    // Checksums completed, then in a frame by the packet's origin.
    int inject(std::span<unsigned char> packet, const CaptureInfo& info) override;
    // The game's packets passed the firewall before the frame layer took
    // them: the answers' connection is already known.
    void expectAnswers(const IpPacket&) override { }
    void shutdown() override;
    void close() override;

private:
    FrameCaptureEngine* m_engine;
    const StopSignal& m_engineStop;
    StopSignal m_stop;
};

} // namespace sluicer

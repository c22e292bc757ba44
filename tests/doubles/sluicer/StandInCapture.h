#pragma once

#include "capture/CaptureHandle.h"
#include "CaptureRecord.h"

#include <atomic>
#include <memory>

// One capture of the stand-in engine. The UDP capture hands on the game's
// datagrams the test fed, one a receive; otherwise a receive waits until this
// capture, its engine or one of the descriptors the engine was told to stop
// on stops it. Verdicts, injections and expected answers go to the record.
class StandInCapture : public sluicer::CaptureHandle {
public:
    StandInCapture(std::shared_ptr<CaptureRecord> record, std::size_t index, bool takesFed);
    ~StandInCapture() override;
    StandInCapture(const StandInCapture&) = delete;
    StandInCapture& operator=(const StandInCapture&) = delete;

    Received receive(std::span<unsigned char> buffer, std::size_t& length, sluicer::CaptureInfo& info) override;
    bool passOn(const sluicer::CaptureInfo& info) override;
    bool consume(const sluicer::CaptureInfo& info) override;
    int inject(std::span<unsigned char> packet, const sluicer::CaptureInfo& info) override;
    void expectAnswers(const sluicer::IpPacket& outbound) override;
    void shutdown() override;
    void close() override;

private:
    bool isStopped() const;

    std::shared_ptr<CaptureRecord> m_record;
    std::size_t m_index;
    bool m_takesFed;
    std::atomic<bool> m_stopped{false};
    bool m_closed = false;
};

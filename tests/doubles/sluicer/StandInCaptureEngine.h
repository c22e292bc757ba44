#pragma once

#include "capture/CaptureEngine.h"
#include "capture/DivertCaptureEngine.h"
#include "CaptureRecord.h"

#include <memory>

// A capture engine the test drives. It offers what it is told (the divert
// engine's capabilities unless told otherwise), answers the layer check and
// each open as scripted, and gives out StandInCapture captures that keep what
// they saw in one CaptureRecord, which the test may hold too.
//
// A filter that names tcp is the TCP redirect's; any other, the game's UDP.
class StandInCaptureEngine : public sluicer::CaptureEngine {
public:
    static constexpr unsigned long Version = 0x2a;

    struct Script {
        Capabilities offered = sluicer::DivertCaptureEngine::Offered;
        Outcome prerequisites;
        Outcome udpOpening;
        Outcome tcpOpening;
    };

    StandInCaptureEngine();
    explicit StandInCaptureEngine(Script script, std::shared_ptr<CaptureRecord> record = std::make_shared<CaptureRecord>());

    Capabilities capabilities() const override { return m_script.offered; }
    unsigned long version() const override { return Version; }
    Outcome checkPrerequisites() override { return m_script.prerequisites; }
    Opened open(const std::string& filter) override;
    void stopWhenReadable(int fd) override;
    void shutdown() override;

    void setTcpOpening(Outcome outcome) { m_script.tcpOpening = std::move(outcome); }
    CaptureRecord& record() const { return *m_record; }

private:
    Script m_script;
    std::shared_ptr<CaptureRecord> m_record;
};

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
// A start as a whole gives one capture of the game's UDP.
class StandInCaptureEngine : public sluicer::CaptureEngine {
public:
    static constexpr unsigned long Version = 0x2a;

    struct Script {
        Capabilities offered = sluicer::DivertCaptureEngine::Offered;
        Outcome prerequisites;
        Outcome udpOpening;
        Outcome tcpOpening;
        Outcome wholeStart; // a layer started as a whole
        std::string injectionDevice;
    };

    StandInCaptureEngine();
    explicit StandInCaptureEngine(Script script, std::shared_ptr<CaptureRecord> record = std::make_shared<CaptureRecord>());

    Capabilities capabilities() const override { return m_script.offered; }
    unsigned long version() const override { return Version; }
    Outcome checkPrerequisites() override { return m_script.prerequisites; }
    Opened open(const std::string& filter) override;
    // Its capture is named "whole udp=<ranges> tcp=<ranges> relays=<addresses>"
    // and hands on the fed datagrams as the UDP capture does.
    Opened start(WholeCapture capture) override;
    std::string injectionDevice() const override { return m_script.injectionDevice; }
    void stopWhenReadable(int fd) override;
    void shutdown() override;

    void setTcpOpening(Outcome outcome) { m_script.tcpOpening = std::move(outcome); }
    CaptureRecord& record() const { return *m_record; }

private:
    Script m_script;
    std::shared_ptr<CaptureRecord> m_record;
};

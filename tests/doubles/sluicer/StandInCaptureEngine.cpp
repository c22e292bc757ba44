/*
 * Opens captures as scripted and gives each the engine's record, so their datagrams, verdicts and
 * stops meet in one place. The test can hold that record beyond the engine's life.
 */
#include "StandInCaptureEngine.h"

#include "StandInCapture.h"

StandInCaptureEngine::StandInCaptureEngine()
    : StandInCaptureEngine(Script{})
{
}

StandInCaptureEngine::StandInCaptureEngine(Script script, std::shared_ptr<CaptureRecord> record)
    : m_script(std::move(script))
    , m_record(std::move(record))
{
}

sluicer::CaptureEngine::Opened StandInCaptureEngine::open(const std::string& filter)
{
    const bool isTcp = filter.find("tcp") != std::string::npos;
    const Outcome outcome = isTcp ? m_script.tcpOpening : m_script.udpOpening;
    // A refused opening leaves no trace in the record's captures.
    if (outcome.status != Status::Ready)
        return {nullptr, outcome};
    // The index from noteOpened lets the capture mark its own entry closed later. Only a filter
    // without "tcp" takes fed datagrams.
    return {std::make_unique<StandInCapture>(m_record, m_record->noteOpened(filter), !isTcp), {}};
}

void StandInCaptureEngine::stopWhenReadable(int fd)
{
    m_record->alsoStopOn(fd);
}

void StandInCaptureEngine::shutdown()
{
    // Reaches every capture sharing the record, including ones opened afterwards.
    m_record->shutDown();
}

sluicer::CaptureEngine::Opened StandInCaptureEngine::start(WholeCapture capture)
{
    if (m_script.wholeStart.status != Status::Ready)
        return {nullptr, m_script.wholeStart};
    const std::string name = "whole udp=" + std::to_string(capture.udpRanges.size())
        + " tcp=" + std::to_string(capture.tcpRanges.size()) + " relays=" + std::to_string(capture.relayAddresses.size());
    return {std::make_unique<StandInCapture>(m_record, m_record->noteOpened(name), true), {}};
}

#pragma once

#include "capture/CaptureEngine.h"

#include <condition_variable>
#include <mutex>

// A capture engine the test drives: it answers the prerequisite check and the
// open as told, and a receive blocks until shutdown().
class StandInCaptureEngine : public sluicer::CaptureEngine {
public:
    StandInCaptureEngine(sluicer::EngineKind kind, Outcome prerequisites, Outcome open = {})
        : m_kind(kind)
        , m_prerequisites(std::move(prerequisites))
        , m_open(std::move(open))
    {
    }

    sluicer::EngineKind kind() const override { return m_kind; }
    unsigned long version() const override { return 0x2a; }
    Outcome checkPrerequisites() override { return m_prerequisites; }
    Outcome openUdpCapture(const std::string&) override { return m_open; }

    Received receive(std::span<unsigned char>, std::size_t& length, sluicer::CaptureInfo&) override
    {
        length = 0;
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_shutDown; });
        return Received::Closed;
    }

    void shutdown() override
    {
        const std::lock_guard guard(m_lock);
        m_shutDown = true;
        m_changed.notify_all();
    }

    void close() override { }

private:
    sluicer::EngineKind m_kind;
    Outcome m_prerequisites;
    Outcome m_open;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_shutDown = false;
};

/*
 * Carries samples and the stop request between a sampling thread and its owner, under one mutex.
 */
#include "latency/PingSamplingRun.h"

#include <utility>

PingSamplingRun::PingSamplingRun(Target target)
    : m_target(std::move(target))
{
}

void PingSamplingRun::requestStop()
{
    {
        // Without the lock, a stop could fall between the sleeper's check and its wait, and the
        // wake-up would be lost.
        const std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    m_wake.notify_all();
}

bool PingSamplingRun::sleepFor(std::chrono::milliseconds interval)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, interval, [this] { return m_stopRequested.load(); });
}

void PingSamplingRun::post(int rttMs)
{
    const std::lock_guard lock(m_mutex);
    if (m_target)
        m_target(rttMs);
}

void PingSamplingRun::detach()
{
    const std::lock_guard lock(m_mutex);
    m_target = nullptr;
}

/*
 * Passes a QTimer's timeouts on as fired() and maps arming, disarming and the interval query to
 * that timer, which starts out stopped.
 */
#include "sluicer/WatchTimer.h"

WatchTimer::WatchTimer(QObject* parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &WatchTimer::fired);
}

void WatchTimer::arm(std::chrono::milliseconds interval)
{
    m_timer.start(interval);
}

void WatchTimer::disarm()
{
    m_timer.stop();
}

std::chrono::milliseconds WatchTimer::armedInterval() const
{
    return m_timer.isActive() ? m_timer.intervalAsDuration() : std::chrono::milliseconds::zero();
}

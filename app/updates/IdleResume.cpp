/*
 * Debounces idleness with one single-shot timer, which a connected or busy report stops.
 */
#include "updates/IdleResume.h"

IdleResume::IdleResume(std::function<void()> action, QObject* parent)
    : QObject(parent)
    , m_action(std::move(action))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_action)
            m_action();
    });
}

void IdleResume::sessionStateChanged(bool connected, bool busy)
{
    if (connected || busy) {
        m_timer.stop();
        return;
    }
    // Restarts a running timer, so a repeated idle report begins the full delay again.
    m_timer.start();
}

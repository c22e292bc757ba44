#pragma once

#include "common/AppClock.h"

#include <QtGlobal>

// The application's clock, moved by the test: both readings together as time
// passes, or the wall clock alone, as when the system's time is set. The two
// start far apart, so a class that reads the wrong one shows it in any time
// it keeps or reports.
class ManualAppClock : public AppClock {
public:
    // Some hours after boot, and a wall time in 2027.
    static constexpr qint64 StartMonotonicMs = 5'000'000;
    static constexpr qint64 StartWallMs = 1'800'000'000'000;

    qint64 monotonicMs() const override { return m_monotonicMs; }
    qint64 wallMs() const override { return m_wallMs; }

    // Time passes. Never backwards: that is no monotonic clock.
    void advanceMs(qint64 ms)
    {
        if (ms < 0)
            qFatal("ManualAppClock: time does not pass backwards (%lld ms)", static_cast<long long>(ms));
        m_monotonicMs += ms;
        m_wallMs += ms;
    }
    // Time passes until `ms` have passed since the clock was made.
    void advanceToMs(qint64 ms) { advanceMs(ms - elapsedMs()); }
    qint64 elapsedMs() const { return m_monotonicMs - StartMonotonicMs; }

    // The system's time is set, forward or back; no time passes.
    void stepWallMs(qint64 ms) { m_wallMs += ms; }

private:
    qint64 m_monotonicMs = StartMonotonicMs;
    qint64 m_wallMs = StartWallMs;
};

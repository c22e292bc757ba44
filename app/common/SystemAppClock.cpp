/*
 * Durations come from the steady clock, dates from Qt's wall clock, both in whole milliseconds.
 */
#include "common/SystemAppClock.h"

#include <QDateTime>

#include <chrono>

qint64 SystemAppClock::monotonicMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 SystemAppClock::wallMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

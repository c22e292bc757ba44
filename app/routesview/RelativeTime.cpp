/*
 * Words the time between two millisecond stamps, picking the unit by thresholds in seconds before
 * rounding. Negative gaps are clamped to zero.
 */
#include "routesview/RelativeTime.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Minute = 60;
constexpr double Hour = 3600;
constexpr double Day = 86400;
// Under this many seconds a moment is now.
constexpr double NowFor = 90;

long long rounded(double value)
{
    return static_cast<long long>(std::floor(value + 0.5));
}

} // namespace

QString RelativeTime::ago(qint64 seenAt, qint64 now)
{
    if (seenAt == 0)
        return {};
    const double seconds = std::max(0.0, double(now - seenAt) / 1000.0);
    // The shortest gap worded in minutes is 90 s, which is 1.5 and rounds to 2.
    if (seconds < NowFor)
        return justNow();
    // The unit is chosen before rounding, so 3599 s reads 60 min, not 1 h.
    if (seconds < Hour)
        return tr("há %1 min").arg(rounded(seconds / Minute));
    if (seconds < Day)
        return tr("há %1 h").arg(rounded(seconds / Hour));
    const long long days = rounded(seconds / Day);
    return days == 1 ? tr("há %1 dia").arg(days) : tr("há %1 dias").arg(days);
}

QString RelativeTime::justNow()
{
    return tr("agora");
}

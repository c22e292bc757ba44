/*
 * Reads the system's clocks afresh on each call and keeps no state between calls.
 */
#include "common/SystemClock.h"

#include "common/Clocks.h"

#include <ctime>

namespace sluicer {

std::int64_t SystemClock::steadyMicros() const
{
    // The qualification picks the free function; unqualified, the method would call itself.
    return sluicer::steadyMicros();
}

std::uint64_t SystemClock::unixMicros() const
{
    return static_cast<std::uint64_t>(sluicer::unixMicros());
}

std::uint64_t SystemClock::tickMillis() const
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000U + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000U;
}

} // namespace sluicer

#pragma once

#include <chrono>
#include <cstdint>

namespace sluicer {

// The three clocks of sluicer: monotonic microseconds for durations, and the
// wall clock since 1970-01-01 UTC for times that travel or expire.
inline std::int64_t steadyMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

inline std::int64_t unixMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

inline std::int64_t unixMillis()
{
    return unixMicros() / 1000;
}

} // namespace sluicer

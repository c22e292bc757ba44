#pragma once

#include <chrono>
#include <cstdint>

namespace sluicer {

// Monotonic microseconds for durations, and the wall clock since 1970-01-01
// UTC for times that are written out or travel. The wall clock is never used
// for a duration: setting the system's time steps it either way. Code whose
// timing is tested takes these through Clock instead.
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

} // namespace sluicer

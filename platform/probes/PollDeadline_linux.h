#pragma once

#include <chrono>

namespace platform::probes {

using Clock = std::chrono::steady_clock;

// poll(2)'s time-out for a wait that ends at `deadline`: whole milliseconds
// rounded up, so poll never wakes before it, and 0 once it has passed.
inline int pollMillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace platform::probes

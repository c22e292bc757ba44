#pragma once

#include "common/Clock.h"

namespace sluicer {

// The system's clocks; holds nothing, so any number of them agree.
class SystemClock : public Clock {
public:
    std::int64_t steadyMicros() const override;
    std::uint64_t unixMicros() const override;
    std::uint64_t tickMillis() const override;
};

} // namespace sluicer

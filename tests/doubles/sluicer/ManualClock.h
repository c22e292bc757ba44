#pragma once

#include "common/Clock.h"

#include <atomic>
#include <cstdint>

// sluicer's clocks, moved by the test: all three together as time passes, or
// the wall clock alone, as when the system's time is set.
class ManualClock : public sluicer::Clock {
public:
    std::int64_t steadyMicros() const override { return m_steady.load(); }
    std::uint64_t unixMicros() const override { return m_unix.load(); }
    std::uint64_t tickMillis() const override { return m_tick.load(); }

    void advanceMs(std::uint64_t ms)
    {
        m_tick += ms;
        m_unix += ms * 1000;
        m_steady += static_cast<std::int64_t>(ms * 1000);
    }

    // Forward or back; time itself does not pass.
    void stepWallMs(std::int64_t ms) { m_unix += static_cast<std::uint64_t>(ms * 1000); }

private:
    std::atomic<std::int64_t> m_steady{5'000'000};
    std::atomic<std::uint64_t> m_unix{1'800'000'000'000'000ULL};
    std::atomic<std::uint64_t> m_tick{100'000};
};

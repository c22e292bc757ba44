#pragma once

#include <cstdint>

namespace sluicer {

// sluicer's clocks behind one seam, so that timing rules can be tested without
// sleeping and a clock can be stepped alone:
//   steady microseconds: durations (idle expiry of flows and TCP entries, the
//       owner-table reload, the game's round trips); never jumps
//   the wall clock in Unix microseconds: only times that are written out or
//       travel (sequence starts, time pings); may step either way at any time
//   the system tick in milliseconds since boot: the tunnel's timers (session
//       expiry, hello retry, refusal, keepalive), counting through a suspend
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t steadyMicros() const = 0;
    virtual std::uint64_t unixMicros() const = 0;
    virtual std::uint64_t tickMillis() const = 0;

    std::int64_t steadyMillis() const { return steadyMicros() / 1000; }
};

} // namespace sluicer

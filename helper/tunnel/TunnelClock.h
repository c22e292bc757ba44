#pragma once

#include <cstdint>

namespace sluicer {

// The tunnel's three clocks behind one seam, so its timing rules can be tested
// without sleeping: steady microseconds (round trips of the game), the wall
// clock in Unix microseconds (sequence starts, time pings) and the system
// tick in milliseconds since boot (expiry, hello retry, refusal, keepalive).
class TunnelClock {
public:
    virtual ~TunnelClock() = default;
    virtual std::int64_t steadyMicros() const = 0;
    virtual std::uint64_t unixMicros() const = 0;
    virtual std::uint64_t tickMillis() const = 0;
};

// The real clocks; the tick counts from boot and keeps counting in suspend.
class SystemTunnelClock : public TunnelClock {
public:
    std::int64_t steadyMicros() const override;
    std::uint64_t unixMicros() const override;
    std::uint64_t tickMillis() const override;
};

} // namespace sluicer

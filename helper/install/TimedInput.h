#pragma once

#include "common/Clock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace updateinstall {

// Reads of the caller's stream that give up once nothing has arrived for the
// stall limit, and once the stream has fallen behind the pace it was given
// (keepUp): the elevated side never waits for ever on its caller, nor for as
// long as a caller that sends a byte now and then likes.
class TimedInput {
public:
    enum class Status {
        Data,
        End,     // the stream ended
        Failed,  // a read error (errno in error())
        Stalled, // nothing arrived within the stall limit, or the stream fell behind its pace
    };

    // The clock's steady microseconds time the pace.
    TimedInput(int fd, std::chrono::milliseconds stallLimit, const sluicer::Clock& clock);

    // From now on everything still to come must arrive within `allowance`,
    // extended by one second for every `bytesPerSecond` bytes that arrive
    // (none for 0): a stream that keeps up with that rate is never cut, and
    // one that falls behind is, at its next read, whatever it still sends.
    void keepUp(std::chrono::milliseconds allowance, std::uint64_t bytesPerSecond = 0);

    // Up to `size` bytes into `buffer`; their count in `got` when Data.
    Status read(char* buffer, std::size_t size, std::size_t& got);
    // Exactly `size` bytes; End when the stream ends before.
    Status readExactly(char* buffer, std::size_t size);
    int error() const { return m_error; }

private:
    // Milliseconds that a read may still wait for data; 0 once behind the pace.
    std::int64_t waitLeftMs() const;

    int m_fd;
    std::chrono::milliseconds m_stallLimit;
    const sluicer::Clock& m_clock;
    bool m_paced = false;
    std::int64_t m_paceStartMicros = 0;
    std::int64_t m_allowanceMicros = 0;
    std::uint64_t m_bytesPerSecond = 0;
    std::uint64_t m_bytesSincePace = 0;
    int m_error = 0;
};

} // namespace updateinstall

#pragma once

#include <chrono>
#include <cstddef>

namespace updateinstall {

// Reads of the caller's stream that give up once nothing has arrived for the
// stall limit: the elevated side never waits for ever on its caller.
class TimedInput {
public:
    enum class Status {
        Data,
        End,     // the stream ended
        Failed,  // a read error (errno in error())
        Stalled, // nothing arrived within the limit
    };

    TimedInput(int fd, std::chrono::milliseconds stallLimit);

    // Up to `size` bytes into `buffer`; their count in `got` when Data.
    Status read(char* buffer, std::size_t size, std::size_t& got);
    // Exactly `size` bytes; End when the stream ends before.
    Status readExactly(char* buffer, std::size_t size);
    int error() const { return m_error; }

private:
    int m_fd;
    std::chrono::milliseconds m_stallLimit;
    int m_error = 0;
};

} // namespace updateinstall

/*
 * Reads a descriptor through poll so that each wait has an end. waitLeftMs combines the stall
 * limit with the deadline of the pace, read waits at most that long and credits the bytes that
 * arrive, and the credit moves the deadline for the next read. keepUp starts a fresh pace and
 * forgets the start and count of the one before.
 */
#include "install/TimedInput.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace updateinstall {

namespace {

constexpr std::int64_t MicrosPerSecond = 1'000'000;
constexpr std::int64_t MicrosPerMilli = 1000;

} // namespace

TimedInput::TimedInput(int fd, std::chrono::milliseconds stallLimit, const sluicer::Clock& clock)
    : m_fd(fd)
    , m_stallLimit(stallLimit)
    , m_clock(clock)
{
}

void TimedInput::keepUp(std::chrono::milliseconds allowance, std::uint64_t bytesPerSecond)
{
    m_paced = true;
    m_paceStartMicros = m_clock.steadyMicros();
    m_allowanceMicros = std::int64_t(allowance.count()) * MicrosPerMilli;
    m_bytesPerSecond = bytesPerSecond;
    m_bytesSincePace = 0;
}

std::int64_t TimedInput::waitLeftMs() const
{
    const std::int64_t stall = std::int64_t(m_stallLimit.count());
    if (!m_paced)
        return stall;
    // Whole bytes earn their time: the package's size at the least rate stays
    // far below what this holds.
    const std::int64_t earned = m_bytesPerSecond == 0
        ? 0
        : std::int64_t(m_bytesSincePace * std::uint64_t(MicrosPerSecond) / m_bytesPerSecond);
    // At 1048576 bytes per second, 3145728 bytes earn 3000000 microseconds, which puts the
    // deadline 3 seconds past the allowance.
    const std::int64_t left = m_paceStartMicros + m_allowanceMicros + earned - m_clock.steadyMicros();
    if (left <= 0)
        return 0;
    // Rounded up: 1500 microseconds left give 2 ms, and 1 microsecond gives 1 ms instead of a 0
    // that read would take for a stall.
    return std::min(stall, (left + MicrosPerMilli - 1) / MicrosPerMilli);
}

TimedInput::Status TimedInput::read(char* buffer, std::size_t size, std::size_t& got)
{
    got = 0;
    for (;;) {
        // Behind the pace, even bytes that are there are late: a trickle ends
        // here, not once it has all been sent.
        const std::int64_t waitMs = waitLeftMs();
        if (waitMs <= 0)
            return Status::Stalled;
        pollfd ready{m_fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(waitMs));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0) {
            m_error = errno;
            return Status::Failed;
        }
        if (polled == 0)
            return Status::Stalled;
        // poll also wakes for a hang-up or an error; this read then tells which it is, so revents
        // is not looked at.
        const ssize_t count = ::read(m_fd, buffer, size);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count < 0) {
            m_error = errno;
            return Status::Failed;
        }
        // A size of 0 would end up here too, so callers must ask for at least one byte.
        if (count == 0)
            return Status::End;
        got = std::size_t(count);
        m_bytesSincePace += got;
        return Status::Data;
    }
}

// Collects the pieces in which a stream may deliver. On a status other than Data, the pieces
// already taken are gone from the stream; a size of 0 gives Data without reading.
TimedInput::Status TimedInput::readExactly(char* buffer, std::size_t size)
{
    while (size > 0) {
        std::size_t got = 0;
        const Status status = read(buffer, size, got);
        if (status != Status::Data)
            return status;
        buffer += got;
        size -= got;
    }
    return Status::Data;
}

} // namespace updateinstall

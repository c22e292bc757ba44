#pragma once

#include <bitset>
#include <cstdint>

// The exit relay's memory of the sequence numbers a session's data came
// with, so that the copies of a packet that came by several paths go to the
// server once. It keeps the last Span numbers below the highest seen, in a
// fixed space however long the session: a number further back than that
// counts as seen, since its first copy is long past.
class SequenceWindow {
public:
    static constexpr std::uint64_t Span = 4096;

    // True the first time `sequence` is offered.
    bool firstTime(std::uint64_t sequence);

private:
    std::bitset<Span> m_seen;
    std::uint64_t m_highest = 0;
    bool m_any = false;
};

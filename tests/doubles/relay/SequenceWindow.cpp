/*
 * Tells first arrivals from repeats with a ring of bits, one slot per sequence number modulo Span.
 */
#include "SequenceWindow.h"

bool SequenceWindow::firstTime(std::uint64_t sequence)
{
    if (!m_any || sequence > m_highest) {
        const std::uint64_t ahead = m_any ? sequence - m_highest : Span;
        if (ahead >= Span) {
            m_seen.reset();
        } else {
            // Skipped numbers take over slots used Span earlier: going from 4100 to 4103 clears 5
            // and 6.
            for (std::uint64_t s = m_highest + 1; s < sequence; ++s)
                m_seen.reset(s % Span);
        }
        m_highest = sequence;
        m_any = true;
        m_seen.set(sequence % Span);
        return true;
    }
    if (m_highest - sequence >= Span)
        return false;
    const std::size_t bit = sequence % Span;
    if (m_seen.test(bit))
        return false;
    m_seen.set(bit);
    return true;
}

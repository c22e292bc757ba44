/*
 * Tracks accepted sequence numbers in a ring of bits that is cleared piecemeal as the highest
 * number advances.
 */
#include "tunnel/ReplayWindow.h"

namespace sluicer {

void ReplayWindow::reset()
{
    m_highest = 0;
    m_bits.fill(0);
}

bool ReplayWindow::check(std::uint64_t sequence) const
{
    if (sequence == 0)
        return false;
    if (sequence > m_highest)
        return true;
    // With 2000 as the highest, 977 is still looked up and 976 is refused.
    if (m_highest - sequence >= Size)
        return false;
    return !isSet(sequence);
}

void ReplayWindow::update(std::uint64_t sequence)
{
    if (sequence > m_highest) {
        if (sequence - m_highest >= Size) {
            m_bits.fill(0);
        } else {
            // Skipped numbers reuse the bits of numbers 1024 older; a bit left set would make a
            // late first arrival look like a repeat.
            for (std::uint64_t skipped = m_highest + 1; skipped < sequence; ++skipped)
                setBit(skipped, false);
        }
        m_highest = sequence;
    }
    // A number already behind the window would mark a newer one's bit, so check() must have passed
    // first.
    setBit(sequence, true);
}

bool ReplayWindow::isSet(std::uint64_t sequence) const
{
    const std::uint64_t word = m_bits[(sequence / WordBits) % Words];
    return ((word >> (sequence % WordBits)) & 1U) != 0;
}

void ReplayWindow::setBit(std::uint64_t sequence, bool value)
{
    std::uint64_t& word = m_bits[(sequence / WordBits) % Words];
    const std::uint64_t mask = std::uint64_t{1} << (sequence % WordBits);
    word = value ? (word | mask) : (word & ~mask);
}

} // namespace sluicer

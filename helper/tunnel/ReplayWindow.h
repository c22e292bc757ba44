#pragma once

#include <array>
#include <cstdint>

namespace sluicer {

// Which sequence numbers of one relay session were already accepted: the
// highest, and a 1024-bit map in which number s uses bit s mod 1024. Consult
// check() before opening a packet and update() only after it authenticated,
// so a forged packet cannot move the window. Not locked: its path's lock
// guards it.
class ReplayWindow {
public:
    static constexpr std::uint64_t Size = 1024;

    void reset();
    // Sequence 0 and anything 1024 or more below the highest are refused; a
    // number inside the window is accepted once.
    bool check(std::uint64_t sequence) const;
    void update(std::uint64_t sequence);

    std::uint64_t highest() const { return m_highest; }

private:
    static constexpr std::uint64_t WordBits = 64;
    static constexpr std::size_t Words = Size / WordBits;

    bool isSet(std::uint64_t sequence) const;
    void setBit(std::uint64_t sequence, bool value);

    std::uint64_t m_highest = 0;
    std::array<std::uint64_t, Words> m_bits{};
};

} // namespace sluicer

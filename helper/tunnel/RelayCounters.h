#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace sluicer {

// The tunnel's figures for the StatLine, counted from the start of the run.
// Arrival index: the path a packet came in on, the eighth and later paths
// counting as index 7. Lock-free; read by the stats thread.
class RelayCounters {
public:
    static constexpr std::size_t ArrivalSlots = 8;

    void countFirst(std::size_t arrival) { ++m_first[slot(arrival)]; }
    void countRepeat(std::size_t arrival) { ++m_repeats[slot(arrival)]; }
    void countRejected() { ++m_rejected; }
    void setRoundTripMs(std::int64_t ms) { m_roundTripMs.store(ms); }
    void setQosOn() { m_qosOn.store(true); }

    std::uint64_t first(std::size_t arrival) const { return m_first[slot(arrival)].load(); }
    std::uint64_t repeats(std::size_t arrival) const { return m_repeats[slot(arrival)].load(); }
    std::uint64_t rejected() const { return m_rejected.load(); }
    std::int64_t roundTripMs() const { return m_roundTripMs.load(); }
    bool isQosOn() const { return m_qosOn.load(); }

    // "first/repeats" per path, exit first, at most eight; "-" for the exit
    // path alone.
    std::string pathsText(std::size_t pathCount) const;

private:
    static std::size_t slot(std::size_t arrival) { return arrival < ArrivalSlots ? arrival : ArrivalSlots - 1; }

    std::array<std::atomic<std::uint64_t>, ArrivalSlots> m_first{};
    std::array<std::atomic<std::uint64_t>, ArrivalSlots> m_repeats{};
    std::atomic<std::uint64_t> m_rejected{0};
    std::atomic<std::int64_t> m_roundTripMs{-1};
    std::atomic<bool> m_qosOn{false};
};

} // namespace sluicer

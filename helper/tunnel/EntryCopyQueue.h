#pragma once

#include "base/WakeEvent.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <vector>

namespace sluicer {

// Sealed exit packets on their way from the capture thread to the thread that
// wraps them for the entry relays: one writer, one reader, fixed slots made at
// start. The writer stages packets and publishes them once their direct copies
// left, so the reader never sends a wrapped copy before the exit relay's own;
// the reader releases packets only once it sent their copies, so an empty
// queue means every copy is on its way.
class EntryCopyQueue {
public:
    static constexpr std::size_t SlotSize = 2048;

    explicit EntryCopyQueue(std::size_t capacity);
    EntryCopyQueue(const EntryCopyQueue&) = delete;
    EntryCopyQueue& operator=(const EntryCopyQueue&) = delete;

    // Writer. false when the queue is full or the packet longer than a slot.
    bool stage(const unsigned char* packet, std::size_t length);
    // What was staged becomes readable; a waiting reader is woken.
    void publish();
    // Nothing published waits to be released.
    bool isEmpty() const;

    // Reader: the published packets, oldest first.
    std::size_t available() const;
    const unsigned char* packet(std::size_t index, std::size_t& length) const;
    void release(std::size_t count);
    // Until something is published, `stopFd` is readable or `timeout` passed.
    void wait(int stopFd, std::chrono::milliseconds timeout);

private:
    std::size_t m_capacity;
    std::vector<unsigned char> m_slots;
    std::vector<std::size_t> m_lengths;
    std::size_t m_staged = 0;                 // writer only
    alignas(64) std::atomic<std::size_t> m_published{0};
    alignas(64) std::atomic<std::size_t> m_released{0};
    std::atomic<bool> m_readerWaits{false};
    platform::WakeEvent m_wake;
};

} // namespace sluicer

/*
 * Passes packets from one writer thread to one reader thread through a ring of fixed slots, using
 * three running counters: staged, published and released. The writer copies packets in and makes
 * all staged ones visible with a single store; the reader indexes from the oldest and gives slots
 * back by advancing the released count. A counter modulo the capacity names the slot, so full and
 * empty differ without a spare slot.
 */
#include "tunnel/EntryCopyQueue.h"

#include <cstring>
#include <poll.h>

namespace sluicer {

EntryCopyQueue::EntryCopyQueue(std::size_t capacity)
    : m_capacity(capacity == 0 ? 1 : capacity)
    , m_slots(m_capacity * SlotSize)
    , m_lengths(m_capacity, 0)
{
}

bool EntryCopyQueue::stage(const unsigned char* packet, std::size_t length)
{
    // Unpublished packets take room too: with capacity 4, 6 staged and 2 released, the packet is
    // refused. The acquire load pairs with release(), so the reader is done with a slot before it
    // is overwritten.
    if (length > SlotSize || m_staged - m_released.load(std::memory_order_acquire) >= m_capacity)
        return false;
    const std::size_t slot = m_staged % m_capacity;
    std::memcpy(m_slots.data() + slot * SlotSize, packet, length);
    m_lengths[slot] = length;
    ++m_staged;
    return true;
}

// The store and the load are sequentially consistent, as are the reader's in
// wait(): either the reader sees the packets or the writer sees it waiting.
void EntryCopyQueue::publish()
{
    if (m_published.load(std::memory_order_relaxed) == m_staged)
        return;
    m_published.store(m_staged);
    if (m_readerWaits.load() && m_readerWaits.exchange(false))
        m_wake.signal();
}

bool EntryCopyQueue::isEmpty() const
{
    return m_released.load(std::memory_order_acquire) == m_published.load(std::memory_order_relaxed);
}

std::size_t EntryCopyQueue::available() const
{
    return m_published.load(std::memory_order_acquire) - m_released.load(std::memory_order_relaxed);
}

const unsigned char* EntryCopyQueue::packet(std::size_t index, std::size_t& length) const
{
    const std::size_t slot = (m_released.load(std::memory_order_relaxed) + index) % m_capacity;
    length = m_lengths[slot];
    return m_slots.data() + slot * SlotSize;
}

void EntryCopyQueue::release(std::size_t count)
{
    m_released.store(m_released.load(std::memory_order_relaxed) + count, std::memory_order_release);
}

void EntryCopyQueue::wait(int stopFd, std::chrono::milliseconds timeout)
{
    m_readerWaits.store(true);
    if (m_published.load() != m_released.load(std::memory_order_relaxed)) {
        // A writer that already took the flag may still signal. That only ends the next poll
        // early, so the reader must check available() after wait().
        m_readerWaits.store(false);
        return;
    }
    pollfd watched[2] = {{m_wake.fd(), POLLIN, 0}, {stopFd, POLLIN, 0}};
    ::poll(watched, 2, static_cast<int>(timeout.count()));
    m_readerWaits.store(false);
    m_wake.clear();
}

} // namespace sluicer

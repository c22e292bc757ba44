#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// The newest samples up to a capacity fixed at construction: appending to a
// full ring drops the oldest. Its storage is made once, so appending never
// allocates. Index 0 is the oldest sample held.
class SampleRing {
public:
    explicit SampleRing(std::size_t capacity)
        : m_slots(capacity)
    {
    }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_slots.size(); }
    bool isEmpty() const { return m_size == 0; }

    void append(int value)
    {
        if (m_slots.empty())
            return;
        const std::size_t end = (m_first + m_size) % m_slots.size();
        m_slots[end] = value;
        if (m_size < m_slots.size())
            ++m_size;
        else
            m_first = (m_first + 1) % m_slots.size();
    }

    void clear()
    {
        m_first = 0;
        m_size = 0;
    }

    int at(std::size_t index) const { return m_slots[(m_first + index) % m_slots.size()]; }

    // Calls visit(value) for the samples from index first on, oldest first,
    // walking the two runs of storage without a modulo per sample.
    template <typename Visit>
    void forEachFrom(std::size_t first, Visit&& visit) const
    {
        if (first >= m_size)
            return;
        const std::size_t start = (m_first + first) % m_slots.size();
        const std::size_t count = m_size - first;
        const std::size_t headRun = std::min(count, m_slots.size() - start);
        for (std::size_t i = 0; i < headRun; ++i)
            visit(m_slots[start + i]);
        for (std::size_t i = 0; i < count - headRun; ++i)
            visit(m_slots[i]);
    }

    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        forEachFrom(0, std::forward<Visit>(visit));
    }

private:
    std::vector<int> m_slots;
    std::size_t m_first = 0;
    std::size_t m_size = 0;
};

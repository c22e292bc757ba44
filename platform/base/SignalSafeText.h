#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Builds text inside a signal handler: a caller's fixed buffer, no allocation,
// no locale, no stdio. The text stays NUL-terminated; what does not fit is
// dropped and remembered, so a caller can refuse a cut-off path.
class SignalSafeText {
public:
    static constexpr std::size_t MaxDecimalDigits = 20;

    SignalSafeText(char* buffer, std::size_t size)
        : m_buffer(buffer)
        , m_size(size)
    {
        if (m_size > 0)
            m_buffer[0] = '\0';
    }

    SignalSafeText& text(const char* value)
    {
        while (*value)
            put(*value++);
        return *this;
    }

    SignalSafeText& decimal(std::uint64_t value)
    {
        char digits[MaxDecimalDigits];
        const std::size_t count = decimalDigits(value, digits);
        for (std::size_t i = 0; i < count; ++i)
            put(digits[i]);
        return *this;
    }

    void put(char c)
    {
        if (m_used + 1 >= m_size) {
            m_complete = false;
            return;
        }
        m_buffer[m_used++] = c;
        m_buffer[m_used] = '\0';
    }

    bool isComplete() const { return m_complete; }
    std::size_t size() const { return m_used; }

    // The decimal digits of value, most significant first; their count.
    static std::size_t decimalDigits(std::uint64_t value, char (&digits)[MaxDecimalDigits])
    {
        char reversed[MaxDecimalDigits];
        std::size_t count = 0;
        do {
            reversed[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (std::size_t i = 0; i < count; ++i)
            digits[i] = reversed[count - 1 - i];
        return count;
    }

private:
    char* m_buffer;
    std::size_t m_size;
    std::size_t m_used = 0;
    bool m_complete = true;
};

} // namespace platform

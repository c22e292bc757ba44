/*
 * Turns text into numbers that stop at a limit instead of overflowing. The readers share one digit
 * loop, which moves the caller's position past the digits it takes. The signed reader skips blanks
 * and a sign first and ignores what follows the digits, while the strict reader compares the final
 * position with the text's length to refuse anything left over.
 */
#include "common/DecimalText.h"

#include <limits>

namespace sluicer::DecimalText {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLeadingBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Accumulates digits from pos on into a magnitude that stops growing at limit.
std::uint64_t saturatedDigits(std::string_view text, std::size_t& pos, std::uint64_t limit)
{
    std::uint64_t value = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        const auto digit = static_cast<std::uint64_t>(text[pos] - '0');
        // The test comes before the multiplication, so nothing wraps. With limit 25 and value 2,
        // digit 5 gives (25 - 5) / 10 = 2 and the value becomes 25; digit 6 gives 1, so it is held
        // at 25. Once at the limit it stays there, but the remaining digits are still consumed.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return value;
}

} // namespace

std::int64_t leadingNumber(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && isLeadingBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    constexpr auto maxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative side reaches one further, since the int64 minimum has a magnitude of 2^63.
    const std::uint64_t magnitude = saturatedDigits(text, pos, negative ? maxPositive + 1 : maxPositive);
    if (!negative)
        return static_cast<std::int64_t>(magnitude);
    // A magnitude of 2^63 does not fit in int64, so it can't be cast and negated like the others.
    return magnitude > maxPositive ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
}

std::uint16_t leadingPort(std::string_view text)
{
    // Values outside the port range wrap: "65616" gives 80 and "-1" gives 65535.
    return static_cast<std::uint16_t>(leadingNumber(text));
}

std::optional<std::uint64_t> wholeNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t pos = 0;
    const std::uint64_t value = saturatedDigits(text, pos, std::numeric_limits<std::uint64_t>::max());
    if (pos != text.size())
        return std::nullopt;
    return value;
}

} // namespace sluicer::DecimalText

/*
 * Splits the text at its commas and expands each item into CPU numbers, keeping what was gathered
 * before the first item it cannot accept.
 */
#include "boost/CpuList.h"

#include <charconv>

namespace platform {

namespace {

// Far above any machine, and small enough that a hostile range cannot exhaust memory.
constexpr std::uint32_t CpuLimit = 1 << 16;

bool parseNumber(std::string_view text, std::uint32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first odd character, so "3x" is refused only because end
    // falls short of the text's end.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

std::vector<std::uint32_t> parseCpuList(std::string_view text)
{
    std::vector<std::uint32_t> cpus;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t dash = item.find('-');
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        if (!parseNumber(item.substr(0, dash), first))
            break;
        last = first;
        if (dash != std::string_view::npos && (!parseNumber(item.substr(dash + 1), last) || last < first))
            break;
        // Must come before the loop: with last at 4294967295, cpu would wrap to 0 and never pass
        // it. "0-3" adds 0, 1, 2 and 3.
        if (last >= CpuLimit)
            break;
        for (std::uint32_t cpu = first; cpu <= last; ++cpu)
            cpus.push_back(cpu);
    }
    return cpus;
}

} // namespace platform

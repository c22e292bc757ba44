/*
 * Turns port-range text into checked PortRange values and looks ports up in them. A list is
 * accepted whole or not at all, so callers get no partial result.
 */
#include "capture/PortRange.h"

#include "common/DecimalText.h"

#include <algorithm>

namespace sluicer {

namespace {

constexpr std::int64_t HighestPort = 65535;

std::optional<PortRange> parseItem(std::string_view item)
{
    const std::size_t hyphen = item.find('-');
    const std::int64_t first = DecimalText::leadingNumber(item.substr(0, hyphen));
    // Without a hyphen the first substr takes the whole item and the port is its own last: "80"
    // gives 80..80, "80-90" gives 80..90.
    const std::int64_t last = hyphen == std::string_view::npos ? first : DecimalText::leadingNumber(item.substr(hyphen + 1));
    // Checked while still 64 bits wide; after the cast 65537 would pass for port 1.
    if (first < 1 || first > HighestPort || last < first || last > HighestPort)
        return std::nullopt;
    return PortRange{static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last)};
}

} // namespace

std::optional<std::vector<PortRange>> parsePortRanges(std::string_view text)
{
    std::vector<PortRange> ranges;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t comma = text.find(',', begin);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        const std::optional<PortRange> range = parseItem(text.substr(begin, end - begin));
        if (!range)
            return std::nullopt;
        ranges.push_back(*range);
        if (comma == std::string_view::npos)
            break;
        // After "80," begin is 3, the text's size, and the loop ends with one range.
        begin = comma + 1;
    }
    if (ranges.empty())
        return std::nullopt;
    return ranges;
}

bool rangesHold(const std::vector<PortRange>& ranges, std::uint16_t port)
{
    return std::any_of(ranges.begin(), ranges.end(),
        [port](const PortRange& range) { return range.first <= port && port <= range.last; });
}

} // namespace sluicer

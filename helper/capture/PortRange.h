#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sluicer {

// An inclusive pair of ports in host order.
struct PortRange {
    std::uint16_t first = 0;
    std::uint16_t last = 0;

    bool operator==(const PortRange&) const = default;
};

// A port-range list as it travels on the command line: items joined by commas,
// each "first-last" or a single port. Every number is read like atoi (see
// DecimalText::leadingNumber); in "a-b" the text before the first hyphen gives
// the first port and all the text after it the last. One bad item (a port 0,
// outside 1..65535, or a last port below its first) or an empty item spoils
// the whole list; a single trailing comma ends the list. nullopt also when no
// range was read.
std::optional<std::vector<PortRange>> parsePortRanges(std::string_view text);

// Whether one of `ranges` holds `port`.
bool rangesHold(const std::vector<PortRange>& ranges, std::uint16_t port);

} // namespace sluicer

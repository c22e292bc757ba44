/*
 * Formats the arrival counters as comma-separated pairs, such as 120/3,4/110 for two paths; each
 * counter is loaded separately, so the text is no single snapshot.
 */
#include "tunnel/RelayCounters.h"

namespace sluicer {

std::string RelayCounters::pathsText(std::size_t pathCount) const
{
    if (pathCount <= 1)
        return "-";
    std::string text;
    const std::size_t items = pathCount < ArrivalSlots ? pathCount : ArrivalSlots;
    for (std::size_t i = 0; i < items; ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(first(i)) + '/' + std::to_string(repeats(i));
    }
    return text;
}

} // namespace sluicer

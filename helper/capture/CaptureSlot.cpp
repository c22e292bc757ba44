/*
 * Decides which slot serves a local port and reduces the ranges of all slots to a minimal sorted
 * list. Both functions work on the vector they are given and keep no state, so the result depends
 * on slot order and contents alone.
 */
#include "capture/CaptureSlot.h"

#include <algorithm>

namespace sluicer {

bool CaptureSlot::holdsPort(std::uint16_t port) const
{
    return rangesHold(ranges, port);
}

int pickSlot(const std::vector<CaptureSlot>& slots, std::uint16_t port, bool isProcessKnown, std::uint32_t processId)
{
    const int count = static_cast<int>(slots.size());
    if (isProcessKnown) {
        for (int index = 0; index < count; ++index) {
            const CaptureSlot& slot = slots[static_cast<std::size_t>(index)];
            if (slot.isProcessBound && slot.processIds.contains(processId) && slot.holdsPort(port))
                return index;
        }
    }
    for (int index = 0; index < count; ++index) {
        const CaptureSlot& slot = slots[static_cast<std::size_t>(index)];
        // A strict slot can win in the first pass only. A bound slot with isFallbackExcluded still
        // serves here while the process is unknown.
        const bool isExcluded = slot.isStrict || (isProcessKnown && slot.isProcessBound && slot.isFallbackExcluded);
        if (!isExcluded && slot.holdsPort(port))
            return index;
    }
    return -1;
}

std::vector<PortRange> uniteSlotRanges(const std::vector<CaptureSlot>& slots)
{
    std::vector<PortRange> ranges;
    for (const CaptureSlot& slot : slots) {
        std::copy_if(slot.ranges.begin(), slot.ranges.end(), std::back_inserter(ranges),
            [](const PortRange& range) { return range.first <= range.last; });
    }
    std::sort(ranges.begin(), ranges.end(),
        [](const PortRange& a, const PortRange& b) { return a.first < b.first || (a.first == b.first && a.last < b.last); });
    // Sorted input lets each range be compared with the last united one alone: 10-20, 15-18,
    // 21-30, 40-40 become 10-30, 40-40. The max keeps the contained 15-18 from shortening 10-20.
    std::vector<PortRange> united;
    for (const PortRange& range : ranges) {
        // int: last + 1 must not wrap at port 65535.
        if (!united.empty() && int{range.first} <= int{united.back().last} + 1)
            united.back().last = std::max(united.back().last, range.last);
        else
            united.push_back(range);
    }
    return united;
}

} // namespace sluicer

#pragma once

#include "capture/PortRange.h"

#include <cstdint>
#include <set>
#include <vector>

namespace sluicer {

// A capture slot as the pick-slot self-test describes one: the ports it
// captures, and how it is tied to the game's processes.
struct CaptureSlot {
    std::vector<PortRange> ranges;
    std::set<std::uint32_t> processIds;
    bool isProcessBound = false;     // p: serves only the processes in processIds
    bool isFallbackExcluded = false; // f: with p, not a fallback for a known process
    bool isStrict = false;           // s: never a fallback

    bool holdsPort(std::uint16_t port) const;
};

// The slot that captures a packet from this local port: first a
// process-bound slot of the owning process, when that is known; else the
// first slot holding the port that may serve as a fallback. -1 for none.
int pickSlot(const std::vector<CaptureSlot>& slots, std::uint16_t port, bool isProcessKnown, std::uint32_t processId);

// Every slot's ranges, sorted by first port, overlapping or adjacent ones
// merged. A range whose last port lies below its first holds no port and is
// left out.
std::vector<PortRange> uniteSlotRanges(const std::vector<CaptureSlot>& slots);

} // namespace sluicer

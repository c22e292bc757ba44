#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A network device that the frame layer may filter.
struct FrameAdapter {
    unsigned index = 0;      // the interface index: the layer's handle
    std::uint32_t medium = 0; // 0: Ethernet; anything else is another medium
    std::array<std::uint8_t, 6> mac{};
    std::string name;
};

// The devices that are up and have an IPv4 address, in index order, those
// whose name begins with `ownPrefix` (the layer's own) left out. 0, or the
// errno of the failed look-up.
int listFrameAdapters(std::string_view ownPrefix, std::vector<FrameAdapter>& adapters);

} // namespace platform

#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// The kernel's CPU list format ("0-3,8,10-11"), in the order written; an item
// that is not a number or a rising range ends the list there.
std::vector<std::uint32_t> parseCpuList(std::string_view text);

} // namespace platform

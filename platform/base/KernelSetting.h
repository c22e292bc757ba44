#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes a kernel setting below /proc/sys as the calling thread's network
// namespace sees it; whether the whole value was taken.
bool writeKernelSetting(const std::string& path, std::string_view value);

} // namespace platform

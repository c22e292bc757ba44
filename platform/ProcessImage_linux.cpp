/*
 * Resolves the /proc/self/exe link into a string.
 */
#include "ProcessImage.h"

#include <array>
#include <climits>
#include <unistd.h>

namespace platform {

std::string ownExecutablePath()
{
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path silently, so a completely filled buffer counts as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
        return {};
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace platform

/*
 * Writes the value in a single call and counts a short write, like a failed open, as failure.
 */
#include "base/KernelSetting.h"

#include "base/UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool writeKernelSetting(const std::string& path, std::string_view value)
{
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    return fd.isValid() && ::write(fd.get(), value.data(), value.size()) == static_cast<ssize_t>(value.size());
}

} // namespace platform

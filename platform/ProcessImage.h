#pragma once

#include <string>

namespace platform {

// The full path of this process's own executable file; empty when it cannot be read.
std::string ownExecutablePath();

} // namespace platform

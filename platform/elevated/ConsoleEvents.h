#pragma once

#include <atomic>

namespace platform {

// The console's stop events (Ctrl-C, the window closing, log-off, shut-down)
// as the signals SIGINT, SIGTERM and SIGHUP. Their handler does only what is
// safe inside a signal handler: it clears the run flag and writes the wake
// eventfd, so a loop blocked in poll() notices at once.
//
// Process-wide: a later install replaces the earlier flag and descriptor.
class ConsoleEvents {
public:
    // false when a handler could not be installed.
    static bool install(std::atomic<bool>& runFlag, int wakeFd);
};

} // namespace platform

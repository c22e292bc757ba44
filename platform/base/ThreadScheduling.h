#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// The calling thread's place in the scheduler. The data path's two waiting
// threads run under a real-time policy so that a packet arriving on a busy
// machine wakes them at once rather than behind every runnable thread; the
// policy is only ever taken for short bursts (see the helper's RealTimeBudget)
// and the process carries a hard ceiling on real-time running besides.
class ThreadScheduling {
public:
    // First-in-first-out real-time scheduling at priority (1 is the lowest).
    // False, with errno, when the system refuses it (no privilege).
    static bool enterRealTime(int priority);
    // Back to ordinary time sharing.
    static bool leaveRealTime();
    // Whether the calling thread runs under a real-time policy now.
    static bool isRealTime();
    // How often the calling thread has given the processor up by waiting.
    static std::uint64_t voluntarySwitches();

    // The kernel kills the process when one of its real-time threads runs for
    // limit without once blocking: a thread that should have given the
    // processor back long before cannot hold it for ever. Sluicer's death is
    // the lesser harm, since its capture then lets traffic through directly.
    static bool limitRealTimeRun(std::chrono::microseconds limit);
};

} // namespace platform

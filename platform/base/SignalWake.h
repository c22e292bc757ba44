#pragma once

#include <atomic>
#include <span>

namespace platform {

// Turns signals into a wake event for a loop that polls it. The one handler
// does only what is safe inside a signal handler: it notes the signal's
// number, clears the run flag when there is one and writes the wake eventfd;
// the loop does everything else.
//
// Process-wide, as signal actions are: the handler serves the latest
// install(), and restore() puts back the actions that install replaced.
class SignalWake {
public:
    static_assert(std::atomic<bool>::is_always_lock_free, "the handler stores into the flag");
    static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the descriptor");

    // At most this many signals per install.
    static constexpr std::size_t MostSignals = 4;

    // runFlag may be null. false when more signals are asked for than fit or
    // the handler could not be installed for one of them.
    static bool install(std::span<const int> signalNumbers, int wakeFd, std::atomic<bool>* runFlag);

    // The replaced actions come back; from then on the handler writes nothing.
    static void restore();

    // Between an install() and its restore().
    static bool isInstalled();

    // The number of the last signal handled; 0 before the first.
    static int lastSignal();
};

} // namespace platform

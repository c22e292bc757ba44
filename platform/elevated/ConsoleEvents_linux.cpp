/*
 * Hands the three stop signals, the run flag and the wake descriptor to SignalWake and passes on
 * its result.
 */
#include "elevated/ConsoleEvents.h"

#include "base/SignalWake.h"

#include <array>
#include <csignal>

namespace platform {

namespace {

constexpr std::array<int, 3> StopSignals = {SIGINT, SIGTERM, SIGHUP};

} // namespace

bool ConsoleEvents::install(std::atomic<bool>& runFlag, int wakeFd)
{
    return SignalWake::install(StopSignals, wakeFd, &runFlag);
}

} // namespace platform

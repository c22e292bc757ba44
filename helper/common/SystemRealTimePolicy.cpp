/*
 * Passes each call on to the platform's thread scheduling, with sleeps counted as voluntary
 * context switches, so being preempted does not count as a sleep.
 */
#include "SystemRealTimePolicy.h"

#include "base/ThreadScheduling.h"

namespace sluicer {

bool SystemRealTimePolicy::enter()
{
    return platform::ThreadScheduling::enterRealTime(Priority);
}

void SystemRealTimePolicy::leave()
{
    platform::ThreadScheduling::leaveRealTime();
}

std::uint64_t SystemRealTimePolicy::sleeps()
{
    return platform::ThreadScheduling::voluntarySwitches();
}

} // namespace sluicer

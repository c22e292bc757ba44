#include "ThreadScheduling.h"

#include <sched.h>
#include <sys/resource.h>

namespace platform {

bool ThreadScheduling::enterRealTime(int priority)
{
    sched_param parameters {};
    parameters.sched_priority = priority;
    // With pid 0 the call applies to the calling thread alone.
    return ::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &parameters) == 0;
}

bool ThreadScheduling::leaveRealTime()
{
    sched_param parameters {};
    parameters.sched_priority = 0;
    return ::sched_setscheduler(0, SCHED_OTHER, &parameters) == 0;
}

bool ThreadScheduling::isRealTime()
{
    const int policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

std::uint64_t ThreadScheduling::voluntarySwitches()
{
    rusage usage {};
    if (::getrusage(RUSAGE_THREAD, &usage) != 0)
        return 0;
    return static_cast<std::uint64_t>(usage.ru_nvcsw);
}

bool ThreadScheduling::limitRealTimeRun(std::chrono::microseconds limit)
{
    // Soft and hard alike: past the soft limit alone the kernel sends SIGXCPU,
    // whose default would end the process without its orderly stop anyway.
    const auto micros = static_cast<rlim_t>(limit.count());
    const rlimit bounds { micros, micros };
    return ::setrlimit(RLIMIT_RTTIME, &bounds) == 0;
}

} // namespace platform

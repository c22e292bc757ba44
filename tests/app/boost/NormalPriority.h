#pragma once

#include <sys/resource.h>

// The boost's process tests expect the programs they start at nice 0, and
// children inherit the run's own value: a suite started under `nice` undoes
// it first. False when it cannot (no right to lower it): the caller skips.
inline bool runAtNormalPriority()
{
    return ::getpriority(PRIO_PROCESS, 0) == 0 || ::setpriority(PRIO_PROCESS, 0, 0) == 0;
}

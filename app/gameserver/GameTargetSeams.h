#pragma once

#include "latency/HostResolver.h"

#include <memory>

// What GameTarget resolves with; tests put scripted lookups in. Empty members
// mean the system's resolver and the usual probe limit.
struct GameTargetSeams {
    std::unique_ptr<HostResolver> resolver;
    int probeLimitMs = 4000;
};

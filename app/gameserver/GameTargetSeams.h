#pragma once

#include "latency/HostResolver.h"

#include <QtGlobal>

#include <functional>
#include <memory>

// What GameTarget times and resolves with; tests put a clock they move and
// scripted lookups in. Empty members mean the wall clock, the system's
// resolver and the usual probe limit.
struct GameTargetSeams {
    // Milliseconds since the epoch: the remembered servers' times and the
    // legs' ages.
    std::function<qint64()> clock;
    std::unique_ptr<HostResolver> resolver;
    int probeLimitMs = 4000;
};

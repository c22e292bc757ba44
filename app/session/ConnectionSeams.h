#pragma once

#include "latency/HostResolver.h"
#include "latency/PingEngine.h"
#include "latency/PingProbes.h"

#include <chrono>
#include <memory>

// What ConnectionController measures and resolves with; tests put scripted
// probes and lookups in. A null resolver means the system's.
struct ConnectionSeams {
    PingProbes probes;
    std::chrono::milliseconds pingStopWait = PingEngine::DefaultStopWait;
    std::unique_ptr<HostResolver> resolver;
};

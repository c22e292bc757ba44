#pragma once

#include "capture/CaptureEngine.h"
#include "common/RealTimePolicy.h"
#include "common/RunFlag.h"
#include "report/HelperOutput.h"
#include "report/RunFiles.h"
#include "run/Invoker.h"
#include "tunnel/RelayTunnel.h"

#include <chrono>
#include <functional>
#include <memory>

namespace sluicer {

// The waits of the start-up.
struct HelperTimings {
    std::chrono::milliseconds configurationWait{10000};
    std::chrono::milliseconds exitRelayWait{4000};
    std::chrono::milliseconds exitRelayPoll{20};
    std::chrono::milliseconds idlePoll{200};
};

// What the start-up needs from the system beyond the pipe and the run folder.
// main() fills it with the real thing; tests put stand-ins in.
struct HelperServices {
    std::function<bool()> isElevated;
    std::function<int()> socketLayerError; // 0, or the errno that makes sockets unusable
    std::function<std::unique_ptr<CaptureEngine>(EngineKind)> makeEngine;
    // Removes what a run that died with its deadman left of the frame layer:
    // its filters keep taking the game's frames whichever engine runs now.
    // Nothing when empty.
    std::function<void()> sweepFrameLeftovers;
    std::function<std::unique_ptr<RelayTunnel>(RunFlag&, RunFiles&, HelperOutput&)> makeTunnel;
    // The capture thread's real-time scheduling (the tunnel's receive thread
    // gets the same from makeTunnel); none when empty.
    std::shared_ptr<RealTimePolicy> dataPathPolicy;
    // Who asked for this run; tests say who.
    Invoker invoker;
    HelperTimings timings;
};

} // namespace sluicer

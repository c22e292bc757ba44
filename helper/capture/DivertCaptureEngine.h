#pragma once

#include "capture/CaptureEngine.h"
#include "capture/DivertLayer.h"
#include "capture/StopSignal.h"
#include "divert/ConnectionTracking.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace sluicer {

// The capture engine on the divert layer ("windivert"): each open turns a
// filter text into the layer's rules and a queue, and gives a
// DivertCaptureHandle whose packets were taken off the stack and must be
// passed on or consumed. The game's UDP and the TCP redirect each have one.
//
// Before its first handle opens, the engine sweeps the rules that an earlier
// sluicer left behind: those of a process that no longer runs, that runs
// another program now, or that had our own pid (a reused pid is never us:
// this process has loaded no rules yet).
//
// shutdown() ends every handle's receive; it only sets a flag and writes an
// eventfd, so it is safe from any thread and from a signal handler. The
// handles may outlive the engine: what they share with it, they hold a share of.
class DivertCaptureEngine : public CaptureEngine {
public:
    static constexpr std::string_view ProgramName = "sluicer";
    static constexpr Capabilities Offered{EngineKind::Divert, LayerForm::Pieces, TcpRedirection::OwnHandle};

    using NameOf = std::function<std::string(pid_t)>;

    // `nameOf` names a process's program (empty when it has gone); the system
    // engine uses the shared executable-name routine.
    DivertCaptureEngine(std::unique_ptr<DivertLayer> layer, pid_t self, NameOf nameOf);

    static std::unique_ptr<DivertCaptureEngine> forThisProcess();

    // Whether the rules of `owner` are left over from a process that is gone.
    static bool isStaleOwner(pid_t owner, pid_t self, const NameOf& nameOf);

    Capabilities capabilities() const override { return Offered; }
    unsigned long version() const override { return 0; }
    Outcome checkPrerequisites() override;
    Opened open(const std::string& filter) override;
    void stopWhenReadable(int fd) override;
    void shutdown() override;

    // Handles removed by the sweep at the first open; -1 when the rules could
    // not be read.
    int sweptHandles() const { return m_swept; }

private:
    void sweepOnce();

    std::unique_ptr<DivertLayer> m_layer;
    pid_t m_self;
    NameOf m_nameOf;
    std::shared_ptr<StopSignal> m_stop;
    bool m_sweepDone = false;
    int m_swept = 0;
    // Tells this process's handles apart in the layer's rules; never reused.
    unsigned m_nextHandle = 0;
    // The system's connection tracking; absent on a scripted layer, or when
    // ctnetlink cannot be opened (then only a stateful firewall drops answers).
    std::shared_ptr<platform::ConnectionTracking> m_tracking;
};

} // namespace sluicer

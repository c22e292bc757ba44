#pragma once

#include "capture/CaptureEngine.h"
#include "common/SystemClock.h"
#include "elevated/AppPipe.h"
#include "elevated/RunFolder.h"
#include "flows/UdpFlows.h"
#include "pipe/PipeLineReader.h"
#include "pipe/RelayPlan.h"
#include "process/ProcessMatcher.h"
#include "processes/ProcessWatch.h"
#include "report/ExitCode.h"
#include "run/HelperOptions.h"
#include "run/HelperServices.h"
#include "run/PipeWatcher.h"
#include "run/StatsLoop.h"
#include "run/StopRequests.h"
#include "tcp/TcpRedirect.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sluicer {

// One run of sluicer after its command line was accepted: the start-up in
// order, the wait for the exit relay, READY, the capture loop and the orderly
// stop. The main thread runs all of it.
//
//   Starting (channels, configuration, engine, relays) -> Ready (then the TCP
//       redirect, when asked for) -> Running -> Stopping -> ended
//
// A failure before the relay threads exist returns at once with its word and
// exit code; from the wait for the exit relay on, it goes through
// abortStartup, which joins what was started.
//
// Where the engines differ (how their layer is named and started, how the
// game's TCP reaches the proxy), the run reads what the engine offers; the
// engine's kind only names it.
class HelperRun {
public:
    HelperRun(HelperOptions options, HelperServices& services, RunFlag& runFlag, RunFiles& runFiles,
        HelperOutput& output);
    ~HelperRun();
    HelperRun(const HelperRun&) = delete;
    HelperRun& operator=(const HelperRun&) = delete;

    // The process exit code.
    int execute();

    // Steady-clock microseconds when READY was reported; 0 before.
    std::int64_t readyTimeMicros() const { return m_readyTimeMicros.load(); }

private:
    using Step = std::optional<int>; // an exit code ends the run

    Step watchParent();
    Step openRunFolder();
    Step connectPipe();
    Step openRunFiles();
    Step checkEngineValue();
    Step sweepFrameLeftovers();
    Step awaitConfiguration();
    Step checkRanges();
    Step takeProcessSnapshot();
    Step checkElevation();
    Step chooseEngine();
    Step checkSocketLayer();
    Step openRelays();
    Step awaitExitRelay();
    Step armTcpForwarder();
    bool startTcpRedirect();
    Step startCapture();
    Step startWholeCapture();
    Step refuseCapture(const CaptureEngine::Outcome& opened);
    std::string engineLine() const;
    std::string missingLayerLine(const CaptureEngine::Outcome& check) const;
    void reportReady();
    void armTcpRedirect();
    void startStatistics();
    void captureUntilStopped();
    int stopInOrder();

    int fail(std::string_view line, std::string_view word, ExitCode code);
    int abortStartup(std::string_view word, ExitCode code);

    HelperOptions m_options;
    HelperServices& m_services;
    RunFlag& m_runFlag;
    RunFiles& m_runFiles;
    HelperOutput& m_output;
    // Before everything that reads it.
    const SystemClock m_clock;

    std::optional<platform::ProcessWatch> m_parent;
    std::optional<platform::RunFolder> m_runFolder;
    std::optional<platform::AppPipe> m_pipe;
    std::unique_ptr<PipeLineReader> m_reader;
    std::unique_ptr<StopRequests> m_stops;
    std::optional<RelayPlan> m_plan;
    std::vector<PortRange> m_udpRanges;
    // Before the engine and the tunnel: the tunnel's receive thread and the
    // stats thread use them, and end first.
    std::unique_ptr<ProcessMatcher> m_matcher;
    std::unique_ptr<UdpFlows> m_flows;
    EngineKind m_engineChoice = EngineKind::Divert; // the command line's, for the factory
    std::unique_ptr<CaptureEngine> m_engine;
    // On a layer of pieces the game's UDP (none in TCP-only mode); on a layer
    // started as a whole, all it captures. The UDP flows answer through it.
    std::unique_ptr<CaptureHandle> m_capture;
    std::unique_ptr<RelayTunnel> m_tunnel;
    std::unique_ptr<PipeWatcher> m_pipeWatcher;
    std::unique_ptr<StopRequests> m_statsStops; // the stats thread's own
    std::unique_ptr<StatsLoop> m_stats;
    bool m_tcpMode = false;
    // Armed after READY on the engine's own handle, before the capture for the
    // forwarder; stopped before the engine closes.
    std::unique_ptr<TcpRedirect> m_tcpRedirect;
    std::atomic<std::int64_t> m_readyTimeMicros{0};
};

} // namespace sluicer

#pragma once

#include "common/RunFlag.h"
#include "processes/ProcessWatch.h"
#include "report/RunFiles.h"

#include <chrono>

namespace sluicer {

// Everything that may ask sluicer to stop, seen from one place: the run flag
// (signals, the pipe watcher, a fatal relay condition), "STOP" at the start of
// the status file, and the end of the application's process. A STOP or the
// parent's end clears the run flag like any other stop request.
//
// Waits block in poll() on the wake event and the parent's pidfd (and an
// optional descriptor of the caller's), and read the status file at most
// every StatusCheckInterval.
class StopRequests {
public:
    static constexpr std::chrono::milliseconds StatusCheckInterval{250};

    enum class Wait { Readable, TimedOut, Stopped };

    StopRequests(RunFlag& runFlag, RunFiles& runFiles, const platform::ProcessWatch& parent);

    // Reads the status file and the parent now; false when sluicer is to stop.
    bool check();

    // Until `fd` (or -1 for none) is readable, the timeout passed, or a stop
    // was requested; a stop wins over the other two.
    Wait wait(int fd, std::chrono::milliseconds timeout);

private:
    bool checkWhenDue();

    RunFlag& m_runFlag;
    RunFiles& m_runFiles;
    const platform::ProcessWatch& m_parent;
    std::chrono::steady_clock::time_point m_lastStatusCheck{};
};

} // namespace sluicer

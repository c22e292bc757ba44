#pragma once

#include "report/HelperOutput.h"
#include "selftest/FlowSelfTests.h"
#include "selftest/TcpSelfTests.h"
#include "selftest/TunnelSelfTests.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace sluicer {

// The watchdog's rounds: 100 of 200 ms.
struct WatchdogTimings {
    int rounds = 100;
    std::chrono::milliseconds interval{200};
};

// sluicer's self-test modes, all in one table: the first argument names the
// mode (compared exactly) and each mode takes an exact number of arguments,
// counting the program path and the mode (the local-destination mode: at
// least three; the existing-connection mode: four or five). An unknown mode or
// another count ends with exit code 2 and prints nothing.
// Self-tests use neither the pipe nor the run folder and do not check
// elevation; sluicer's entry runs them only with their caller's own rights.
class SelfTests {
public:
    static constexpr std::string_view ModePrefix = "--selftest-";
    // The line the watchdog writes into its stats file each round.
    static constexpr std::string_view WatchdogStatLine
        = "STAT packets=1 bytes=2 flows=0 tcp_pkts=0 tcp_nat=0 proc=off paths=- rejected=0 qos=off\n";

    explicit SelfTests(HelperOutput& output, WatchdogTimings watchdog = {});

    static bool isSelfTest(const std::vector<std::string>& arguments);
    int run(const std::vector<std::string>& arguments);

private:
    // --selftest-watchdog <stats path> <process id>: PARENT_GONE (0) once
    // the process has ended, TIMEOUT (1) when it outlives every round,
    // NO_PARENT (3) when there is no such process. The stats file is written
    // only when it is an existing regular file with one link, owned by the
    // caller's real user, its path free of symbolic links; otherwise nothing
    // is written.
    int watchdog(const std::vector<std::string>& arguments);
    // --selftest-process-match <names as --process> <executable name>: MATCH
    // or NOMATCH (0); names or an executable name that are not UTF-8: 2.
    int processMatch(const std::vector<std::string>& arguments);
    // --selftest-process-dir <folders as --process-dir>: IN when this
    // program's own image lies under one of them, else OUT (0); invalid: 2.
    int processDir(const std::vector<std::string>& arguments);

    HelperOutput& m_output;
    WatchdogTimings m_watchdog;
    FlowSelfTests m_flows;
    TcpSelfTests m_tcp;
    TunnelSelfTests m_tunnel;
};

} // namespace sluicer

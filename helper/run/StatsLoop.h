#pragma once

#include "common/RunFlag.h"
#include "report/HelperOutput.h"
#include "report/RunFiles.h"
#include "report/StatLine.h"
#include "run/StopRequests.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace sluicer {

// The statistics thread, started after READY: once a second it gathers the
// figures into a StatLine, writes it to standard output and the stats file,
// and asks whether the application wants sluicer to stop (STOP in the status
// file, or the application's end). It alone writes standard output after READY.
//
// A pass: every second one refreshes the game's processes; then the line is
// gathered and written; then the idle flows expire; then the stop check.
class StatsLoop {
public:
    struct Hooks {
        std::function<void()> refreshProcesses;  // on passes 2, 4, 6 ...
        std::function<void(StatFields&)> gather; // everything but the tick
        std::function<void()> expire;            // after the line is out
        std::function<void()> stop;              // as the stop handler does it
    };

    StatsLoop(RunFlag& runFlag, RunFiles& runFiles, HelperOutput& output, StopRequests& stops, Hooks hooks,
        std::chrono::milliseconds interval = std::chrono::seconds(1));
    ~StatsLoop();
    StatsLoop(const StatsLoop&) = delete;
    StatsLoop& operator=(const StatsLoop&) = delete;

    void start();
    void join();

    // One pass: the line for this tick, written; then the stop check.
    void pass();

private:
    void run();

    RunFlag& m_runFlag;
    RunFiles& m_runFiles;
    HelperOutput& m_output;
    StopRequests& m_stops;
    Hooks m_hooks;
    std::chrono::milliseconds m_interval;
    std::uint32_t m_tick = 0;
    std::thread m_thread;
};

} // namespace sluicer

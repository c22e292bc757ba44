#pragma once

#include "common/RunFlag.h"
#include "pipe/PipeLineReader.h"
#include "report/HelperOutput.h"
#include "tunnel/RelayTunnel.h"

#include <thread>

namespace sluicer {

// The thread that reads the application's pipe once the start-up has taken the
// configuration: every line is a RenewMessage for the tunnel; a broken or
// closed pipe, or an over-long line, stops sluicer ("pipe do app fechado").
// It takes over the line reader from the main thread and owns it until joined.
class PipeWatcher {
public:
    PipeWatcher(PipeLineReader& reader, RelayTunnel& tunnel, RunFlag& runFlag, HelperOutput& output);
    ~PipeWatcher();
    PipeWatcher(const PipeWatcher&) = delete;
    PipeWatcher& operator=(const PipeWatcher&) = delete;

    void start();
    void join();

private:
    void watchPipe();

    PipeLineReader& m_reader;
    RelayTunnel& m_tunnel;
    RunFlag& m_runFlag;
    HelperOutput& m_output;
    std::thread m_thread;
};

} // namespace sluicer

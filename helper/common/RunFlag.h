#pragma once

#include "base/WakeEvent.h"

#include <atomic>

namespace sluicer {

// sluicer's process-wide run state: the run flag that every loop polls and any
// stop request clears, the one-time fatal flag (exit code 3, and the fatal word
// stays in the status file), and the wake event that makes a stop visible at
// once to loops blocked in poll().
//
// requestStop() is safe from any thread and inside a signal handler; the
// console handlers clear `running()` and signal the wake event themselves.
class RunFlag {
public:
    RunFlag() = default;
    RunFlag(const RunFlag&) = delete;
    RunFlag& operator=(const RunFlag&) = delete;

    bool isRunning() const { return m_running.load(); }
    void requestStop();

    // true for the first caller only.
    bool markFatal();
    bool isFatal() const { return m_fatal.load(); }

    std::atomic<bool>& running() { return m_running; }
    int wakeFd() const { return m_wake.fd(); }

private:
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_fatal{false};
    platform::WakeEvent m_wake;
};

} // namespace sluicer

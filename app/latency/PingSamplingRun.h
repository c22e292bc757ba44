#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// What one sampling thread shares with the engine that started it: its own
// stop request and the target its samples go to. Each thread has its own, so
// a thread left running past the engine's wait can never be started again by
// a later start, and once the engine detaches, nothing it posts arrives.
// Shared by owner and thread (std::shared_ptr), so it outlives either.
class PingSamplingRun {
public:
    using Target = std::function<void(int rttMs)>;

    explicit PingSamplingRun(Target target);

    void requestStop();
    bool isStopRequested() const { return m_stopRequested.load(); }

    // Sleeps until `interval` has passed; false, at once, when a stop was requested.
    bool sleepFor(std::chrono::milliseconds interval);

    // Hands the sample to the target unless the owner has detached.
    void post(int rttMs);

    // After this returns, post() reaches nobody.
    void detach();

private:
    std::atomic<bool> m_stopRequested{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    Target m_target;
};

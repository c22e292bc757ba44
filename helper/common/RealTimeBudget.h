#pragma once

#include "Clock.h"
#include "RealTimePolicy.h"

#include <cstdint>

namespace sluicer {

// Real-time scheduling for a thread that mostly waits for a packet: it wakes
// at once when one arrives, however busy the machine, but holds the policy
// only in bursts. Once the thread has worked for BurstLimitMicros without
// resting (every wait in between ended at once, as under a flood), it goes
// back to ordinary time sharing and competes like any other thread. It takes
// the policy again after a wait that lasted RestMicros or longer and in which
// it really slept: only a sleep clears the kernel's count of real-time running
// (the process's ceiling), and a thread in time sharing is often held up that
// long under load without having slept.
//
// A wait of RestMicros is taken for a rest without asking the kernel, but a
// thread can be held up that long without sleeping (a slow read of a full
// batch on a busy machine): once every SleepCheckMicros in real time it asks
// whether it really slept since the last check, and gives the policy back if
// not, so that the kernel's count never nears the process's ceiling however
// the waits are timed.
//
// The loop calls beforeWait() just before it waits and afterWait() with what
// that returned just after: two clock reads a packet; a system call only when
// the policy changes, once per check period, and one per long wait while it
// is given back. One thread; allocates nothing.
class RealTimeBudget {
public:
    static constexpr std::int64_t BurstLimitMicros = 2000;
    static constexpr std::int64_t RestMicros = 50;
    static constexpr std::int64_t SleepCheckMicros = 50'000;

    // Without a policy the thread stays in time sharing.
    RealTimeBudget(RealTimePolicy* policy, const Clock& clock);

    // Takes the policy; a refusal (no privilege) is final for this thread.
    void begin();
    std::int64_t beforeWait();
    void afterWait(std::int64_t waitStartedMicros);
    // For a loop that works through a backlog without waiting in between:
    // the burst's time is checked all the same.
    void working();
    // Gives the policy back, so that nothing the thread does while ending
    // runs in real time.
    void end();

    bool isRealTime() const { return m_realTime; }
    // How many bursts ran out their time.
    std::uint64_t demotions() const { return m_demotions; }

private:
    void leaveWhenSpent(std::int64_t nowMicros);
    void leave();
    void startCheckPeriod(std::int64_t nowMicros, std::uint64_t sleeps);

    RealTimePolicy* m_policy;
    const Clock& m_clock;
    bool m_allowed = false;
    bool m_realTime = false;
    std::int64_t m_burstStartMicros = 0;
    std::uint64_t m_demotions = 0;
    std::uint64_t m_sleepsWhenLeft = 0;
    std::int64_t m_checkStartMicros = 0;
    std::uint64_t m_sleepsAtCheck = 0;
};

} // namespace sluicer

/*
 * Measures a thread's work against the clock and moves it in and out of the real-time policy. A
 * loop calls begin() first, then beforeWait() and afterWait() around each wait, and end() last.
 * The checks before a wait or during a backlog can only give the policy back; taking it again
 * happens after a wait. The state has no lock, and the policy acts on the calling thread, so one
 * thread must make all these calls.
 */
#include "RealTimeBudget.h"

namespace sluicer {

RealTimeBudget::RealTimeBudget(RealTimePolicy* policy, const Clock& clock) : m_policy(policy), m_clock(clock) {}

void RealTimeBudget::begin()
{
    m_allowed = m_policy && m_policy->enter();
    m_realTime = m_allowed;
    m_burstStartMicros = m_clock.steadyMicros();
    if (m_realTime)
        startCheckPeriod(m_burstStartMicros, m_policy->sleeps());
}

void RealTimeBudget::startCheckPeriod(std::int64_t nowMicros, std::uint64_t sleeps)
{
    m_checkStartMicros = nowMicros;
    m_sleepsAtCheck = sleeps;
}

std::int64_t RealTimeBudget::beforeWait()
{
    const std::int64_t now = m_clock.steadyMicros();
    leaveWhenSpent(now);
    return now;
}

void RealTimeBudget::working()
{
    leaveWhenSpent(m_clock.steadyMicros());
}

void RealTimeBudget::leaveWhenSpent(std::int64_t nowMicros)
{
    if (!m_realTime)
        return;
    // The burst limit is looked at first, as it needs no system call. A burst begun at 10000 is
    // still allowed at 12000 and ends at the first look after that.
    if (nowMicros - m_burstStartMicros > BurstLimitMicros) {
        leave();
        return;
    }
    if (nowMicros - m_checkStartMicros <= SleepCheckMicros)
        return;
    const std::uint64_t sleeps = m_policy->sleeps();
    if (sleeps == m_sleepsAtCheck)
        leave();
    else
        startCheckPeriod(nowMicros, sleeps);
}

void RealTimeBudget::leave()
{
    m_policy->leave();
    m_realTime = false;
    // This count is the baseline for afterWait(): the policy is taken again only once the count
    // has moved past it.
    m_sleepsWhenLeft = m_policy->sleeps();
    ++m_demotions;
}

void RealTimeBudget::afterWait(std::int64_t waitStartedMicros)
{
    const std::int64_t now = m_clock.steadyMicros();
    if (now - waitStartedMicros < RestMicros)
        return;
    if (m_realTime) {
        // Only the burst restarts here. The check period runs on, so long waits without a real
        // sleep are still caught by leaveWhenSpent().
        m_burstStartMicros = now;
        return;
    }
    if (!m_allowed)
        return;
    const std::uint64_t sleeps = m_policy->sleeps();
    // An unchanged count means the thread was held up without sleeping, so it stays in time
    // sharing.
    if (sleeps == m_sleepsWhenLeft)
        return;
    m_burstStartMicros = now;
    m_realTime = m_policy->enter();
    if (m_realTime)
        startCheckPeriod(now, sleeps);
}

void RealTimeBudget::end()
{
    if (m_realTime)
        m_policy->leave();
    m_realTime = false;
}

} // namespace sluicer

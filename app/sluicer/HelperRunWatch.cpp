/*
 * Drives one run from timer ticks: each tick goes to the startup check or the running check
 * according to the phase, and does nothing when idle. Startup reads the status file itself, then
 * hands both files to a HelperWatch, whose polls become signals. A run that finishes goes through
 * end(), which disarms the timer, goes idle and writes the stop word.
 */
#include "sluicer/HelperRunWatch.h"

#include "sluicer/HelperTexts.h"
#include "sluicer/RunFile.h"
#include "sluicer/WatchTimer.h"

HelperRunWatch::HelperRunWatch(const AppClock& clock, WatchTimer* timer, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(timer)
{
    m_timer->setParent(this);
    connect(m_timer, &WatchTimer::fired, this, &HelperRunWatch::expiredPollInterval);
}

void HelperRunWatch::start(const QString& statusFile, const QString& statsFile)
{
    m_statusFile = statusFile;
    m_statsFile = statsFile;
    m_startedMs = m_clock.monotonicMs();
    m_phase = Phase::WaitingReady;
    m_timer->arm(StatusPollInterval);
}

void HelperRunWatch::stop()
{
    if (m_phase != Phase::Idle)
        end();
}

void HelperRunWatch::expiredPollInterval()
{
    const qint64 now = m_clock.monotonicMs();
    if (m_phase == Phase::WaitingReady)
        checkStartup(now);
    else if (m_phase == Phase::Running)
        checkRunning(now);
}

// A READY read on the tick that reaches the limit still counts: sluicer made it.
void HelperRunWatch::checkStartup(qint64 nowMs)
{
    const QString status = QString::fromUtf8(RunFile::read(m_statusFile)).trimmed();
    if (status.startsWith(QLatin1String("READY"))) {
        // The phase, the watch and the timer are set before the signal, so a slot that calls
        // stop() or start() from ready is not undone on return.
        m_phase = Phase::Running;
        // The stall period is counted from here, not from start(), so a slow startup does not use
        // it up.
        m_watch.reset(m_statusFile, m_statsFile, nowMs);
        m_timer->arm(StatsPollInterval);
        emit ready(status);
    } else if (status.startsWith(QLatin1String("ERR"))) {
        // Ended before the signal, so a slot may start a new run at once without end() then
        // stopping it.
        end();
        emit failed(helperErrorText(status));
    } else if (nowMs - m_startedMs >= ReadyLimit.count()) {
        end();
        emit readyTimedOut();
    }
}

void HelperRunWatch::checkRunning(qint64 nowMs)
{
    const HelperPoll result = m_watch.poll(nowMs);
    if (result.kind == HelperPoll::Kind::NewLine) {
        emit statLine(result.line);
    } else if (result.kind == HelperPoll::Kind::Ended) {
        end();
        emit failed(result.error);
    }
}

void HelperRunWatch::end()
{
    m_timer->disarm();
    m_phase = Phase::Idle;
    RunFile::writeStop(m_statusFile);
}

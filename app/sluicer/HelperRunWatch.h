#pragma once

#include "common/AppClock.h"
#include "sluicer/HelperWatch.h"

#include <QObject>
#include <QString>

#include <chrono>

class WatchTimer;

// Follows a sluicer started through the elevation prompt, whose output and
// exit code the application never sees, through its run files alone:
//
//   Idle --start--> WaitingReady --READY--> Running
//                        |                     |
//                        +-- ERR / limit ------+-- ERR / STOPPED / stall --> Idle (STOP written)
//
// While waiting it reads the status file every StatusPollInterval for at most
// ReadyLimit; once READY it polls a HelperWatch every StatsPollInterval. Every
// way out writes "STOP" into the status file, so a sluicer that is stuck
// rather than gone still ends. Files are read only from the timer, never
// waited on. Both limits are counted on the monotonic clock, so setting the
// system's time neither ends a run nor keeps one waiting. GUI thread.
class HelperRunWatch : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds StatusPollInterval { 250 };
    static constexpr std::chrono::milliseconds ReadyLimit { 60000 };
    static constexpr std::chrono::milliseconds StatsPollInterval { 1000 };

    enum class Phase { Idle, WaitingReady, Running };

    // Takes the timer as its child; the clock outlives the watch.
    HelperRunWatch(const AppClock& clock, WatchTimer* timer, QObject* parent = nullptr);

    Phase phase() const { return m_phase; }

    // Forgets an earlier run without writing to its files.
    void start(const QString& statusFile, const QString& statsFile);
    // Asks sluicer to end ("STOP") unless the watch is already idle; no signal.
    void stop();

signals:
    // The status word that counted as started ("READY", "READY_UDP_ONLY", ...).
    void ready(const QString& word);
    // A new statistics line, trimmed.
    void statLine(const QString& line);
    // The user's text for a failure word, the end or a stall.
    void failed(const TranslatableText& text);
    // No READY within ReadyLimit; the caller owns that text.
    void readyTimedOut();

private:
    void expiredPollInterval();
    void checkStartup(qint64 nowMs);
    void checkRunning(qint64 nowMs);
    void end();

    const AppClock& m_clock;
    WatchTimer* m_timer;
    HelperWatch m_watch;
    Phase m_phase = Phase::Idle;
    QString m_statusFile;
    QString m_statsFile;
    qint64 m_startedMs = 0;
};

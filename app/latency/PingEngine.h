#pragma once

#include "latency/PingProbes.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

class PingSamplingRun;
class QThread;

// Samples the round-trip time to the running session's relay on a thread of
// its own, choosing between ICMP echo and TCP connect by PingModeRule; every
// thread starts undecided.
//
// Public operations, properties and signals belong to the GUI thread. A
// sampling thread reads only its own copies of host, port and interval and
// its own PingSamplingRun; samples come back by queued calls, and those of a
// thread that was stopped (or of an engine that is gone) are dropped. Start,
// stop and the destructor wait for the thread at most stopWait (5000 ms); a
// thread still busy in a probe then runs on detached, posts nothing and
// deletes itself when it ends.
class PingEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    // The newest sample; -1 at construction, kept across restarts.
    Q_PROPERTY(int lastRtt READ lastRtt NOTIFY sample)

public:
    static constexpr int MinIntervalMs = 250;
    static constexpr int MaxIntervalMs = 10000;
    static constexpr int MaxProbeTimeoutMs = 1500;
    // Leaves a cycle time to end before the next is due.
    static constexpr int ProbeTimeoutMarginMs = 50;
    static constexpr std::chrono::milliseconds DefaultStopWait{5000};

    explicit PingEngine(QObject* parent = nullptr);
    PingEngine(PingProbes probes, std::chrono::milliseconds stopWait, QObject* parent = nullptr);
    ~PingEngine() override;

    bool isRunning() const { return m_running; }
    int lastRtt() const { return m_lastRtt; }

    // Replaces any sampling thread with a fresh one measuring host and port
    // every intervalMs (clamped); an empty host only stops.
    Q_INVOKABLE void start(const QString& host, int port, int intervalMs = 1000);
    Q_INVOKABLE void stop();

    static int clampedIntervalMs(int intervalMs);
    // The time-out of each probe on a thread sampling every clampedMs.
    static int probeTimeoutMs(int clampedMs);

Q_SIGNALS:
    // Every measurement, -1 for a lost one.
    void sample(int rttMs);
    void runningChanged();

private:
    void endSampling();
    void setRunning(bool running);
    void takeSample(std::uint64_t generation, int rttMs);

    PingProbes m_probes;
    std::chrono::milliseconds m_stopWait;
    std::shared_ptr<PingSamplingRun> m_run;
    QThread* m_thread = nullptr;
    // Tells the samples of the current thread from those a stopped one left queued.
    std::uint64_t m_generation = 0;
    bool m_running = false;
    int m_lastRtt = -1;
};

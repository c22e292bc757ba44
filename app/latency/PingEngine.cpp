#include "latency/PingEngine.h"

#include "latency/PingModeRule.h"
#include "latency/PingSamplingRun.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

// The sampling loop: one measurement a cycle, posted, then the interval's
// sleep, until the run is told to stop. Runs on the sampling thread and
// touches nothing but its arguments.
void sampleUntilStopped(const std::shared_ptr<PingSamplingRun>& run, const PingProbes& probes, const QString& host,
                        int port, int intervalMs)
{
    const int timeoutMs = PingEngine::probeTimeoutMs(intervalMs);
    const PingModeRule::Probe icmp = [&] { return probes.icmp(host, timeoutMs); };
    const PingModeRule::Probe tcp = [&] { return probes.tcp(host, port, timeoutMs); };
    PingModeRule rule;
    while (!run->isStopRequested()) {
        run->post(rule.measure(icmp, tcp));
        if (!run->sleepFor(std::chrono::milliseconds(intervalMs)))
            return;
    }
}

} // namespace

PingEngine::PingEngine(QObject* parent)
    : PingEngine(PingProbes{}, DefaultStopWait, parent)
{
}

PingEngine::PingEngine(PingProbes probes, std::chrono::milliseconds stopWait, QObject* parent)
    : QObject(parent)
    , m_probes(std::move(probes))
    , m_stopWait(stopWait)
{
}

PingEngine::~PingEngine()
{
    endSampling();
}

int PingEngine::clampedIntervalMs(int intervalMs)
{
    return std::clamp(intervalMs, MinIntervalMs, MaxIntervalMs);
}

int PingEngine::probeTimeoutMs(int clampedMs)
{
    return std::min(clampedMs - ProbeTimeoutMarginMs, MaxProbeTimeoutMs);
}

void PingEngine::start(const QString& host, int port, int intervalMs)
{
    stop();
    if (host.isEmpty())
        return;
    setRunning(true);
    const std::uint64_t generation = ++m_generation;
    m_run = std::make_shared<PingSamplingRun>([this, generation](int rttMs) {
        QMetaObject::invokeMethod(
            this, [this, generation, rttMs] { takeSample(generation, rttMs); }, Qt::QueuedConnection);
    });
    m_thread = QThread::create(sampleUntilStopped, m_run, m_probes, host, port, clampedIntervalMs(intervalMs));
    m_thread->start(QThread::InheritPriority);
}

void PingEngine::stop()
{
    endSampling();
    setRunning(false);
}

// Detaching first means nothing the thread measures from here on arrives; a
// thread that does not end within the wait is left to delete itself, since
// deleting a QThread that still runs would bring the program down.
void PingEngine::endSampling()
{
    if (!m_thread)
        return;
    m_run->requestStop();
    m_run->detach();
    QThread* const thread = std::exchange(m_thread, nullptr);
    m_run.reset();
    if (thread->wait(QDeadlineTimer(m_stopWait.count()))) {
        delete thread;
        return;
    }
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->isFinished())
        thread->deleteLater();
}

void PingEngine::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

void PingEngine::takeSample(std::uint64_t generation, int rttMs)
{
    if (generation != m_generation || !m_thread)
        return;
    m_lastRtt = rttMs;
    Q_EMIT sample(rttMs);
}

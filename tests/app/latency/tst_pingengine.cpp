// The ping engine's sampling threads with probes that answer per host and can
// be held, as a probe stuck on a silent network is: samples reach the GUI
// thread, restarts and stops replace or end the thread, intervals are
// clamped, and a thread that outlives the engine's wait posts nothing, runs
// no further cycle and deletes itself once it ends.
#include "ProbeDesk.h"
#include "latency/PingEngine.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr int Port = 7000;
// Short, so that a stuck thread is given up on at once.
constexpr std::chrono::milliseconds ShortWait = 20ms;

QList<int> samplesOf(const QSignalSpy& spy)
{
    QList<int> samples;
    for (const QList<QVariant>& arguments : spy)
        samples.append(arguments.at(0).toInt());
    return samples;
}

} // namespace

class PingEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_desk = ProbeDesk::create(); }
    void cleanup()
    {
        m_desk->releaseAll();
        m_desk.reset();
    }

    void samplesReachTheGuiThreadUntilStopped()
    {
        m_desk->answer("relay", 7, -1);
        // Ahead of the engine, so it outlives the engine's last signal.
        bool onGuiThread = true;
        PingEngine engine(m_desk->probes(), PingEngine::DefaultStopWait);
        QCOMPARE(engine.lastRtt(), -1);
        QSignalSpy samples(&engine, &PingEngine::sample);
        QSignalSpy running(&engine, &PingEngine::runningChanged);
        connect(&engine, &PingEngine::sample, this,
                [&] { onGuiThread = onGuiThread && QThread::currentThread() == thread(); });

        engine.start("relay", Port, 250);
        QVERIFY(engine.isRunning());
        QCOMPARE(running.count(), 1);
        QTRY_VERIFY(samples.count() >= 2);
        QVERIFY(onGuiThread);
        QCOMPARE(engine.lastRtt(), 7);
        const QPointer<QThread> sampler = m_desk->callsFor("relay").first().thread;

        engine.stop();
        QVERIFY(!engine.isRunning());
        QCOMPARE(running.count(), 2);
        QVERIFY2(sampler.isNull(), "a thread that ended within the wait is deleted by stop");
        const qsizetype stopped = samples.count();
        QCoreApplication::processEvents();
        QCOMPARE(samples.count(), stopped);
        QCOMPARE(samplesOf(samples), QList<int>(stopped, 7));
    }

    void intervalsAreClamped_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("clampedMs");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("below the floor") << 100 << 250 << 200;
        QTest::newRow("the floor") << 250 << 250 << 200;
        QTest::newRow("default") << 1000 << 1000 << 950;
        QTest::newRow("time-out at its ceiling") << 1550 << 1550 << 1500;
        QTest::newRow("above the ceiling") << 20000 << 10000 << 1500;
        QTest::newRow("negative") << -5 << 250 << 200;
    }
    void intervalsAreClamped()
    {
        QFETCH(int, intervalMs);
        QFETCH(int, clampedMs);
        QFETCH(int, timeoutMs);
        QCOMPARE(PingEngine::clampedIntervalMs(intervalMs), clampedMs);
        // Both probes of the thread get the time-out of the clamped interval.
        m_desk->answer("relay", -1, 3);
        PingEngine engine(m_desk->probes(), PingEngine::DefaultStopWait);
        QSignalSpy samples(&engine, &PingEngine::sample);
        engine.start("relay", Port, intervalMs);
        QTRY_VERIFY(!samples.isEmpty());
        engine.stop();
        const QList<ProbeDesk::Call> calls = m_desk->callsFor("relay");
        QVERIFY(calls.size() >= 2);
        QVERIFY(calls.at(0).echo && !calls.at(1).echo);
        QCOMPARE(calls.at(1).port, Port);
        for (const ProbeDesk::Call& call : calls)
            QCOMPARE(call.timeoutMs, timeoutMs);
    }

    void anEmptyHostStopsAndStartsNothing()
    {
        m_desk->answer("relay", 7, -1);
        PingEngine engine(m_desk->probes(), PingEngine::DefaultStopWait);
        QSignalSpy running(&engine, &PingEngine::runningChanged);
        engine.start(QString(), Port);
        QVERIFY(!engine.isRunning());
        QCOMPARE(running.count(), 0);

        engine.start("relay", Port, 250);
        QTRY_VERIFY(!m_desk->callsFor("relay").isEmpty());
        const QPointer<QThread> sampler = m_desk->callsFor("relay").first().thread;
        engine.start(QString(), Port);
        QVERIFY(!engine.isRunning());
        QCOMPARE(running.count(), 2);
        QVERIFY(sampler.isNull());
    }

    // The old thread goes first: running turns false and true again, the mode
    // starts over and only the new host's samples arrive; the last sample is
    // kept until the new thread measures.
    void aRestartReplacesTheThread()
    {
        m_desk->answer("first", 1, -1);
        m_desk->answer("second", 2, -1);
        PingEngine engine(m_desk->probes(), PingEngine::DefaultStopWait);
        QSignalSpy samples(&engine, &PingEngine::sample);
        engine.start("first", Port, 250);
        QTRY_VERIFY(!samples.isEmpty());
        const QPointer<QThread> first = m_desk->callsFor("first").first().thread;

        QSignalSpy running(&engine, &PingEngine::runningChanged);
        engine.start("second", Port, 250);
        QCOMPARE(running.count(), 2);
        QVERIFY(engine.isRunning());
        QVERIFY(first.isNull());
        QCOMPARE(engine.lastRtt(), 1);
        samples.clear();
        QTRY_VERIFY(samples.count() >= 2);
        QCOMPARE(samplesOf(samples), QList<int>(samples.count(), 2));
        QVERIFY(m_desk->callsFor("second").first().echo);
    }

    void aThreadOutlivingItsWaitPostsNothing()
    {
        PingEngine engine(m_desk->probes(), ShortWait);
        QSignalSpy samples(&engine, &PingEngine::sample);
        const QPointer<QThread> stuck = startStuck(engine);
        QVERIFY(stuck);

        engine.stop();
        QVERIFY(!engine.isRunning());
        QVERIFY2(!stuck.isNull(), "a running thread must not be deleted");
        m_desk->release("stuck");
        QTRY_VERIFY2(stuck.isNull(), "the thread deletes itself once it ends");
        QCoreApplication::processEvents();
        QCOMPARE(samples.count(), 0);
        QCOMPARE(m_desk->callsFor("stuck").size(), 1);
    }

    // The stuck thread keeps its own stop request: the new start does not
    // set it going again beside the new thread.
    void aRestartLeavesAStuckThreadStopped()
    {
        m_desk->answer("fresh", 2, -1);
        PingEngine engine(m_desk->probes(), ShortWait);
        QSignalSpy samples(&engine, &PingEngine::sample);
        const QPointer<QThread> stuck = startStuck(engine);
        QVERIFY(stuck);

        engine.start("fresh", Port, 250);
        QTRY_VERIFY(samples.count() >= 1);
        m_desk->release("stuck");
        QTRY_VERIFY(stuck.isNull());
        QTRY_VERIFY(samples.count() >= 3);
        QCOMPARE(samplesOf(samples), QList<int>(samples.count(), 2));
        QCOMPARE(m_desk->callsFor("stuck").size(), 1);
    }

    void anEngineDestroyedBesideAStuckThreadLeavesItToEnd()
    {
        int samples = 0;
        auto engine = std::make_unique<PingEngine>(m_desk->probes(), ShortWait);
        connect(engine.get(), &PingEngine::sample, this, [&samples] { ++samples; });
        const QPointer<QThread> stuck = startStuck(*engine);
        QVERIFY(stuck);

        engine.reset();
        m_desk->release("stuck");
        QTRY_VERIFY(stuck.isNull());
        QCoreApplication::processEvents();
        QCOMPARE(samples, 0);
        QCOMPARE(m_desk->callsFor("stuck").size(), 1);
    }

private:
    // Starts sampling a host whose probe blocks until released, as on a
    // silent network; the sampling thread once it is in that probe.
    QPointer<QThread> startStuck(PingEngine& engine)
    {
        m_desk->answer("stuck", 9, 9);
        m_desk->hold("stuck");
        engine.start("stuck", Port, 250);
        if (!QTest::qWaitFor([this] { return m_desk->callsFor("stuck").size() == 1; }))
            return {};
        return m_desk->callsFor("stuck").first().thread;
    }

    std::shared_ptr<ProbeDesk> m_desk;
};

QTEST_GUILESS_MAIN(PingEngineTest)
#include "tst_pingengine.moc"

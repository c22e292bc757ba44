/*
 * Raises real signals in the test's own process and checks that a QuitSignalNotifier reports them
 * through quitRequested, later and from the event loop. Signal handlers belong to the whole
 * process, so a notifier has to be active before a signal is raised and gone before the next test
 * makes its own.
 */
#include "shell/QuitSignalNotifier.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> g_earlierHandlerCalls{0};

extern "C" void earlierHandler(int)
{
    // A handler may interrupt the program anywhere, so it does no more than add to an atomic.
    g_earlierHandlerCalls.fetch_add(1);
}

} // namespace

class TestQuitSignalNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachQuitSignalIsQueuedWithItsNumber_data();
    void eachQuitSignalIsQueuedWithItsNumber();
    void oneNotifierAtATimeAndTheEarlierHandlerComesBack();
};

void TestQuitSignalNotifier::eachQuitSignalIsQueuedWithItsNumber_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("log-out") << int(SIGTERM);
    QTest::newRow("Ctrl+C") << int(SIGINT);
}

void TestQuitSignalNotifier::eachQuitSignalIsQueuedWithItsNumber()
{
    QFETCH(int, signalNumber);
    QuitSignalNotifier notifier;
    // Checked before raising: under the default action the signal would end the test program.
    QVERIFY(notifier.isActive());
    QSignalSpy quit(&notifier, &QuitSignalNotifier::quitRequested);
    QCOMPARE(::raise(signalNumber), 0);
    QCOMPARE(quit.count(), 0); // nothing happens inside the handler
    QTRY_COMPARE(quit.count(), 1);
    QCOMPARE(quit.at(0).at(0).toInt(), signalNumber);
    // Gives the event loop time to deliver a second, unwanted emission.
    QTest::qWait(20);
    QCOMPARE(quit.count(), 1);
}

void TestQuitSignalNotifier::oneNotifierAtATimeAndTheEarlierHandlerComesBack()
{
    struct sigaction earlier {};
    earlier.sa_handler = earlierHandler;
    sigemptyset(&earlier.sa_mask);
    // Has to be in place before the first notifier, which is expected to put it back.
    QCOMPARE(::sigaction(SIGTERM, &earlier, nullptr), 0);
    {
        QuitSignalNotifier first;
        QuitSignalNotifier second;
        QVERIFY(first.isActive());
        QVERIFY(!second.isActive());
        QSignalSpy quit(&first, &QuitSignalNotifier::quitRequested);
        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_COMPARE(quit.count(), 1);
        QCOMPARE(g_earlierHandlerCalls.load(), 0);
    }
    // Both notifiers are gone here, so the count goes from 0 to 1 only if the earlier handler is
    // back.
    QCOMPARE(::raise(SIGTERM), 0);
    QCOMPARE(g_earlierHandlerCalls.load(), 1);
    QuitSignalNotifier again;
    QVERIFY(again.isActive());
}

QTEST_GUILESS_MAIN(TestQuitSignalNotifier)
#include "tst_quitsignalnotifier.moc"

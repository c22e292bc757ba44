// The resume of a deferred install once the route session is idle: after
// 1500 ms, once, and not when the session comes back on meanwhile. The delay
// runs on the event loop's timers, as in the program: a row waits most of it.
#include "updates/IdleResume.h"

#include <QtTest>

using StateChanges = QList<QPair<bool, bool>>;

class IdleResumeTest : public QObject {
    Q_OBJECT

private slots:
    void resumesOnlyWhenIdle_data();
    void resumesOnlyWhenIdle();
    void firesOnceAfterTheDelay();
};

void IdleResumeTest::resumesOnlyWhenIdle_data()
{
    QTest::addColumn<StateChanges>("changes");
    // Waited on the event loop after the last change, before the check.
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<bool>("pending");
    using Changes = StateChanges;
    QTest::newRow("idle") << Changes{{false, false}} << 0 << true;
    QTest::newRow("connected") << Changes{{true, false}} << 0 << false;
    QTest::newRow("busy") << Changes{{false, true}} << 0 << false;
    QTest::newRow("idle then busy again") << Changes{{false, false}, {false, true}} << 0 << false;
    QTest::newRow("busy then idle") << Changes{{false, true}, {false, false}} << 0 << true;
    // A session that ends and starts again within a second or so (a route
    // switched to another relay) must not have the install start in between.
    QTest::newRow("idle, 1.2 s on") << Changes{{false, false}} << 1200 << true;
}

void IdleResumeTest::resumesOnlyWhenIdle()
{
    QFETCH(StateChanges, changes);
    QFETCH(int, waitMs);
    QFETCH(bool, pending);
    int calls = 0;
    IdleResume resume([&calls] { ++calls; });
    for (const auto& [connected, busy] : changes)
        resume.sessionStateChanged(connected, busy);
    QTest::qWait(waitMs);
    QCOMPARE(resume.isPending(), pending);
    QCOMPARE(calls, 0);
}

void IdleResumeTest::firesOnceAfterTheDelay()
{
    int calls = 0;
    IdleResume resume([&calls] { ++calls; });
    resume.sessionStateChanged(false, false);
    QCOMPARE(IdleResume::DelayMs, 1500);
    QCOMPARE(calls, 0);
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
    QTest::qWait(50);
    QCOMPARE(calls, 1);
    QVERIFY(!resume.isPending());
}

QTEST_GUILESS_MAIN(IdleResumeTest)
#include "tst_idleresume.moc"

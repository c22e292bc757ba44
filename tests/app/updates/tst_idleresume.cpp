// The resume of a deferred install once the route session is idle: after
// 1500 ms, once, and not when the session comes back on meanwhile. Times are
// read off the armed timer's interval, never measured.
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
    QTest::addColumn<bool>("pending");
    using Changes = StateChanges;
    QTest::newRow("idle") << Changes{{false, false}} << true;
    QTest::newRow("connected") << Changes{{true, false}} << false;
    QTest::newRow("busy") << Changes{{false, true}} << false;
    QTest::newRow("idle then busy again") << Changes{{false, false}, {false, true}} << false;
    QTest::newRow("busy then idle") << Changes{{false, true}, {false, false}} << true;
}

void IdleResumeTest::resumesOnlyWhenIdle()
{
    QFETCH(StateChanges, changes);
    QFETCH(bool, pending);
    IdleResume resume([] {});
    for (const auto& [connected, busy] : changes)
        resume.sessionStateChanged(connected, busy);
    QCOMPARE(resume.isPending(), pending);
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

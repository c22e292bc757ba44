/*
 * Compares the opening rectangle worked out for one fixed window with the expected one, row by
 * row: each side shrinks to the free area but not below its minimum, and what room is left is
 * halved to centre it.
 */
#include "shell/WindowFit.h"

#include <QTest>

// The opening place of a window declared 1360 × 860 with a 1180 × 720 minimum,
// on screens of the sizes players have, panels taken off.
class TestWindowFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensWithinTheFreeArea_data();
    void opensWithinTheFreeArea();
};

void TestWindowFit::opensWithinTheFreeArea_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("full HD: its own size, centred")
        << QRect(0, 0, 1920, 1040) << QRect(280, 90, 1360, 860);
    // The width leaves 1366 - 1360 = 6, so x is 3; the height shrinks to 736, still above 720.
    QTest::newRow("1366 × 768 with a 32 px panel: the free height")
        << QRect(0, 32, 1366, 736) << QRect(3, 32, 1360, 736);
    QTest::newRow("exactly its size") << QRect(0, 0, 1360, 860) << QRect(0, 0, 1360, 860);
    // Here the width shrinks, and y is (1024 - 860) / 2 = 82.
    QTest::newRow("narrower than its size, taller than the minimum")
        << QRect(0, 0, 1280, 1024) << QRect(0, 82, 1280, 860);
    // The offset counts from the screen's own left edge: 1920 + 3.
    QTest::newRow("a second screen to the right")
        << QRect(1920, 0, 1366, 728) << QRect(1923, 0, 1360, 728);
    QTest::newRow("smaller than the minimum: the minimum, from the top left")
        << QRect(0, 0, 1024, 600) << QRect(0, 0, 1180, 720);
    QTest::newRow("no screen known: its own size") << QRect() << QRect(0, 0, 1360, 860);
}

void TestWindowFit::opensWithinTheFreeArea()
{
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(WindowFit::opening(QSize(1360, 860), QSize(1180, 720), available), expected);
}

QTEST_APPLESS_MAIN(TestWindowFit)
#include "tst_windowfit.moc"

// The system's clock: each reading comes from the clock it is named for, so a
// class that counts a duration never gets the time of day, nor the reverse.
#include "common/SystemAppClock.h"

#include <QDateTime>
#include <QtTest>

#include <chrono>

namespace {

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

class AppClockTest : public QObject {
    Q_OBJECT

private slots:
    void readingsComeFromTheirOwnClocks();
};

// Each reading lies between two readings of its source taken around it.
void AppClockTest::readingsComeFromTheirOwnClocks()
{
    const SystemAppClock clock;
    const qint64 steadyBefore = steadyMs();
    const qint64 wallBefore = QDateTime::currentMSecsSinceEpoch();
    const qint64 monotonic = clock.monotonicMs();
    const qint64 wall = clock.wallMs();
    const qint64 seconds = clock.wallSeconds();
    const qint64 wallAfter = QDateTime::currentMSecsSinceEpoch();
    const qint64 steadyAfter = steadyMs();

    QVERIFY2(steadyBefore <= monotonic && monotonic <= steadyAfter, qPrintable(QString::number(monotonic)));
    QVERIFY2(wallBefore <= wall && wall <= wallAfter, qPrintable(QString::number(wall)));
    QVERIFY2(wallBefore / 1000 <= seconds && seconds <= wallAfter / 1000, qPrintable(QString::number(seconds)));
}

QTEST_GUILESS_MAIN(AppClockTest)
#include "tst_appclock.moc"

// The session's figures from its ping samples: the window figures (average,
// jitter, loss) over the last 240 samples, the live history, the session's
// chart points, average and worst ping over its last 14400 samples.
#include "session/SessionStatistics.h"

#include <QtTest>

#include <algorithm>
#include <numeric>
#include <random>

using Samples = QList<int>;

namespace {

// Adds the samples one by one, oldest first, as a running session would, so the limits on window
// and session length apply while feeding.
SessionStatistics fed(const Samples& samples)
{
    SessionStatistics statistics;
    for (const int sample : samples)
        statistics.add(sample);
    return statistics;
}

Samples repeated(int value, int count) { return Samples(count, value); }

// Counts up by one from the first value: ascending(241, 60) is 241 to 300, the tail of
// ascending(1, 300).
Samples ascending(int first, int count)
{
    Samples samples(count);
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

// The history getters return QVariantList, so expected values are wrapped the same way to be
// comparable in one QCOMPARE, lost probes included as -1.
QVariantList variants(const Samples& samples)
{
    QVariantList list;
    for (const int sample : samples)
        list.append(sample);
    return list;
}

} // namespace

// Each figure test feeds a row's samples into a fresh SessionStatistics through fed() and compares
// the getters with the row. The last two tests keep one object and go on adding to it, to see what
// happens past the session limit and after clear().
class SessionStatisticsTest : public QObject {
    Q_OBJECT

private slots:
    void windowFigures_data();
    void windowFigures();
    void derivedFigures_data();
    void derivedFigures();
    void sessionChart_data();
    void sessionChart();
    void sessionKeepsItsLastSamples();
    void clearForgetsEverything();
};

void SessionStatisticsTest::windowFigures_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<int>("ping");
    QTest::addColumn<int>("average");
    QTest::addColumn<int>("jitter");
    QTest::addColumn<int>("loss");

    // With no samples every figure is -1, loss included; a loss of 0 would claim that probes had
    // been answered.
    QTest::newRow("none") << Samples{} << -1 << -1 << -1 << -1;
    // Average (10 + 20) / 2 = 15. Jitter compares 10 with 20 across the gap, giving 10. Loss
    // counts all samples: 1 of 3 is 33 percent.
    QTest::newRow("a lost probe does not break a pair") << Samples{10, -1, 20} << 20 << 15 << 10 << 33;
    QTest::newRow("lost only") << repeated(-1, 3) << -1 << -1 << -1 << 100;
    QTest::newRow("one valid sample has no jitter") << Samples{25} << 25 << 25 << -1 << 0;
    // The current ping follows the very last sample and so turns -1, while average and jitter go
    // on using the valid 30 and 50.
    QTest::newRow("the last sample lost") << Samples{30, 50, -1} << -1 << 40 << 20 << 33;
    // The average is 34 / 3 = 11. The steps between neighbours are 1 and 2, whose mean of 1.5 is
    // cut to 1.
    QTest::newRow("integer division") << Samples{10, 11, 13} << 13 << 11 << 1 << 0;
    QTest::newRow("zero is a valid sample") << Samples{0, 4} << 4 << 2 << 4 << 0;
    // 1 of 200 is exactly 0.5 percent and becomes 1; in the next row 1 of 201 is just below that
    // and becomes 0. Loss is rounded to nearest, unlike the truncated averages.
    QTest::newRow("1 lost in 200 rounds up") << repeated(10, 199) + Samples{-1} << -1 << 10 << 0 << 1;
    QTest::newRow("1 lost in 201 rounds down") << repeated(10, 200) + Samples{-1} << -1 << 10 << 0 << 0;
    // The window keeps the last 240: 60 old samples of 1000 and a lost probe
    // drop out, so neither average, jitter nor loss sees them.
    QTest::newRow("older than the window")
        << repeated(1000, 59) + Samples{-1} + repeated(10, 120) + repeated(20, 120) << 20 << 15 << 0 << 0;
}

void SessionStatisticsTest::windowFigures()
{
    QFETCH(Samples, samples);
    // The samples are fed once and all four figures are read from the same object.
    const SessionStatistics statistics = fed(samples);
    QTEST(statistics.pingMs(), "ping");
    QTEST(statistics.avgPingMs(), "average");
    QTEST(statistics.jitterMs(), "jitter");
    QTEST(statistics.lossPct(), "loss");
}

void SessionStatisticsTest::derivedFigures_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<QVariantList>("history");
    QTest::addColumn<int>("sessionAverage");
    QTest::addColumn<int>("worst");

    // Shuffled so that the worst ping cannot come out right by position alone. The fixed seed
    // keeps the order repeatable with a given standard library, and the expected history is cut
    // from the same shuffled list, so it fits whatever order results.
    Samples hundred = ascending(1, 100);
    std::shuffle(hundred.begin(), hundred.end(), std::mt19937(7));

    QTest::newRow("none") << Samples{} << QVariantList{} << -1 << -1;
    // Together with the next row this pins the minimum: two valid samples give no worst ping,
    // three do.
    QTest::newRow("two samples have no worst") << Samples{10, 20} << variants({10, 20}) << 15 << -1;
    QTest::newRow("worst of three") << Samples{20, 30, 10} << variants({20, 30, 10}) << 20 << 30;
    // Four samples, but two of them are lost, which leaves fewer than the three valid ones a worst
    // ping needs.
    QTest::newRow("lost probes are no samples of the worst")
        << Samples{-1, 10, -1, 20} << variants({-1, 10, -1, 20}) << 15 << -1;
    // The history is the last 60 of 100, hence mid(40). The average 50.5 is cut to 50. The
    // expected ranks in these rows fit n * 95 / 100 + 1 in whole numbers: 96 for 100, 29 for 30,
    // 286 for 300 and 3 for 3.
    QTest::newRow("worst of 100 is the 96th smallest") << hundred << variants(hundred.mid(40)) << 50 << 96;
    QTest::newRow("30 samples, a 30-point history") << ascending(1, 30) << variants(ascending(1, 30)) << 15 << 29;
    // 300 samples: the live history is the last 60, the session figures
    // cover all 300 (the session list is not the window).
    QTest::newRow("300 samples") << ascending(1, 300) << variants(ascending(241, 60)) << 150 << 286;
}

void SessionStatisticsTest::derivedFigures()
{
    QFETCH(Samples, samples);
    const SessionStatistics statistics = fed(samples);
    QTEST(statistics.history(), "history");
    QTEST(statistics.sessionAvgMs(), "sessionAverage");
    QTEST(statistics.worstPingMs(), "worst");
}

void SessionStatisticsTest::sessionChart_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("firstPoint");
    QTest::addColumn<int>("lastPoint");

    // The zeros for first and last point are fillers; sessionChart() returns before reading them
    // when no points are expected.
    QTest::newRow("none") << Samples{} << 0 << 0 << 0;
    // The lost probe in the middle stays a point of its own, which the full comparison in
    // sessionChart() checks.
    QTest::newRow("each sample its own point") << Samples{5, -1, 7} << 3 << 5 << 7;
    QTest::newRow("240 samples") << ascending(0, 240) << 240 << 0 << 239;
    // Point k covers [k*241/240, (k+1)*241/240): only the last covers two.
    QTest::newRow("241 samples, the last point two") << ascending(0, 241) << 240 << 0 << 239;
    // The last point averages 478 and 479 and cuts 478.5 to 478; the first does the same with 0
    // and 1.
    QTest::newRow("480 samples, two per point") << ascending(0, 480) << 240 << 0 << 478;
    // Both samples of the first point are lost, so it is -1 rather than 0. The last averages 477
    // and 478 to 477.
    QTest::newRow("a point of lost probes") << repeated(-1, 2) + ascending(1, 478) << 240 << -1 << 477;
}

void SessionStatisticsTest::sessionChart()
{
    QFETCH(Samples, samples);
    QFETCH(int, points);
    const QVariantList chart = fed(samples).sessionHistory();
    QCOMPARE(chart.size(), points);
    // first() and last() need a non-empty list, so the empty row has to end here.
    if (points == 0)
        return;
    QTEST(chart.first().toInt(), "firstPoint");
    QTEST(chart.last().toInt(), "lastPoint");
    // With as many points as samples nothing was averaged, so the whole chart can be checked
    // against the input, not just its two ends.
    if (points == samples.size())
        QCOMPARE(chart, variants(samples));
}

void SessionStatisticsTest::sessionKeepsItsLastSamples()
{
    // One sample of 100000 and then 14400 of 10: the first falls out of the
    // session, so neither the average nor the worst sees it.
    SessionStatistics statistics = fed(Samples{100000} + repeated(10, int(SessionStatistics::SessionSamples)));
    QCOMPARE(statistics.sessionSize(), SessionStatistics::SessionSamples);
    // Had the first sample stayed, the average would be 244000 / 14401, cut to 16.
    QCOMPARE(statistics.sessionAvgMs(), 10);
    QCOMPARE(statistics.worstPingMs(), 10);
    QCOMPARE(statistics.sessionHistory().size(), qsizetype(SessionStatistics::SessionPoints));
    QCOMPARE(statistics.windowSize(), SessionStatistics::WindowSamples);

    // The ring wraps: further samples still come out oldest first.
    statistics.add(70);
    QCOMPARE(statistics.history().last().toInt(), 70);
    // 14400 samples over 240 points make 60 per point, so the newest point averages 59 tens and
    // the 70: 660 / 60 = 11.
    QCOMPARE(statistics.sessionHistory().last().toInt(), (10 * 59 + 70) / 60);
}

void SessionStatisticsTest::clearForgetsEverything()
{
    // 500 samples overfill the window of 240, so clear() is tried on a window that has already
    // dropped old samples.
    SessionStatistics statistics = fed(ascending(1, 500));
    statistics.clear();
    QCOMPARE(statistics.pingMs(), -1);
    QCOMPARE(statistics.avgPingMs(), -1);
    QCOMPARE(statistics.jitterMs(), -1);
    QCOMPARE(statistics.lossPct(), -1);
    QVERIFY(statistics.history().isEmpty());
    QVERIFY(statistics.sessionHistory().isEmpty());
    // A single new sample has to stand alone after clearing: one chart point and an average of 8,
    // which any total or count left from before would spoil.
    statistics.add(8);
    QCOMPARE(statistics.sessionHistory(), variants({8}));
    QCOMPARE(statistics.avgPingMs(), 8);
}

QTEST_APPLESS_MAIN(SessionStatisticsTest)
#include "tst_sessionstatistics.moc"

// The choice of entry relays over candidate lists the tests build.
#include "session/EntryRelayChoice.h"

#include <QtTest>

namespace {

// Sets just the three fields these rows vary; the remaining TunnelPath fields, such as the ticket,
// keep their defaults.
TunnelPath relay(int serverId, const QString& host, int udpPort)
{
    TunnelPath path;
    path.serverId = serverId;
    path.host = host;
    path.udpPort = udpPort;
    return path;
}

// Relays 2..5 on distinct addresses; the exit is relay 1.
QList<TunnelPath> fourCandidates()
{
    return {relay(2, QStringLiteral("10.0.0.2"), 5002), relay(3, QStringLiteral("10.0.0.3"), 5003),
            relay(4, QStringLiteral("10.0.0.4"), 5004), relay(5, QStringLiteral("10.0.0.5"), 5005)};
}

// Keeps the order of the paths, so comparing the ids checks the ranking as well as the selection.
QList<int> idsOf(const QList<TunnelPath>& paths)
{
    QList<int> ids;
    for (const TunnelPath& path : paths)
        ids.append(path.serverId);
    return ids;
}

using Pings = QHash<int, int>;

} // namespace

class EntryRelayChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
};

void EntryRelayChoiceTest::choice_data()
{
    QTest::addColumn<QList<TunnelPath>>("candidates");
    QTest::addColumn<TunnelPath>("exit");
    QTest::addColumn<Pings>("pings");
    QTest::addColumn<int>("requested");
    QTest::addColumn<QList<int>>("expected");

    const TunnelPath exit = relay(1, QStringLiteral("10.0.0.1"), 5001);
    const QList<TunnelPath> four = fourCandidates();
    // Relays 3 and 4 tie at 25 ms, so the rows built on these pings also pin the tie-break. The
    // requested number counts the exit: three paths leave room for two entries.
    const Pings ordered{{2, 40}, {3, 25}, {4, 25}, {5, 60}};
    QTest::newRow("40 25 25 60: the two 25s in list order") << four << exit << ordered << 3 << QList<int>{3, 4};
    // The list runs 4, 3, 2 here, so a tie broken by the lower id would give 3, 4 and fail.
    QTest::newRow("equal pings keep the list's order, reversed list")
        << QList<TunnelPath>{four[2], four[1], four[0]} << exit << ordered << 3 << QList<int>{4, 3};
    QTest::newRow("two paths: one entry") << four << exit << ordered << 2 << QList<int>{3};
    // Nine paths would leave room for eight entries and all four candidates are measured, yet two
    // is the ceiling.
    QTest::newRow("nine paths: still two") << four << exit << ordered << 9 << QList<int>{3, 4};
    QTest::newRow("one path: none") << four << exit << ordered << 1 << QList<int>{};
    QTest::newRow("zero paths: none") << four << exit << ordered << 0 << QList<int>{};
    QTest::newRow("negative paths: none") << four << exit << ordered << -3 << QList<int>{};
    // Relay 2 holds -1 and relays 3 and 5 are absent, so one of the two places stays empty rather
    // than going to an unmeasured relay.
    QTest::newRow("unmeasured: absent or -1") << four << exit << Pings{{2, -1}, {4, 70}} << 3 << QList<int>{4};
    // Guards the border between 0 and -1: a test for a positive ping would lose relay 2 here.
    QTest::newRow("a ping of 0 counts") << four << exit << Pings{{2, 0}, {3, 5}} << 3 << QList<int>{2, 3};
    QTest::newRow("no pings at all") << four << exit << Pings{} << 3 << QList<int>{};

    // Ids 1, 6 and 7 are faster than the ordinary relays 2 and 3, so a candidate that is wrongly
    // kept shows up at the head of the result, and one wrongly dropped is missed there.
    const Pings fast{{1, 1}, {2, 30}, {3, 20}, {6, 2}, {7, 3}};
    // Host and port differ from the exit's, so the id alone has to rule this candidate out.
    QTest::newRow("the exit's id, however fast, never")
        << QList<TunnelPath>{relay(1, QStringLiteral("10.9.9.9"), 9999), four[0], four[1]} << exit << fast << 3
        << QList<int>{3, 2};
    QTest::newRow("the exit's host and port under another id, never")
        << QList<TunnelPath>{relay(6, QStringLiteral("10.0.0.1"), 5001), four[0], four[1]} << exit << fast << 3
        << QList<int>{3, 2};
    QTest::newRow("the exit's host on another port is another relay")
        << QList<TunnelPath>{relay(6, QStringLiteral("10.0.0.1"), 5009), four[0]} << exit << fast << 3
        << QList<int>{6, 2};
    // Both ports are 5001, which leaves the letter case of the host as the one thing that tells
    // relay 7 from the exit.
    QTest::newRow("host compared exactly, case included")
        << QList<TunnelPath>{relay(7, QStringLiteral("RELAY.example"), 5001), four[0]}
        << relay(1, QStringLiteral("relay.example"), 5001) << fast << 3 << QList<int>{7, 2};
}

void EntryRelayChoiceTest::choice()
{
    QFETCH(QList<TunnelPath>, candidates);
    QFETCH(TunnelPath, exit);
    QFETCH(Pings, pings);
    QFETCH(int, requested);
    QFETCH(QList<int>, expected);
    QCOMPARE(idsOf(pickEntryRelays(candidates, exit, pings, requested)), expected);
}

QTEST_APPLESS_MAIN(EntryRelayChoiceTest)
#include "tst_entryrelaychoice.moc"

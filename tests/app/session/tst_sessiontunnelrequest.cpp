// The game's side of a session's tunnel request: a profile game, a game
// known only by its install folders, a game with neither, and the number of
// paths asked for.
#include "games/GameProfiles.h"
#include "session/SessionTunnelRequest.h"

#include <QtTest>

namespace {

// An exit with every field set to a recognisable value, so exitAndReconnect() can tell which ones
// are carried over.
TunnelPath exitRelay()
{
    TunnelPath exit{7, QStringLiteral("relay.example"), 40007, 8080, QStringLiteral("São Paulo · Brasil"), {}};
    // Gives the ticket a visible id, without which the check that the request comes back with
    // ticket id 0 would prove nothing.
    exit.ticket.serverId = 7;
    return exit;
}

} // namespace

// captureSide() checks what the game contributes, exitAndReconnect() what is passed through from
// the other arguments, and pathCount() the separate helper that decides how many paths to ask for.
// Nothing is shared between the tests; each builds its request afresh.
class SessionTunnelRequestTest : public QObject {
    Q_OBJECT

private slots:
    void captureSide_data();
    void captureSide();
    void exitAndReconnect();
    void pathCount_data();
    void pathCount();
};

void SessionTunnelRequestTest::captureSide_data()
{
    QTest::addColumn<QString>("profileKey");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("udpRanges");
    QTest::addColumn<QString>("tcpRanges");
    QTest::addColumn<QString>("processes");
    QTest::addColumn<QString>("processDirs");
    QTest::addColumn<bool>("processStrict");

    // The second folder has a space in its name, which must survive the joining with a vertical
    // bar that the folder row expects.
    const QStringList folders{QStringLiteral("c:\\steam\\steamapps\\common\\alpha\\"),
                              QStringLiteral("d:\\library\\steamapps\\common\\alpha beta\\")};
    // A profile selects by executable name, so processDirs stays empty and the match is not
    // strict.
    QTest::newRow("profile game") << QStringLiteral("cs2") << QStringList() << QStringLiteral("27000-27200")
                                  << QString() << QStringLiteral("cs2.exe") << QString() << false;
    // A profile wins over folders the detector also knows.
    QTest::newRow("profile game with TCP and several executables")
        << QStringLiteral("gtav") << folders << QStringLiteral("6672-6672,30120-30120,61455-61458")
        << QStringLiteral("30120-30120") << QStringLiteral("GTA5.exe,GTA5_Enhanced.exe,FiveM.exe") << QString()
        << false;
    // Differs from the game profiles in processStrict, which here is true although the match is by
    // executable name and no folders are involved.
    QTest::newRow("application profile is strict")
        << QStringLiteral("discord") << QStringList() << QStringLiteral("19294-19344,50000-65535")
        << QStringLiteral("443-443") << QStringLiteral("Discord.exe,DiscordPTB.exe,DiscordCanary.exe") << QString()
        << true;
    // Without a profile the ranges are broad with holes: UDP leaves out 53 and 443, TCP leaves out
    // 53, 80 and 443. The folders then do the selecting, so processes is empty and the match
    // strict.
    QTest::newRow("game known by its folders")
        << QString() << folders << QStringLiteral("1-52,54-442,444-65535")
        << QStringLiteral("1-52,54-79,81-442,444-65535") << QString() << folders.join(QLatin1Char('|')) << true;
    // Nothing identifies the game, so every capture field is empty; this is the row where
    // hasCaptureRanges() must be false.
    QTest::newRow("neither profile nor folders")
        << QString() << QStringList() << QString() << QString() << QString() << QString() << false;
}

void SessionTunnelRequestTest::captureSide()
{
    QFETCH(QString, profileKey);
    QFETCH(QStringList, folders);
    // An empty key stands for a game without a profile, which the function under test receives as
    // a null pointer.
    const GameProfile* profile = profileKey.isEmpty() ? nullptr : profileByKey(profileKey);
    // A key that profileByKey() does not know would also give null and quietly turn a profile row
    // into a folder row, so it stops the test here.
    QVERIFY(profileKey.isEmpty() || profile != nullptr);

    const TunnelRequest request = sessionTunnelRequest(profile, folders, true, exitRelay());
    QTEST(request.udpRanges, "udpRanges");
    QTEST(request.tcpRanges, "tcpRanges");
    QTEST(request.processes, "processes");
    QTEST(request.processDirs, "processDirs");
    QTEST(request.processStrict, "processStrict");
    // No row has TCP ranges without UDP ranges, so whether the UDP ranges are empty is enough to
    // predict the answer.
    QCOMPARE(hasCaptureRanges(request), !request.udpRanges.isEmpty());
    // The planner and CaptureController fill the rest.
    QVERIFY(request.entries.isEmpty());
    QCOMPARE(request.maxPaths, 0);
    QCOMPARE(request.tcpProxyPort, 0);
    QVERIFY(request.pipeName.isEmpty());
}

void SessionTunnelRequestTest::exitAndReconnect()
{
    // Runs both values, since a flag fixed to either one would pass half of the test.
    for (const bool reconnect : {true, false}) {
        const TunnelRequest request = sessionTunnelRequest(profileByKey(QStringLiteral("cs2")), {}, reconnect,
                                                           exitRelay());
        QCOMPARE(request.tcpResetExisting, reconnect);
        QCOMPARE(request.exit.serverId, 7);
        QCOMPARE(request.exit.host, QStringLiteral("relay.example"));
        QCOMPARE(request.exit.udpPort, 40007);
        QCOMPARE(request.exit.httpPort, 8080);
        // The label holds accented letters and a middle dot, so a lossy text conversion on the way
        // would be noticed.
        QCOMPARE(request.exit.label, QStringLiteral("São Paulo · Brasil"));
        // The planner brings the ticket; a stale one is never carried over.
        QCOMPARE(request.exit.ticket.serverId, 0);
    }
}

void SessionTunnelRequestTest::pathCount_data()
{
    QTest::addColumn<bool>("multipath");
    QTest::addColumn<bool>("hasRelayList");
    QTest::addColumn<int>("paths");

    // Three is the total including the exit, the number the planner takes as its requested paths.
    QTest::newRow("multipath on") << true << true << 3;
    QTest::newRow("multipath off") << false << true << 1;
    // Entries can only be chosen from a relay list, so without one the setting makes no difference
    // and the exit remains the single path.
    QTest::newRow("multipath on without a relay list") << true << false << 1;
}

void SessionTunnelRequestTest::pathCount()
{
    QFETCH(bool, multipath);
    QFETCH(bool, hasRelayList);
    QTEST(sessionPathCount(multipath, hasRelayList), "paths");
}

QTEST_APPLESS_MAIN(SessionTunnelRequestTest)
#include "tst_sessiontunnelrequest.moc"

// The game-server panel of the routes page: how long ago, in words, at every
// edge of its units; then the server in use, the last one seen and the chosen
// relay's address, each with whether it is known.
#include "RoutesFactsBuilder.h"
#include "routesview/GameServerDetails.h"
#include "routesview/RelativeTime.h"
#include "routesview/RouteSelection.h"

#include <QtTest>

namespace {

// A fixed present in milliseconds, handed to every call that needs a clock, so the expected words
// never depend on when the test runs.
constexpr qint64 Now = 1700000000000;
constexpr qint64 Second = 1000;
const QString Valorant = QStringLiteral("Valorant");
const QString Live = QStringLiteral("198.51.100.4:7000");

using Facts = RoutesFactsBuilder;

// The returned callable is meant for the builder's with(). It captures by value because both
// parameters are gone by the time it runs; capturing references would leave it reading dead
// objects. Without a second argument the live server is set to empty.
auto servers(QList<SeenServer> seen, const QString& live = {})
{
    return [=](RoutesFacts& f) {
        f.recentServers = seen;
        f.liveServer = live;
    };
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data, runs that first, then
// calls the slot once per row.
class GameServerDetailsTest : public QObject {
    Q_OBJECT

private slots:
    void ago_data();
    void ago();
    void lines_data();
    void lines();
};

void GameServerDetailsTest::ago_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");

    QTest::newRow("89 s") << qint64(89) << "agora";
    // 90 / 60 is 1.5 and rounds up to 2, so the minutes begin at 2: one second less is still
    // "agora".
    QTest::newRow("90 s") << qint64(90) << "há 2 min";
    QTest::newRow("150 s rounds half up") << qint64(150) << "há 3 min";
    // The unit is picked from the raw seconds before rounding. 3599 s is under an hour, so 59.98
    // becomes 60 min and not 1 h.
    QTest::newRow("3599 s") << qint64(3599) << "há 60 min";
    QTest::newRow("3600 s") << qint64(3600) << "há 1 h";
    QTest::newRow("5400 s") << qint64(5400) << "há 2 h";
    // Same rule one unit up: 86399 / 3600 is just under 24 and rounds to 24 h, while one second
    // more moves to days.
    QTest::newRow("a second short of a day") << qint64(86399) << "há 24 h";
    QTest::newRow("a day") << qint64(86400) << "há 1 dia";
    QTest::newRow("a day and a half") << qint64(129600) << "há 2 dias";
    QTest::newRow("a week") << qint64(7 * 86400) << "há 7 dias";
    // The negative age puts the moment 500 s after Now. It must read as the present, not as a
    // negative count.
    QTest::newRow("in the future") << qint64(-500) << "agora";
}

void GameServerDetailsTest::ago()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);

    QCOMPARE(RelativeTime::ago(Now - secondsAgo * Second, Now), text);
    // An unknown moment says nothing.
    QCOMPARE(RelativeTime::ago(0, Now), QString());
}

void GameServerDetailsTest::lines_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<QString>("inUse");
    QTest::addColumn<bool>("inUseKnown");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("lastKnown");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<bool>("relayKnown");

    // A port of -1 stands for no port, and the last row expects the bare address without a colon.
    RouteEntry portless = Facts::lisbon();
    portless.udpPort = -1;
    QTest::newRow("no game") << RoutesFacts(Facts()) << "nenhum servidor ativo" << false << "nenhum jogo selecionado"
                             << false << "sem rota" << false;
    // The relay is known as soon as a route is chosen; it need not be on.
    QTest::newRow("game without remembered servers")
        << RoutesFacts(Facts().chosen(Facts::lisbon()).game(Valorant)) << "nenhum servidor ativo" << false
        << "nenhuma neste jogo" << false << "10.0.0.7:4500" << true;
    QTest::newRow("route on, game not yet seen") << RoutesFacts(Facts().onHere(Valorant)) << "aguardando o jogo"
                                                 << false << "nenhuma neste jogo" << false << "10.0.0.7:4500" << true;
    // The entry is 7200 s old, which alone would read "há 2 h". Being the server in use overrides
    // that age.
    QTest::newRow("live server also the newest remembered: now, not when it appeared")
        << RoutesFacts(Facts().onHere(Valorant).with(servers({{Live, Now - 7200 * Second}}, Live))) << Live << true
        << Live + "  ·  agora" << true << "10.0.0.7:4500" << true;
    // Position in the list decides, not the time: the first entry is expected although the second
    // is more recent. With the route off, the live server counts neither as in use nor as the last
    // connection.
    QTest::newRow("route off, server seen earlier")
        << RoutesFacts(Facts().chosen(Facts::lisbon()).game(Valorant).with(
               servers({{QStringLiteral("198.51.100.9:27015"), Now - 7200 * Second}, {Live, Now - 60 * Second}}, Live)))
        << "nenhum servidor ativo" << false << "198.51.100.9:27015  ·  há 2 h" << true << "10.0.0.7:4500" << true;
    // The first entry has a time but no address, so the second one is taken. Its time of 0 gives
    // no words, and the separator has to go with them.
    QTest::newRow("entries without an address are skipped, an unknown time leaves the address")
        << RoutesFacts(Facts().game(Valorant).with(servers({{{}, Now}, {QStringLiteral("198.51.100.9:1"), 0}})))
        << "nenhum servidor ativo" << false << "198.51.100.9:1" << true << "sem rota" << false;
    QTest::newRow("relay without a port") << RoutesFacts(Facts().chosen(portless)) << "nenhum servidor ativo" << false
                                          << "nenhum jogo selecionado" << false << "10.0.0.7" << true;
}

void GameServerDetailsTest::lines()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(QString, inUse);
    QFETCH(bool, inUseKnown);
    QFETCH(QString, last);
    QFETCH(bool, lastKnown);
    QFETCH(QString, relay);
    QFETCH(bool, relayKnown);

    // The selection has to be built from the same facts that are passed beside it, or the two
    // would describe different situations.
    const GameServerDetails details = GameServerDetails::from(facts, RouteSelection::from(facts), Now);
    QCOMPARE(details.inUse.text, inUse);
    QCOMPARE(details.inUse.known, inUseKnown);
    QCOMPARE(details.lastConnection.text, last);
    QCOMPARE(details.lastConnection.known, lastKnown);
    QCOMPARE(details.relay.text, relay);
    QCOMPARE(details.relay.known, relayKnown);
}

QTEST_GUILESS_MAIN(GameServerDetailsTest)
#include "tst_gameserverdetails.moc"

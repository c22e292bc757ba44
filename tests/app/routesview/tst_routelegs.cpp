// The connection path's two legs and their total: each leg as somebody
// measured it, the total only when both are measured, and never a leg worked
// out from the route's figure, whatever that figure says.
#include "RoutesFactsBuilder.h"
#include "routesview/RouteFigure.h"
#include "routesview/RouteLegs.h"
#include "routesview/RouteSelection.h"

#include <QtTest>

namespace {

const QString Valorant = QStringLiteral("Valorant");
const QString Dota = QStringLiteral("Dota 2");
// Third argument of linkFigure in the rows below. Each row using one of these three expects
// remembered to stay false, while the rows that write "estimativa" get true only when the figure
// belongs to the game on screen.
const QString Echo = QStringLiteral("eco");
const QString First = QStringLiteral("primeira");
const QString Sum = QStringLiteral("soma");

using Facts = RoutesFactsBuilder;

// Lisboa (ping 30, leg 12) on for Valorant, on screen and running.
Facts onHere()
{
    return Facts().onHere(Valorant);
}

} // namespace

// Each row builds a RoutesFacts value through the builder, and legs() takes it through
// RouteSelection::from and then RouteLegs::from. Nothing here needs a service, a timer or an event
// loop, so a new case is only a new row.
class RouteLegsTest : public QObject {
    Q_OBJECT

private slots:
    void legs_data();
    void legs();
};

void RouteLegsTest::legs_data()
{
    // In the three number columns -1 means not measured. Zero is a measurement and has to add up
    // like one.
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<int>("relay");
    QTest::addColumn<int>("game");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("remembered");

    // Two copies of Lisboa, each with one value changed: a leg of 0, which still counts, and a
    // ping of -1, which does not.
    RouteEntry zeroLeg = Facts::lisbon();
    zeroLeg.legMs = 0;
    RouteEntry unscanned = Facts::lisbon();
    unscanned.pingMs = -1;

    QTest::newRow("off: the chosen route's scan") << RoutesFacts(Facts().chosen(Facts::lisbon()).game(Valorant))
                                                  << 30 << 12 << 42 << false;
    QTest::newRow("off: a zero leg is measured") << RoutesFacts(Facts().chosen(zeroLeg).game(Valorant)) << 30 << 0
                                                 << 30 << false;
    // Madrid has a ping of 41 and no leg. The total stays -1, neither 41 nor the 40 that adding
    // the -1 would give.
    QTest::newRow("off: no leg, no total") << RoutesFacts(Facts().chosen(Facts::madrid()).game(Valorant)) << 41
                                           << -1 << -1 << false;
    QTest::newRow("off: nothing chosen") << RoutesFacts(Facts().game(Valorant)) << -1 << -1 << -1 << false;
    // The total is 2 + 9 = 11 although the figure says 5. Subtracting the ping from the figure
    // would give a leg of 3, which nobody measured.
    QTest::newRow("on: the live ping and the measured leg, whatever the game's echo says")
        << RoutesFacts(onHere().livePing(2).linkFigure(Valorant, 5, Echo, 9)) << 2 << 9 << 11 << false;
    // The figure 33 holds an earlier ping of 25 plus the leg 8. The live ping has since become 27,
    // so the total is 35.
    QTest::newRow("on: the latest sample, not the ping the link's sum counted")
        << RoutesFacts(onHere().livePing(27).linkFigure(Valorant, 33, Sum, 8)) << 27 << 8 << 35 << false;
    QTest::newRow("on: a zero live ping is measured")
        << RoutesFacts(onHere().livePing(0).linkFigure(Valorant, 7, Echo, 6)) << 0 << 6 << 6 << false;
    QTest::newRow("on: the latest sample failed, the route in use's scanned ping")
        << RoutesFacts(onHere().livePing(-1).link(Valorant, 8)) << 30 << 8 << 38 << false;
    // 9 - 3 would suggest a leg of 6, but the leg was given as -1 and must stay unknown.
    QTest::newRow("on: a figure but no leg, no total")
        << RoutesFacts(onHere().livePing(3).linkFigure(Valorant, 9, First, -1)) << 3 << -1 << -1 << false;
    // Lisboa's listed leg of 12 is left out here, so there is no total of 37.
    QTest::newRow("on: never the route list's leg, which may be another server's")
        << RoutesFacts(onHere().livePing(25)) << 25 << -1 << -1 << false;
    QTest::newRow("on: no figure yet, the two legs and their sum")
        << RoutesFacts(onHere().livePing(25).link(Valorant, 8)) << 25 << 8 << 33 << false;
    QTest::newRow("on: a failed sample and the route in use not scanned")
        << RoutesFacts(Facts().chosen(unscanned).game(Valorant).routeOn(Valorant, unscanned).link(Valorant, 9)) << -1
        << 9 << -1 << false;
    QTest::newRow("on: the route in use's ping, not the choice's")
        << RoutesFacts(Facts().chosen(Facts::madrid()).game(Valorant).routeOn(Valorant, Facts::lisbon())) << 30 << -1
        << -1 << false;
    QTest::newRow("on: the remembered server is another game's")
        << RoutesFacts(onHere().livePing(20).linkFigure(Dota, 30, QStringLiteral("estimativa"), 10)) << 20 << 10 << 30
        << false;
    // The route runs for Valorant while Dota 2 is on screen, so the live ping 20 and the link's
    // leg 3 are ignored in favour of Lisboa's listed 30 and 12.
    QTest::newRow("on for another game: the list's legs, the link's unused")
        << RoutesFacts(Facts().chosen(Facts::lisbon()).game(Dota).routeOn(Valorant, Facts::lisbon()).livePing(20).link(
               Valorant, 3, true))
        << 30 << 12 << 42 << false;
    // The session pings the relay while the administrator prompt waits:
    // no game packet crossed it yet, so it is not the route's live leg.
    QTest::newRow("on, its tunnel starting: the route in use's scanned ping")
        << RoutesFacts(onHere().livePing(0).link(Valorant, 8).starting()) << 30 << 8 << 38 << false;
    QTest::newRow("on without a tunnel: the route in use's scanned ping")
        << RoutesFacts(onHere().livePing(0).link(Valorant, 8).withoutTunnel(QStringLiteral("x"))) << 30 << 8 << 38
        << false;
    // Same numbers as the Dota row above. Only the figure's game differs, and that alone turns
    // remembered on.
    QTest::newRow("on: to the last call's server")
        << RoutesFacts(onHere().livePing(20).linkFigure(Valorant, 30, QStringLiteral("estimativa"), 10)) << 20 << 10
        << 30 << true;
}

void RouteLegsTest::legs()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(int, relay);
    QFETCH(int, game);
    QFETCH(int, total);
    QFETCH(bool, remembered);

    const RouteSelection selection = RouteSelection::from(facts);
    const RouteLegs legs = RouteLegs::from(facts, selection);
    QCOMPARE(legs.relayMs, relay);
    QCOMPARE(legs.gameMs, game);
    QCOMPARE(legs.totalMs, total);
    QCOMPARE(legs.remembered, remembered);
}

QTEST_GUILESS_MAIN(RouteLegsTest)
#include "tst_routelegs.moc"

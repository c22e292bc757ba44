// Which route the routes page is about (on here, on elsewhere, the route in
// use against the choice, a pending switch) and the two legs of its path.
#include "RoutesFactsBuilder.h"
#include "routesview/RouteLegs.h"
#include "routesview/RouteSelection.h"

#include <QtTest>

namespace {

const QString Valorant = QStringLiteral("Valorant");
const QString Dota = QStringLiteral("Dota 2");

using Facts = RoutesFactsBuilder;

} // namespace

class RouteSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void selection_data();
    void selection();
    void legs_data();
    void legs();
};

void RouteSelectionTest::selection_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<bool>("here");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<int>("used");
    QTest::addColumn<bool>("pending");

    const RouteEntry lisbon = Facts::lisbon();
    const RouteEntry madrid = Facts::madrid();
    QTest::newRow("off: the choice") << RoutesFacts(Facts().chosen(lisbon).game(Valorant)) << false << false << 7
                                     << false;
    QTest::newRow("nothing chosen") << RoutesFacts(Facts().game(Valorant)) << false << false << -1 << false;
    QTest::newRow("on here, fixed on another route: in use, pending")
        << RoutesFacts(Facts().chosen(madrid).fixed().game(Valorant).routeOn(Valorant, lisbon)) << true << false << 7
        << true;
    QTest::newRow("on here, the best route moved: no pending switch in automatic mode")
        << RoutesFacts(Facts().chosen(madrid).game(Valorant).routeOn(Valorant, lisbon)) << true << false << 7 << false;
    QTest::newRow("on here, fixed on the route in use")
        << RoutesFacts(Facts().chosen(lisbon).fixed().game(Valorant).routeOn(Valorant, lisbon)) << true << false << 7
        << false;
    QTest::newRow("on for another game: the choice")
        << RoutesFacts(Facts().chosen(madrid).fixed().game(Valorant).routeOn(Dota, lisbon)) << false << true << 9
        << false;
    QTest::newRow("route in use left the list: the choice stands in")
        << RoutesFacts(Facts().chosen(madrid).fixed().game(Valorant).routeOn(Valorant, std::nullopt)) << true << false
        << 9 << false;
    QTest::newRow("chosen route not in the list: the route in use, nothing pending")
        << RoutesFacts(Facts().fixed().game(Valorant).routeOn(Valorant, lisbon)) << true << false << 7 << false;
    QTest::newRow("no game on screen, route on for one")
        << RoutesFacts(Facts().chosen(lisbon).routeOn(Dota, lisbon)) << false << true << 7 << false;
}

void RouteSelectionTest::selection()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(bool, here);
    QFETCH(bool, elsewhere);
    QFETCH(int, used);
    QFETCH(bool, pending);

    const RouteSelection selection = RouteSelection::from(facts);
    QCOMPARE(selection.here, here);
    QCOMPARE(selection.elsewhere, elsewhere);
    QCOMPARE(selection.used ? selection.used->id : -1, used);
    QCOMPARE(selection.pendingSwitch, pending);
}

void RouteSelectionTest::legs_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<int>("relay");
    QTest::addColumn<int>("game");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("remembered");

    const RouteEntry lisbon = Facts::lisbon();
    const RouteEntry madrid = Facts::madrid();
    RouteEntry unscanned = lisbon;
    unscanned.pingMs = -1;
    RouteEntry zeroLeg = lisbon;
    zeroLeg.legMs = 0;

    QTest::newRow("off: the chosen route's figures") << RoutesFacts(Facts().chosen(lisbon).game(Valorant)) << 30 << 12
                                                     << 42 << false;
    QTest::newRow("off: leg unmeasured") << RoutesFacts(Facts().chosen(madrid).game(Valorant)) << 41 << -1 << -1
                                         << false;
    QTest::newRow("off: a zero leg is a measured one") << RoutesFacts(Facts().chosen(zeroLeg).game(Valorant)) << 30
                                                       << 0 << 30 << false;
    QTest::newRow("nothing chosen") << RoutesFacts(Facts().game(Valorant)) << -1 << -1 << -1 << false;
    QTest::newRow("on here: live ping and live leg, but no figure through the route yet")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Valorant, lisbon).livePing(25).link(Valorant, 8))
        << 25 << 8 << -1 << false;
    QTest::newRow("on here: a failed sample falls back to the route in use, never the list's leg")
        << RoutesFacts(Facts().chosen(madrid).game(Valorant).routeOn(Valorant, lisbon)) << 30 << -1 << -1 << false;
    QTest::newRow("on here: failed sample and nothing scanned")
        << RoutesFacts(Facts().chosen(unscanned).game(Valorant).routeOn(Valorant, unscanned).link(Valorant, 9)) << -1
        << 9 << -1 << false;
    QTest::newRow("on here: leg to the last call's server")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Valorant, lisbon).livePing(20).linkFigure(
               Valorant, 30, QStringLiteral("estimativa"), 10))
        << 20 << 10 << 30 << true;
    QTest::newRow("on here: the remembered server is another game's")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Valorant, lisbon).livePing(20).linkFigure(
               Dota, 30, QStringLiteral("estimativa"), 10))
        << 20 << 10 << -1 << false;
    QTest::newRow("on for another game: the list's figures, the link's leg unused")
        << RoutesFacts(Facts().chosen(lisbon).game(Dota).routeOn(Valorant, lisbon).livePing(20).link(Valorant, 3, true))
        << 30 << 12 << 42 << false;
}

void RouteSelectionTest::legs()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(int, relay);
    QFETCH(int, game);
    QFETCH(int, total);
    QFETCH(bool, remembered);

    const RouteLegs legs = RouteLegs::from(facts, RouteSelection::from(facts));
    QCOMPARE(legs.relayMs, relay);
    QCOMPARE(legs.gameMs, game);
    QCOMPARE(legs.totalMs, total);
    QCOMPARE(legs.remembered, remembered);
}

QTEST_GUILESS_MAIN(RouteSelectionTest)
#include "tst_routeselection.moc"

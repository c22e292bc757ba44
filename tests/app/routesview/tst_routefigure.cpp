// The route's one figure, which the dashboard's hero and both comparisons
// with direct play show: which figure it is in each situation and how it was
// come by.
#include "RoutesFactsBuilder.h"
#include "routesview/RouteFigure.h"
#include "routesview/RouteSelection.h"

#include <QtTest>

namespace {

// Checks which single latency figure stands for the route, and the basis given with it. While the
// route is off here the figure is the chosen route's scan, ping plus leg; once it is on for this
// game the link's own figure takes over and the scan is no longer used. The selection is derived
// from the facts first, and the figure from both. The first four texts after the game names are
// the ways the link says it got its figure.
const QString Valorant = QStringLiteral("Valorant");
const QString Dota = QStringLiteral("Dota 2");
const QString Echo = QStringLiteral("eco");
const QString First = QStringLiteral("primeira");
const QString Sum = QStringLiteral("soma");
const QString LastCall = QStringLiteral("estimativa");

using Facts = RoutesFactsBuilder;
using Basis = RouteFigure::Basis;

// Lisboa (ping 30, leg 12) on for Valorant, on screen and running.
Facts onHere()
{
    return Facts().onHere(Valorant);
}

} // namespace

// Lets the enum be a test column; the alias from the namespace above is enough for it.
Q_DECLARE_METATYPE(Basis)

class RouteFigureTest : public QObject {
    Q_OBJECT

private slots:
    void figure_data();
    void figure();
};

void RouteFigureTest::figure_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<int>("ms");
    QTest::addColumn<Basis>("basis");

    const RouteEntry lisbon = Facts::lisbon();
    // A copy of Lisboa with its leg at 0 tells a measured zero from a missing leg: 30 + 0 = 30 is
    // still an estimate.
    RouteEntry zeroLeg = lisbon;
    zeroLeg.legMs = 0;
    const auto notCarried = [](RoutesFacts& f) { f.linkViaRoute = false; };

    QTest::newRow("off: the chosen route's scan, relay plus leg")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant)) << 42 << Basis::Estimate;
    QTest::newRow("off: a zero leg is measured") << RoutesFacts(Facts().chosen(zeroLeg).game(Valorant)) << 30
                                                 << Basis::Estimate;
    // A ping to the relay covers part of the way, so without a leg there is no figure, not a
    // smaller one.
    QTest::newRow("off: no leg yet, the relay's ping is no figure to the game")
        << RoutesFacts(Facts().chosen(Facts::madrid()).game(Valorant)) << -1 << Basis::None;
    QTest::newRow("off: nothing chosen") << RoutesFacts(Facts().game(Valorant)) << -1 << Basis::None;
    // The link's 50 is ignored while the route is off, and the scan gives 30 + 12 = 42.
    QTest::newRow("off: the link's figure belongs to no route")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).linkFigure(Valorant, 50, QStringLiteral("direto"), -1))
        << 42 << Basis::Estimate;
    // The session's 7 was measured for Dota 2, so Valorant keeps its own 42.
    QTest::newRow("on for another game: this game's estimate, not the session's figure")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Dota, lisbon).linkFigure(Dota, 7, Echo, 4))
        << 42 << Basis::Estimate;
    // The link's 7 is taken as it is; adding the live ping 0 and the 6 would give 6.
    QTest::newRow("on here: measured in the game's traffic")
        << RoutesFacts(onHere().livePing(0).linkFigure(Valorant, 7, Echo, 6)) << 7 << Basis::GameTraffic;
    QTest::newRow("on here: the server's first answer")
        << RoutesFacts(onHere().linkFigure(Valorant, 9, First, -1)) << 9 << Basis::FirstAnswer;
    // Here the parts do add up: 25 + 8 = 33.
    QTest::newRow("on here: relay plus leg") << RoutesFacts(onHere().livePing(25).linkFigure(Valorant, 33, Sum, 8))
                                             << 33 << Basis::Sum;
    QTest::newRow("on here: to the last call's server")
        << RoutesFacts(onHere().linkFigure(Valorant, 30, LastCall, 10)) << 30 << Basis::LastCall;
    // The basis is kept without a figure, so the page can still tell which server is meant.
    QTest::newRow("on here: the last call's server, no estimate yet")
        << RoutesFacts(onHere().linkFigure(Valorant, -1, LastCall, -1)) << -1 << Basis::LastCall;
    // The link has a 50, but traffic is not yet on the route, so the figure is not the route's.
    QTest::newRow("on here: the route does not carry the server yet")
        << RoutesFacts(onHere().livePing(25).linkFigure(Valorant, 50, Sum, -1).with(notCarried)) << -1
        << Basis::None;
    // Unlike the last-call case, a sum with no figure loses its basis too.
    QTest::newRow("on here: carried, nothing figured yet, the live ping alone is no figure")
        << RoutesFacts(onHere().livePing(25).linkFigure(Valorant, -1, Sum, -1)) << -1 << Basis::None;
    // The link's figure is tied to a game by name, and a figure for the game before is not
    // borrowed.
    QTest::newRow("on here: the link still measures the game before")
        << RoutesFacts(onHere().linkFigure(Dota, 7, Echo, 6)) << -1 << Basis::None;
    // The scan would give 42, so this row proves that a route in use does not fall back to it.
    QTest::newRow("on here: never the scan's estimate") << RoutesFacts(onHere()) << -1 << Basis::None;
}

void RouteFigureTest::figure()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(int, ms);
    QFETCH(Basis, basis);

    const RouteSelection selection = RouteSelection::from(facts);
    const RouteFigure figure = RouteFigure::from(facts, selection);
    QCOMPARE(figure.ms, ms);
    QCOMPARE(figure.basis, basis);
}

QTEST_GUILESS_MAIN(RouteFigureTest)
#include "tst_routefigure.moc"

// Which route the routes page is about (on here, and whether its tunnel carries
// the game; on elsewhere; the route in use against the choice, a pending switch).
#include "RoutesFactsBuilder.h"
#include "routesview/RouteSelection.h"

#include <QtTest>

namespace {

const QString Valorant = QStringLiteral("Valorant");
const QString Dota = QStringLiteral("Dota 2");

using Facts = RoutesFactsBuilder;

} // namespace

// Each row builds its facts with the builder and selection() compares the five answers
// RouteSelection::from gives. The rows work in near pairs that differ by one builder call, so a
// failing row points at the condition that changed.
class RouteSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void selection_data();
    void selection();
};

void RouteSelectionTest::selection_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<bool>("here");
    QTest::addColumn<bool>("elsewhere");
    // The id of the route the page is about, or -1 for none. Lisboa is 7 and Madrid is 9.
    QTest::addColumn<int>("used");
    QTest::addColumn<bool>("pending");
    // Its tunnel carries the game on screen: figures are live.
    QTest::addColumn<bool>("carrying");

    const RouteEntry lisbon = Facts::lisbon();
    const RouteEntry madrid = Facts::madrid();
    QTest::newRow("off: the choice") << RoutesFacts(Facts().chosen(lisbon).game(Valorant)) << false << false << 7
                                     << false << false;
    QTest::newRow("nothing chosen") << RoutesFacts(Facts().game(Valorant)) << false << false << -1 << false << false;
    // A switch is pending only when the choice is fixed and differs from the route in use: 9 is
    // chosen, 7 is running, and 7 stays the one shown.
    QTest::newRow("on here, fixed on another route: in use, pending")
        << RoutesFacts(Facts().chosen(madrid).fixed().game(Valorant).routeOn(Valorant, lisbon)) << true << false << 7
        << true << true;
    // The same facts without fixed(), which is enough to clear the pending switch.
    QTest::newRow("on here, the best route moved: no pending switch in automatic mode")
        << RoutesFacts(Facts().chosen(madrid).game(Valorant).routeOn(Valorant, lisbon)) << true << false << 7 << false
        << true;
    QTest::newRow("on here, fixed on the route in use")
        << RoutesFacts(Facts().chosen(lisbon).fixed().game(Valorant).routeOn(Valorant, lisbon)) << true << false << 7
        << false << true;
    // Although the choice is fixed and differs from the running route, nothing is pending, because
    // that route serves another game.
    QTest::newRow("on for another game: the choice")
        << RoutesFacts(Facts().chosen(madrid).fixed().game(Valorant).routeOn(Dota, lisbon)) << false << true << 9
        << false << false;
    // With no entry for the running route, used falls back to Madrid. Here and carrying stay true,
    // since they depend on the session and not on the list.
    QTest::newRow("route in use left the list: the choice stands in")
        << RoutesFacts(Facts().chosen(madrid).fixed().game(Valorant).routeOn(Valorant, std::nullopt)) << true << false
        << 9 << false << true;
    QTest::newRow("chosen route not in the list: the route in use, nothing pending")
        << RoutesFacts(Facts().fixed().game(Valorant).routeOn(Valorant, lisbon)) << true << false << 7 << false
        << true;
    // With no game selected, a running route counts as elsewhere, never as here.
    QTest::newRow("no game on screen, route on for one")
        << RoutesFacts(Facts().chosen(lisbon).routeOn(Dota, lisbon)) << false << true << 7 << false << false;
    // Here and carrying part ways: the route already belongs to this game, but its tunnel is not
    // up.
    QTest::newRow("on here, its tunnel starting: not carrying yet")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Valorant, lisbon).starting()) << true << false << 7
        << false << false;
    QTest::newRow("on here without a tunnel")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Valorant, lisbon).withoutTunnel(QStringLiteral("x")))
        << true << false << 7 << false << false;
}

void RouteSelectionTest::selection()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(bool, here);
    QFETCH(bool, elsewhere);
    QFETCH(int, used);
    QFETCH(bool, pending);
    QFETCH(bool, carrying);

    const RouteSelection selection = RouteSelection::from(facts);
    QCOMPARE(selection.here, here);
    QCOMPARE(selection.elsewhere, elsewhere);
    // used is empty when there is neither a choice nor a listed route in use, so it is tested
    // before its id is read. The -1 matches the "nothing chosen" row.
    QCOMPARE(selection.used ? selection.used->id : -1, used);
    QCOMPARE(selection.pendingSwitch, pending);
    QCOMPARE(selection.carrying, carrying);
}

QTEST_GUILESS_MAIN(RouteSelectionTest)
#include "tst_routeselection.moc"

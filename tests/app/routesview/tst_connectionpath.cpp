// The connection path's words on the routes page: what an unmeasured leg says,
// the relay and game-server nodes, the line of news and the routes in use.
#include "RoutesFactsBuilder.h"
#include "routesview/ConnectionPath.h"
#include "routesview/RouteLegs.h"
#include "routesview/RouteSelection.h"

#include <QtTest>

namespace {

// At namespace scope, so the rows and their lambdas can use the names without capturing them.
const QString Valorant = QStringLiteral("Valorant");
const QString Dota = QStringLiteral("Dota 2");

using Facts = RoutesFactsBuilder;
using Tone = ConnectionPath::Tone;

// Runs the three steps in the order they depend on each other: the selection comes from the facts,
// the legs from both, and the path from all three. The same facts go into each step, so a row
// can't mix two situations.
ConnectionPath pathFor(const RoutesFacts& facts)
{
    const RouteSelection selection = RouteSelection::from(facts);
    return ConnectionPath::from(facts, selection, RouteLegs::from(facts, selection));
}

} // namespace

// Lets a Tone travel through a test data column, which stores its values by metatype.
Q_DECLARE_METATYPE(Tone)

class ConnectionPathTest : public QObject {
    Q_OBJECT

private slots:
    void pendingLegs_data();
    void pendingLegs();
    void nodes_data();
    void nodes();
    void news_data();
    void news();
    void routesInUse_data();
    void routesInUse();
};

void ConnectionPathTest::pendingLegs_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("game");

    // The builder has no method for this flag, so it is written through with().
    const auto probing = [](RoutesFacts& f) { f.probing = true; };
    // The builder is converted explicitly because a data row stores the type it is given, and a
    // RoutesFactsBuilder wouldn't match the RoutesFacts column. The conversion also works out
    // whether the route is on for the game on screen.
    QTest::newRow("nothing measuring, game selected") << RoutesFacts(Facts().game(Valorant)) << "sem medição"
                                                      << "sem medição";
    QTest::newRow("no game") << RoutesFacts(Facts()) << "sem medição" << "sem jogo";
    // A scan changes the relay leg's words and leaves the game leg's alone; probing, in the next
    // row, does the reverse.
    QTest::newRow("scan under way") << RoutesFacts(Facts().game(Valorant).scanning()) << "medindo..."
                                    << "sem medição";
    QTest::newRow("relays measuring the game leg") << RoutesFacts(Facts().game(Valorant).with(probing))
                                                   << "sem medição" << "calculando...";
    // Probing outranks the missing game: the same facts without it give "sem jogo".
    QTest::newRow("measuring the game leg without a game") << RoutesFacts(Facts().with(probing)) << "sem medição"
                                                           << "calculando...";
}

void ConnectionPathTest::pendingLegs()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(QString, relay);
    QFETCH(QString, game);

    const ConnectionPath path = pathFor(facts);
    QCOMPARE(path.relayLegPending, relay);
    QCOMPARE(path.gameLegPending, game);
}

void ConnectionPathTest::nodes_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("relaySub");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("server");

    const RouteEntry lisbon = Facts::lisbon();
    const RouteEntry madrid = Facts::madrid();
    // The count is captured by value because the outer lambda has returned by the time with()
    // calls the inner one.
    const auto paths = [](int count) { return [=](RoutesFacts& f) { f.pathCount = count; }; };
    const auto live = [](RoutesFacts& f) { f.liveServer = QStringLiteral("203.0.113.7:7000"); };
    QTest::newRow("no game, no route") << RoutesFacts(Facts()) << "sem rota" << "relay" << "" << "";
    // Madrid's entry has no city, so the country names the node.
    QTest::newRow("chosen route without a city") << RoutesFacts(Facts().chosen(madrid).game(Valorant)) << "Espanha"
                                                 << "relay" << "es" << "Valorant";
    QTest::newRow("three relays in use") << RoutesFacts(Facts().onHere(Valorant).with(paths(3))) << "Lisboa"
                                         << "relay · 3 caminhos" << "pt" << "Valorant";
    // A single path adds no count to the sublabel; with three it reads "relay · 3 caminhos".
    QTest::newRow("one relay in use") << RoutesFacts(Facts().onHere(Valorant).with(paths(1))) << "Lisboa" << "relay"
                                      << "pt" << "Valorant";
    // sluicer has its three paths while the prompt waits; no packet crossed them yet.
    QTest::newRow("three relays planned, the tunnel starting")
        << RoutesFacts(Facts().onHere(Valorant).starting().with(paths(3))) << "Lisboa" << "relay" << "pt" << "Valorant";
    // The session's game is Dota 2 while Valorant is on screen, so neither Lisboa nor its three
    // paths may show. The node falls back to the chosen Madrid.
    QTest::newRow("three relays, but on for another game")
        << RoutesFacts(Facts().chosen(madrid).game(Valorant).routeOn(Dota, lisbon).with(paths(3))) << "Espanha"
        << "relay" << "es" << "Valorant";
    // Same choice as above, but now the session's game is the one on screen, so the relay in use
    // wins over the chosen one.
    QTest::newRow("the route in use, not a later choice")
        << RoutesFacts(Facts().chosen(madrid).game(Valorant).routeOn(Valorant, lisbon)) << "Lisboa" << "relay" << "pt"
        << "Valorant";
    // The route is on, yet there is no entry to describe it, so the chosen route names the node.
    QTest::newRow("route in use gone from the list")
        << RoutesFacts(Facts().chosen(madrid).game(Valorant).routeOn(Valorant, std::nullopt)) << "Espanha" << "relay"
        << "es" << "Valorant";
    // The leg of -1 has no bearing on this text; the remembered flag for the game on screen is
    // enough.
    QTest::newRow("remembered server") << RoutesFacts(Facts().onHere(Valorant).link(Valorant, -1, true)) << "Lisboa"
                                       << "relay" << "pt" << "última chamada";
    QTest::newRow("live server wins over the remembered one")
        << RoutesFacts(Facts().onHere(Valorant).link(Valorant, -1, true).with(live)) << "Lisboa" << "relay" << "pt"
        << "203.0.113.7:7000";
    // The link belongs to Dota 2, so its remembered server is ignored and the sublabel stays the
    // game's name.
    QTest::newRow("remembered server of another game")
        << RoutesFacts(Facts().onHere(Valorant).link(Dota, -1, true)) << "Lisboa" << "relay" << "pt" << "Valorant";
}

void ConnectionPathTest::nodes()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(QString, relay);
    QFETCH(QString, relaySub);
    QFETCH(QString, flag);
    QFETCH(QString, server);

    const ConnectionPath path = pathFor(facts);
    QCOMPARE(path.relayName, relay);
    QCOMPARE(path.relaySublabel, relaySub);
    QCOMPARE(path.relayFlag, flag);
    QCOMPARE(path.serverSublabel, server);
}

void ConnectionPathTest::news_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Tone>("tone");

    // Fills all the news sources at once, so that a row can offer several and show which one wins.
    const auto said = [](const QString& note, bool warns, const QString& hint, const QString& summary) {
        return [=](RoutesFacts& f) {
            f.tcpNote = note;
            f.tcpNoteWarns = warns;
            f.hint = hint;
            f.summary = summary;
        };
    };
    const QString note = QStringLiteral("O jogo está conectado pela rota (2 conexões TCP).");
    const QString warning = QStringLiteral("Uma conexão ficou direta.");
    const QString hint = QStringLiteral("A rota Miami ficaria cerca de 12 ms mais rápida");
    const QString summary = QStringLiteral("Servidor do jogo detectado: 198.51.100.2:7000");
    // The hint and the summary are there too, which proves that the tunnel's note comes before
    // both.
    QTest::newRow("tunnel's note on the route here")
        << RoutesFacts(Facts().onHere(Valorant).with(said(note, false, hint, summary))) << note << Tone::Good;
    QTest::newRow("tunnel's warning")
        << RoutesFacts(Facts().onHere(Valorant).with(said(warning, true, {}, summary))) << warning << Tone::Warning;
    // The warning belongs to the route carrying Valorant. With Dota 2 on screen it is passed over,
    // and the summary is shown in the quiet tone, not the warning one.
    QTest::newRow("tunnel's note not shown on another game")
        << RoutesFacts(Facts().chosen(Facts::lisbon()).game(Dota).routeOn(Valorant, Facts::lisbon()).with(
               said(warning, true, {}, summary)))
        << summary << Tone::Quiet;
    // Without a note the hint comes next, ahead of the summary, and takes the warning tone
    // although tcpNoteWarns is false.
    QTest::newRow("a faster route") << RoutesFacts(Facts().onHere(Valorant).with(said({}, false, hint, summary)))
                                    << hint << Tone::Warning;
    // A note is set here, but no route is on, so it is left out just as it is for another game.
    QTest::newRow("what the relays measure toward")
        << RoutesFacts(Facts().game(Valorant).with(said(note, false, {}, summary))) << summary << Tone::Quiet;
    QTest::newRow("nothing to say") << RoutesFacts(Facts()) << "" << Tone::Quiet;
}

void ConnectionPathTest::news()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(QString, text);
    QFETCH(Tone, tone);

    const ConnectionPath path = pathFor(facts);
    QCOMPARE(path.news, text);
    QCOMPARE(path.newsTone, tone);
}

void ConnectionPathTest::routesInUse_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<QString>("text");

    // Apply this after onHere(): chosen() raises the route count to at least 1, and these values
    // must replace it.
    const auto counts = [](int paths, int routes) {
        return [=](RoutesFacts& f) {
            f.pathCount = paths;
            f.routeCount = routes;
        };
    };
    // Choosing a route isn't using it: without routeOn() the session isn't connected.
    QTest::newRow("off") << RoutesFacts(Facts().chosen(Facts::lisbon()).game(Valorant)) << "nenhuma rota em uso";
    QTest::newRow("on here, one of two") << RoutesFacts(Facts().onHere(Valorant).with(counts(1, 2)))
                                         << "1/2 rotas em uso";
    // The first number isn't capped by the second, so three paths over a list of one read "3/1".
    QTest::newRow("on here, three paths") << RoutesFacts(Facts().onHere(Valorant).with(counts(3, 1)))
                                          << "3/1 rotas em uso";
    // Both zeros are raised to 1, since a route that is on counts as one in use even before the
    // figures arrive.
    QTest::newRow("on here, never a zero") << RoutesFacts(Facts().onHere(Valorant).with(counts(0, 0)))
                                           << "1/1 rotas em uso";
    // starting() has to follow onHere(), which marks the tunnel as carrying the game; in the other
    // order that mark would stay set. The counts of three are held back until the tunnel is up.
    QTest::newRow("on here, its tunnel not up yet")
        << RoutesFacts(Facts().onHere(Valorant).with(counts(3, 3)).starting()) << "ligando o túnel...";
    // The reason given for the failure isn't repeated in this text.
    QTest::newRow("on here without a tunnel")
        << RoutesFacts(Facts().onHere(Valorant).with(counts(1, 3)).withoutTunnel(QStringLiteral("Sem acesso.")))
        << "sem túnel";
    // The text names the session's game, Valorant, not Dota 2 on screen, and gives no counts.
    QTest::newRow("on for another game")
        << RoutesFacts(Facts().game(Dota).routeOn(Valorant, Facts::lisbon())) << "rota em uso por Valorant";
}

void ConnectionPathTest::routesInUse()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(QString, text);

    QCOMPARE(pathFor(facts).routesInUse, text);
}

QTEST_GUILESS_MAIN(ConnectionPathTest)
#include "tst_connectionpath.moc"

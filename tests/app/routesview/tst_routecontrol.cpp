// The routes page's header: the status line and whether it warns, whether the
// button may turn the route on or off (and when only the closed game stands in
// the way), the session's name for a route, and the per-game automatic
// connection's box.
#include "RoutesFactsBuilder.h"
#include "routesview/GameAutoSwitch.h"
#include "routesview/RouteControl.h"
#include "routesview/RouteSelection.h"

#include <QtTest>

namespace {

// Works out the header's texts and button from snapshots of the page's state. A builder assembles
// the facts, the route selection is derived from them, and the control is made from both; the
// per-game box needs the facts alone and the label just a route. The tables mostly fix precedence:
// several conditions hold at once in many rows, and the expected sentence tells which one wins.
// Expected texts are complete, so a change of wording has to be made here too.
const QString Valorant = QStringLiteral("Valorant");
const QString Dota = QStringLiteral("Dota 2");

using Facts = RoutesFactsBuilder;

// The selection is derived from the same facts that the control reads, so the two cannot disagree
// within a case.
RouteControl controlFor(const RoutesFacts& facts)
{
    return RouteControl::from(facts, RouteSelection::from(facts));
}

} // namespace

class RouteControlTest : public QObject {
    Q_OBJECT

private slots:
    void statusLine_data();
    void statusLine();
    void connectButton_data();
    void connectButton();
    void connectLabel_data();
    void connectLabel();
    void gameAutoSwitch_data();
    void gameAutoSwitch();
};

// The warning flag is a column of its own, since similar sentences differ in it: loading relays
// does not warn, an empty relay list does.
void RouteControlTest::statusLine_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warns");

    const RouteEntry lisbon = Facts::lisbon();
    const RouteEntry madrid = Facts::madrid();
    QTest::newRow("no game") << RoutesFacts(Facts().chosen(lisbon))
                             << "Escolha um jogo para o app medir cada rota até o servidor dele." << false;
    // The second argument of game says whether it is open; left out, as in the next row, the game
    // counts as open.
    QTest::newRow("game closed") << RoutesFacts(Facts().chosen(lisbon).game(Valorant, false))
                                 << "Abra Valorant para ligar a rota: ela só funciona com o jogo aberto." << true;
    QTest::newRow("game open") << RoutesFacts(Facts().chosen(lisbon).game(Valorant))
                               << "Valorant está aberto: escolha a rota e conecte." << false;
    QTest::newRow("route on here") << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Valorant, lisbon))
                                   << "A conexão está ativa e o desempenho é atualizado em tempo real." << false;
    // Once the route is on here, the closed game no longer asks to be opened, and the line is the
    // same as with the game open.
    QTest::newRow("route on here, game since closed")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant, false).routeOn(Valorant, lisbon))
        << "A conexão está ativa e o desempenho é atualizado em tempo real." << false;
    // A route on for another game does not block this one: with this game open, connecting moves
    // the route over, so there is nothing to warn about.
    QTest::newRow("route on elsewhere, this game open")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Dota, lisbon))
        << "Rota ligada em Dota 2. Conectar aqui troca para este jogo." << false;
    // The same situation with this game closed does warn, because the switch cannot be made until
    // it is opened.
    QTest::newRow("route on elsewhere, this game closed")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant, false).routeOn(Dota, lisbon))
        << "Rota ligada em Dota 2. Abra este jogo para ligar a rota nele." << true;
    // The chosen and the used route differ while the route is on here, which outranks the plain
    // "active" line. One name comes from a city, Lisboa, and the other from a country, Espanha.
    QTest::newRow("fixed choice moved while on: names fall back to the country")
        << RoutesFacts(Facts().chosen(madrid).fixed().game(Valorant).routeOn(Valorant, lisbon))
        << "Em uso: Lisboa. Você escolheu Espanha: desligue e conecte de novo para trocar." << true;
    // No list has been given at all, which is not the same as listed(0): this one is still
    // awaited, so the line does not warn.
    QTest::newRow("relay list still loading, game open")
        << RoutesFacts(Facts().game(Valorant)) << "Carregando a lista de relays: sem ela não há rota para ligar."
        << false;
    QTest::newRow("no relay listed, game open")
        << RoutesFacts(Facts().listed(0).game(Valorant))
        << "O serviço não oferece nenhum relay agora: sem relay não há rota para ligar." << true;
    // The missing game is not mentioned, since picking one would not help while there is no relay.
    QTest::newRow("no relay listed comes before choosing a game")
        << RoutesFacts(Facts().listed(0))
        << "O serviço não oferece nenhum relay agora: sem relay não há rota para ligar." << true;
    // Relays are listed but none is the chosen one, so the line sends the user back to the list,
    // although the game is open.
    QTest::newRow("chosen relay gone from the list")
        << RoutesFacts(Facts().listed(2).game(Valorant))
        << "A rota escolhida saiu da lista: escolha outra em Rotas disponíveis." << true;
    // While the session starts, its progress takes the place of the invitation to connect.
    QTest::newRow("session starting") << RoutesFacts(Facts().chosen(lisbon).game(Valorant).busy())
                                      << "Iniciando a sessão da rota..." << false;
    // The route is already on here, but the line waits for the tunnel before calling the
    // connection active.
    QTest::newRow("route on here, its tunnel not up yet")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Valorant, lisbon).starting())
        << "Ligando o túnel... confirme o pedido de administrador do sistema." << false;
    // The reason is put as it comes after a fixed lead-in, and the line warns even though the
    // route is on.
    QTest::newRow("route on here without a tunnel says why")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Valorant, lisbon).withoutTunnel(
               QStringLiteral("Sem acesso à rota agora.")))
        << "A rota não leva o jogo: Sem acesso à rota agora." << true;
    // The route is off in this case: the stored failure alone replaces the line for an open game.
    const auto failed = [](RoutesFacts& facts) { facts.routeFailure = QStringLiteral("Permissão recusada."); };
    QTest::newRow("route off by a failed tunnel says why")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).with(failed))
        << "A rota foi desligada: Permissão recusada." << true;
    // Placeholders must be filled in one step. Chained arg() calls would put "%2" in first and
    // then replace it with the second name, giving "Em uso: Espanha". The lambda writes through
    // inUse, so the case needs the entry given to routeOn.
    QTest::newRow("names that look like arguments stay as they are")
        << RoutesFacts(Facts().chosen(madrid).fixed().game(Valorant).routeOn(Valorant, lisbon).with(
               [](RoutesFacts& facts) { facts.inUse->city = QStringLiteral("%2"); }))
        << "Em uso: %2. Você escolheu Espanha: desligue e conecte de novo para trocar." << true;
}

void RouteControlTest::statusLine()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(QString, text);
    QFETCH(bool, warns);

    const RouteControl control = controlFor(facts);
    QCOMPARE(control.statusText, text);
    QCOMPARE(control.statusWarns, warns);
}

// Rows that allow the button expect an empty hint and rows that block it expect a reason, so a
// disabled button is always explained in this table.
void RouteControlTest::connectButton_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<bool>("canConnect");
    QTest::addColumn<QString>("hint");

    const RouteEntry lisbon = Facts::lisbon();
    const QString openTheGame = QStringLiteral("Abra o jogo para ligar a rota");
    // Game and route are missing too, but the relay list comes first, as neither can be used
    // without it.
    QTest::newRow("nothing yet: the relay list is loading") << RoutesFacts(Facts()) << false
                                                            << "A lista de relays ainda não chegou";
    QTest::newRow("no relay listed") << RoutesFacts(Facts().listed(0).game(Valorant)) << false
                                     << "Nenhum relay disponível no momento";
    // Having relays is not enough: the chosen one has to be among them, even with the game open.
    QTest::newRow("relays listed, the chosen one not among them") << RoutesFacts(Facts().listed(3).game(Valorant))
                                                                  << false << "Escolha uma rota da lista";
    QTest::newRow("route chosen, no game") << RoutesFacts(Facts().chosen(lisbon)) << false
                                           << "Escolha um jogo primeiro";
    QTest::newRow("route chosen, game closed") << RoutesFacts(Facts().chosen(lisbon).game(Valorant, false)) << false
                                               << openTheGame;
    // The running flag without a game's name does not count as a game, so the hint still asks for
    // one and not for it to be opened.
    QTest::newRow("route chosen, no game, something running")
        << RoutesFacts(Facts().chosen(lisbon).with([](RoutesFacts& facts) { facts.gameRunning = true; })) << false
        << "Escolha um jogo primeiro";
    QTest::newRow("route chosen, game open") << RoutesFacts(Facts().chosen(lisbon).game(Valorant)) << true << "";
    // Compared with the row before, the starting session alone takes the button away.
    QTest::newRow("game open but busy") << RoutesFacts(Facts().chosen(lisbon).game(Valorant).busy()) << false
                                        << "Aguarde: a sessão está começando";
    QTest::newRow("on here") << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Valorant, lisbon)) << true
                             << "";
    // Turning off does not need the game, so the conditions for turning on must not be applied to
    // a route that is on here.
    QTest::newRow("on here, game since closed: it still turns off")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant, false).routeOn(Valorant, lisbon)) << true << "";
    // No relay entry is chosen or in use, which would block turning on; the button must stay
    // usable or the route could not be ended.
    QTest::newRow("on here, its relay gone from the list: it still turns off")
        << RoutesFacts(Facts().listed(2).game(Valorant).routeOn(Valorant, std::nullopt)) << true << "";
    // Starting the tunnel is not the same as being busy: this one leaves the button usable, a
    // starting session does not.
    QTest::newRow("on here, its tunnel starting: it can be cancelled")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Valorant, lisbon).starting()) << true << "";
    QTest::newRow("on here without a tunnel: it turns off")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Valorant, lisbon).withoutTunnel(QStringLiteral("x")))
        << true << "";
    // Busy also outranks turning off, the one case in this table where a route on here leaves the
    // button disabled.
    QTest::newRow("on here while busy")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Valorant, lisbon).busy()) << false
        << "Aguarde: a sessão está começando";
    // Moving the route counts as turning it on here, so it needs this game open; the next row
    // closes it and gets the usual hint.
    QTest::newRow("on elsewhere, this game open: switches over")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant).routeOn(Dota, lisbon)) << true << "";
    QTest::newRow("on elsewhere, this game closed")
        << RoutesFacts(Facts().chosen(lisbon).game(Valorant, false).routeOn(Dota, lisbon)) << false << openTheGame;
}

void RouteControlTest::connectButton()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(bool, canConnect);
    QFETCH(QString, hint);

    const RouteControl control = controlFor(facts);
    QCOMPARE(control.canConnect, canConnect);
    QCOMPARE(control.hint, hint);
}

void RouteControlTest::connectLabel_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("label");

    QTest::newRow("city and country") << "Lisboa" << "Portugal" << "Lisboa, Portugal";
    // The comma belongs to the pair and is added when both parts are there.
    QTest::newRow("country only: no stray comma") << "" << "Espanha" << "Espanha";
    QTest::newRow("city only") << "Miami" << "" << "Miami";
    QTest::newRow("neither") << "" << "" << "";
}

void RouteControlTest::connectLabel()
{
    QFETCH(QString, city);
    QFETCH(QString, country);
    QFETCH(QString, label);

    // The entry has nothing but the two names set, so the label cannot depend on an id or on
    // measurements.
    RouteEntry route;
    route.city = city;
    route.country = country;
    QCOMPARE(RouteControl::connectLabel(route), label);
}

// On is the game's own choice and lit is whether it takes effect; they part when the global switch
// is off.
void RouteControlTest::gameAutoSwitch_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("lit");
    QTest::addColumn<QString>("note");

    // Returns a change for the builder's with(). The inner lambda copies its values, as the
    // arguments are gone by the time it runs.
    const auto automatic = [](bool global, bool game, const QString& note = {}) {
        return [=](RoutesFacts& facts) {
            facts.autoEnabled = global;
            facts.gameAuto = game;
            facts.directNote = note;
        };
    };
    // The game's choice stays visible as on, but unlit, and the note points to the global switch.
    QTest::newRow("global off") << RoutesFacts(Facts().game(Valorant).with(automatic(false, true))) << true << false
                                << "desligado no geral (topo)";
    // A note is waiting in the facts, yet the global switch explains more and is shown instead.
    QTest::newRow("global off wins over the note")
        << RoutesFacts(Facts().game(Valorant).with(automatic(false, false, QStringLiteral("Jogo sem rota direta"))))
        << false << false << "desligado no geral (topo)";
    QTest::newRow("off for this game") << RoutesFacts(Facts().game(Valorant).with(automatic(true, false))) << false
                                       << false << "desligado neste jogo";
    // With both switches on, a note from the facts replaces the standard "ligado neste jogo".
    QTest::newRow("on with a note")
        << RoutesFacts(Facts().game(Valorant).with(automatic(true, true, QStringLiteral("Jogo sem rota direta"))))
        << true << true << "Jogo sem rota direta";
    QTest::newRow("on") << RoutesFacts(Facts().game(Valorant).with(automatic(true, true))) << true << true
                        << "ligado neste jogo";
    // An empty relay list outranks that note, but the box stays on and lit, since the setting
    // itself has not changed.
    QTest::newRow("on, but nothing to connect through")
        << RoutesFacts(Facts().listed(0).game(Valorant).with(automatic(true, true, QStringLiteral("Jogo sem rota direta"))))
        << true << true << "ligado, mas sem relays na lista";
    // The facts say automatic for both, but with no game there is nothing it could apply to, so
    // the box reads off.
    QTest::newRow("no game") << RoutesFacts(Facts().with(automatic(true, true))) << false << false
                             << "desligado neste jogo";
}

void RouteControlTest::gameAutoSwitch()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(bool, on);
    QFETCH(bool, lit);
    QFETCH(QString, note);

    const GameAutoSwitch box = GameAutoSwitch::from(facts);
    QCOMPARE(box.on, on);
    QCOMPARE(box.lit, lit);
    QCOMPARE(box.note, note);
}

QTEST_GUILESS_MAIN(RouteControlTest)
#include "tst_routecontrol.moc"

// The game's ping without the route beside the route's figure: which
// figures show, what the with-route figure is, which way the difference goes
// within the even band, the note each situation gets, and the direct ping
// remembered from before the route went on standing in only for the same
// server.
#include "RoutesFactsBuilder.h"
#include "routesview/PingComparison.h"
#include "routesview/RouteFigure.h"
#include "routesview/RouteSelection.h"

#include <QtTest>

namespace {

const QString Valorant = QStringLiteral("Valorant");
const QString Dota = QStringLiteral("Dota 2");
const QString Server = QStringLiteral("9.9.9.9:7000");
// These four say how the link came by its figure, and the rows below tie each to a reading: eco is
// measured in the game's traffic, primeira is a rough estimate that is not compared, soma is live
// but not measured in the game, and estimativa belongs to the last call's server.
const QString Echo = QStringLiteral("eco");
const QString First = QStringLiteral("primeira");
const QString Sum = QStringLiteral("soma");
const QString LastCall = QStringLiteral("estimativa");

using Facts = RoutesFactsBuilder;
using Baseline = PingComparison::Baseline;

// A chosen route whose scan estimates ms to the game.
RouteEntry estimating(int ms)
{
    // The leg of 0 adds nothing, so the with-route estimate comes out as exactly ms.
    RouteEntry route = Facts::lisbon();
    route.pingMs = ms;
    route.legMs = 0;
    return route;
}

// Valorant on screen and running, its link on the server, the route off.
Facts offHere(int estimateMs, int directMs = -1)
{
    // The estimate comes first and the direct ping second, the reverse of the order in Shown. A
    // direct ping of -1 means the server gave none.
    return Facts().chosen(estimating(estimateMs)).game(Valorant).server(Valorant, Server, directMs);
}

// The route on for Valorant, the relay at 20 ms, the link on the server.
Facts onHere(int directMs = -1)
{
    // The relay's 20 ms matter to the rows built on this: where the source is soma, the figure is
    // 20 plus the leg, as in 20 + 74 = 94.
    return Facts().onHere(Valorant).livePing(20).server(Valorant, Server, directMs);
}

// The estimate a page hands in is the chosen route's scan; while the route
// is on here it is one no row expects, since it must never show then.
constexpr int NeverShownEstimate = 999;

PingComparison comparisonOf(const RoutesFacts& facts, const Baseline& baseline = {})
{
    const RouteSelection selection = RouteSelection::from(facts);
    // A route on for another game does not count as here, so such rows still get the chosen
    // route's real estimate.
    const int estimate = selection.here ? NeverShownEstimate : RouteFigure::from(facts, selection).ms;
    return PingComparison::from(facts, selection, estimate, baseline);
}

// The defaults describe a comparison with nothing to show, so a row can write empty braces. The
// difference in ms carries no sign; the word beside it gives the direction.
struct Shown {
    int direct = -1;
    int route = -1;
    bool estimated = true;
    QString difference;
    int differenceMs = -1;
};

} // namespace

// Where the route is on, whose figures the link holds and what the
// with-route figure is.
struct Reading {
    // Rows fill this by position and most fields are bool, so a field inserted or moved here would
    // shift the values of every row, often without a compile error.
    bool here = false;
    bool elsewhere = false;
    bool mine = false;
    QString serverIp;
    bool live = false;
    bool measuredInGame = false;
    bool rough = false;
    bool remembered = false;
    // The gain is direct minus route and keeps its sign: 100 and 94 give 6, 80 and 90 give -10.
    // Without a comparison it stays 0, so the flag is needed to tell that from an equal pair.
    bool hasGain = false;
    int gain = 0;
};

// The columns hold these types in QVariant, so they are declared as metatypes, outside any
// namespace as the macro requires.
Q_DECLARE_METATYPE(Baseline)
Q_DECLARE_METATYPE(Shown)
Q_DECLARE_METATYPE(Reading)

class PingComparisonTest : public QObject {
    Q_OBJECT

private slots:
    void comparison_data();
    void comparison();
    void reading_data();
    void reading();
    void tolerance_data();
    void tolerance();
    void baseline_data();
    void baseline();
};

void PingComparisonTest::comparison_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<Baseline>("baseline");
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<QString>("note");

    const Baseline none;
    const auto gain = [](int direct, int route, bool estimated, int by) {
        return Shown{direct, route, estimated, QStringLiteral("gain"), by};
    };
    // Each of these changes one fact on top of a finished situation, so a row differs from its
    // neighbour by that fact alone.
    const auto notCarried = [](RoutesFacts& f) { f.linkViaRoute = false; };
    const auto closed = [](RoutesFacts& f) { f.gameRunning = false; };
    const auto remembered = [](RoutesFacts& f) { f.linkRemembered = true; };

    QTest::newRow("no game selected") << RoutesFacts(Facts()) << none << Shown{}
                                      << "Escolha um jogo para comparar o ping.";
    // The estimate shows even without a game, but the note still asks for one, since there is no
    // direct ping to set against it.
    QTest::newRow("no game, an estimate") << RoutesFacts(Facts().chosen(estimating(70))) << none
                                          << Shown{-1, 70, true, {}, -1} << "Escolha um jogo para comparar o ping.";
    // The last server() call moves the link to the other game. Its 50 ms must not appear as this
    // game's direct ping, so the direct side is -1 and only the estimate of 70 is left.
    QTest::newRow("on for another game: this game's estimate, not the session's figures")
        << RoutesFacts(offHere(70).routeOn(Dota, Facts::lisbon()).server(Dota, Server, 50)) << none
        << Shown{-1, 70, true, {}, -1}
        << "A rota está ligada em Dota 2. Aqui fica a estimativa da rota escolhida para este jogo.";
    // The tolerance at 100 ms is 5, and a difference of exactly 5 is still even. The difference is
    // reported all the same.
    QTest::newRow("even, off") << RoutesFacts(offHere(95, 100)) << none
                               << Shown{100, 95, true, QStringLiteral("even"), 5}
                               << "Com rota e sem rota dão praticamente o mesmo ping para este servidor: a rota não "
                                  "muda o ping aqui.";
    // One ms further than the row above: 6 is over the tolerance of 5, so it counts as a gain.
    QTest::newRow("gain, off") << RoutesFacts(offHere(94, 100)) << none << gain(100, 94, true, 6)
                               << "Com rota é a estimativa da rota escolhida; ao ligar, vira o medido.";
    // The remembered link changes only the note; the figures and the gain match the row above.
    QTest::newRow("gain, off, the last call's server")
        << RoutesFacts(offHere(94, 100).with(remembered)) << none << gain(100, 94, true, 6)
        << "Medido até o servidor da sua última chamada (9.9.9.9). Ao ligar a rota, vale o da chamada atual.";
    // The relay's 20 and the leg's 70 would make 90. The expected 94 shows that the figure
    // measured in the game is used as it is and not rebuilt from the parts.
    QTest::newRow("gain, on, measured in the game's traffic")
        << RoutesFacts(onHere(100).linkFigure(Valorant, 94, Echo, 70)) << none << gain(100, 94, false, 6)
        << "Com rota é o ping real, medido no tráfego do jogo.";
    // A gain from relay plus leg is not an estimate, yet it is not measured in the game either, so
    // there is no note.
    QTest::newRow("gain, on, relay plus leg") << RoutesFacts(onHere(100).linkFigure(Valorant, 94, Sum, 74)) << none
                                              << gain(100, 94, false, 6) << "";
    QTest::newRow("even, on") << RoutesFacts(onHere(100).linkFigure(Valorant, 98, Echo, 70)) << none
                              << Shown{100, 98, false, QStringLiteral("even"), 2}
                              << "Com rota e sem rota dão praticamente o mesmo ping para este servidor (diferença "
                                 "dentro da oscilação normal).";
    // The advice depends on whether the route is on: here it is to switch off or choose another,
    // in the next row not to switch on at all.
    QTest::newRow("loss, on") << RoutesFacts(onHere(80).linkFigure(Valorant, 90, Sum, 70)) << none
                              << Shown{80, 90, false, QStringLiteral("loss"), 10}
                              << "Sem rota está 10 ms mais rápido para este servidor: desligue ou escolha outra rota.";
    QTest::newRow("loss, off") << RoutesFacts(offHere(90, 80)) << none
                               << Shown{80, 90, true, QStringLiteral("loss"), 10}
                               << "Sem rota já está 10 ms mais rápido para este servidor: não precisa ligar a rota.";
    // The route is on, yet the figure is still marked as estimated, because a first answer also
    // holds the server's own response time.
    QTest::newRow("the server's first answer, no direct ping")
        << RoutesFacts(onHere().linkFigure(Valorant, 90, First, -1)) << none << Shown{-1, 90, true, {}, -1}
        << "Com rota é uma estimativa pelo tempo de resposta do servidor (ele não responde a ping direto).";
    // Both figures are known and lie 10 ms apart, beyond the tolerance of 5, but no difference may
    // be given for a first answer.
    QTest::newRow("the server's first answer is no comparison")
        << RoutesFacts(onHere(100).linkFigure(Valorant, 90, First, -1)) << none << Shown{100, 90, true, {}, -1}
        << "Com rota é uma estimativa pelo tempo de resposta do servidor: ainda sem comparação.";
    // The link holds a figure of 100, but the traffic does not go through the route yet. Showing
    // it would compare 100 with 100 and claim the route makes no difference.
    QTest::newRow("on, the server not through the route yet")
        << RoutesFacts(onHere(100).linkFigure(Valorant, 100, Sum, 80).with(notCarried)) << none
        << Shown{100, -1, false, {}, -1} << "O servidor atual ainda não passa pela rota.";
    // Unlike the first answer, this estimate is compared: 90 - 70 = 20.
    QTest::newRow("on, to the last call's server")
        << RoutesFacts(onHere(90).linkFigure(Valorant, 70, LastCall, 50)) << none << gain(90, 70, true, 20)
        << "Estimado até o servidor da sua última chamada (9.9.9.9). Em chamada, o ping real aparece em alguns "
           "segundos.";
    // The closed game takes priority in the note over the missing direct ping; the estimate stays.
    QTest::newRow("game closed") << RoutesFacts(offHere(50).with(closed)) << none << Shown{-1, 50, true, {}, -1}
                                 << "Abra o jogo para medir o ping sem e com a rota.";
    // An empty address stands for no server yet. The note differs from the next row's because only
    // a route that is on can be waiting for one.
    QTest::newRow("no server, off") << RoutesFacts(offHere(50).server(Valorant, {})) << none
                                    << Shown{-1, 50, true, {}, -1}
                                    << "O servidor da partida (ou chamada) aparece quando você conectar a rota.";
    QTest::newRow("no server, on") << RoutesFacts(onHere().server(Valorant, {})) << none
                                   << Shown{-1, -1, false, {}, -1}
                                   << "Esperando a partida (ou chamada) começar para medir o servidor dela...";
    // The relay's 20 ms appear only in the note. They cover just part of the way, so the
    // with-route figure stays -1.
    QTest::newRow("nothing measured, on") << RoutesFacts(onHere()) << none << Shown{-1, -1, false, {}, -1}
                                          << "Medindo o ping no tráfego do jogo (até o relay: 20 ms)...";
    // When the relay's ping is lost, the whole parenthesis goes, so the text never reads "-1 ms".
    QTest::newRow("nothing measured, on, the relay's ping lost")
        << RoutesFacts(onHere().livePing(-1)) << none << Shown{-1, -1, false, {}, -1}
        << "Medindo o ping no tráfego do jogo...";
    // No route is chosen here, so there is no estimate either, and the note turns to the server's
    // silence. It names the address without the port.
    QTest::newRow("nothing measured, off")
        << RoutesFacts(Facts().game(Valorant).server(Valorant, Server)) << none << Shown{}
        << "O servidor 9.9.9.9 não responde a ping de fora: o ping real aparece com a rota ligada.";
    QTest::newRow("no direct ping, measured in the game's traffic")
        << RoutesFacts(onHere().linkFigure(Valorant, 60, Echo, 40)) << none << Shown{-1, 60, false, {}, -1}
        << "Com rota é o ping real, medido no tráfego do jogo. Este servidor não responde a ping direto, então não "
           "há o \"sem rota\".";
    QTest::newRow("no direct ping, an estimate") << RoutesFacts(offHere(60)) << none << Shown{-1, 60, true, {}, -1}
                                                 << "O servidor 9.9.9.9 não responde a ping direto: sem comparação.";
    // Only the address is compared: port 7001 still matches a baseline that holds no port. The
    // remembered 80 takes the place of the direct ping, and 80 - 60 gives the gain of 20.
    QTest::newRow("the baseline stands in for the same address")
        << RoutesFacts(onHere().linkFigure(Valorant, 60, Echo, 40).server(Valorant, QStringLiteral("9.9.9.9:7001")))
        << Baseline{80, QStringLiteral("9.9.9.9")} << gain(80, 60, false, 20)
        << "Com rota é o ping real, medido no tráfego do jogo.";
    // The same baseline against another address must be ignored; otherwise the gain would mix two
    // servers.
    QTest::newRow("the baseline never stands in for another address")
        << RoutesFacts(onHere().linkFigure(Valorant, 60, Echo, 40).server(Valorant, QStringLiteral("8.8.8.8:7000")))
        << Baseline{80, QStringLiteral("9.9.9.9")} << Shown{-1, 60, false, {}, -1}
        << "Com rota é o ping real, medido no tráfego do jogo. Este servidor não responde a ping direto, então não "
           "há o \"sem rota\".";
    // The gain is 70 - 60 = 10. Had the baseline been used it would be 20.
    QTest::newRow("a measured direct ping wins over the baseline")
        << RoutesFacts(offHere(60, 70)) << Baseline{80, QStringLiteral("9.9.9.9")} << gain(70, 60, true, 10)
        << "Com rota é a estimativa da rota escolhida; ao ligar, vira o medido.";
    // The baseline's address matches the link's, but the link belongs to another game. Neither its
    // 40 nor the remembered 80 may appear for this one.
    QTest::newRow("another game's figures are never shown")
        << RoutesFacts(offHere(60).server(Dota, Server, 40)) << Baseline{80, QStringLiteral("9.9.9.9")}
        << Shown{-1, 60, true, {}, -1}
        << "O servidor da partida (ou chamada) aparece quando você conectar a rota.";
}

void PingComparisonTest::comparison()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(Baseline, baseline);
    QFETCH(Shown, shown);
    QFETCH(QString, note);

    const PingComparison comparison = comparisonOf(facts, baseline);
    QCOMPARE(comparison.directMs, shown.direct);
    QCOMPARE(comparison.routeMs, shown.route);
    QCOMPARE(comparison.routeEstimated, shown.estimated);
    // The enum is compared through its word, which also covers the mapping. An empty word means
    // there is no comparison, which is not the same as even.
    QCOMPARE(PingComparison::differenceWord(comparison.difference), shown.difference);
    QCOMPARE(comparison.differenceMs, shown.differenceMs);
    QCOMPARE(comparison.note, note);
}

void PingComparisonTest::reading_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<Reading>("reading");

    // The rows expect the server's address without its port.
    const QString ip = QStringLiteral("9.9.9.9");
    const auto notCarried = [](RoutesFacts& f) { f.linkViaRoute = false; };
    QTest::newRow("off, an estimate faster than direct")
        << RoutesFacts(offHere(94, 100)) << Reading{false, false, true, ip, false, false, false, false, true, 6};
    // The gain is negative here, 80 - 90, where the comparison's differenceMs would be a plain 10.
    QTest::newRow("off, slower than direct")
        << RoutesFacts(offHere(90, 80)) << Reading{false, false, true, ip, false, false, false, false, true, -10};
    // The link does have a server, but it is the other game's, so the address stays empty along
    // with the figures.
    QTest::newRow("on for another game, the link on it")
        << RoutesFacts(offHere(70).routeOn(Dota, Facts::lisbon()).server(Dota, Server, 50))
        << Reading{false, true, false, {}, false, false, false, false, false, 0};
    // Just after a change of game the route can be here while the link still describes the game
    // before. All of its figures, even one measured in traffic, have to be dropped.
    QTest::newRow("on here, the link still on the game before")
        << RoutesFacts(onHere().server(Dota, Server, 50).linkFigure(Dota, 40, Echo, 20))
        << Reading{true, false, false, {}, false, false, false, false, false, 0};
    QTest::newRow("on here, measured in the game's traffic")
        << RoutesFacts(onHere(100).linkFigure(Valorant, 94, Echo, 70))
        << Reading{true, false, true, ip, true, true, false, false, true, 6};
    // Live but not measured in the game: only the eco source sets the second flag.
    QTest::newRow("on here, relay plus leg") << RoutesFacts(onHere(100).linkFigure(Valorant, 94, Sum, 74))
                                             << Reading{true, false, true, ip, true, false, false, false, true, 6};
    // The figure is live and rough at once, and being rough is what blocks the gain despite the
    // direct ping of 100.
    QTest::newRow("on here, the server's first answer")
        << RoutesFacts(onHere(100).linkFigure(Valorant, 90, First, -1))
        << Reading{true, false, true, ip, true, false, true, false, false, 0};
    // Not live, since it is about an earlier server, yet the gain is still worked out.
    QTest::newRow("on here, to the last call's server")
        << RoutesFacts(onHere(90).linkFigure(Valorant, 70, LastCall, 50))
        << Reading{true, false, true, ip, false, false, false, true, true, 20};
    // The figure and the direct ping are both there, but traffic outside the route makes the
    // reading neither live nor comparable.
    QTest::newRow("on here, not through the route yet")
        << RoutesFacts(onHere(100).linkFigure(Valorant, 100, Sum, 80).with(notCarried))
        << Reading{true, false, true, ip, false, false, false, false, false, 0};
}

void PingComparisonTest::reading()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(Reading, reading);

    // No baseline is passed, so any gain in these rows rests on the link's own direct ping.
    const PingComparison comparison = comparisonOf(facts);
    QCOMPARE(comparison.here, reading.here);
    QCOMPARE(comparison.elsewhere, reading.elsewhere);
    QCOMPARE(comparison.mine, reading.mine);
    QCOMPARE(comparison.serverIp, reading.serverIp);
    QCOMPARE(comparison.liveRoute, reading.live);
    QCOMPARE(comparison.measuredInGame, reading.measuredInGame);
    QCOMPARE(comparison.roughRoute, reading.rough);
    QCOMPARE(comparison.rememberedRoute, reading.remembered);
    QCOMPARE(comparison.hasGain, reading.hasGain);
    QCOMPARE(comparison.gain, reading.gain);
}

// 5 ms up to 109, then 5 % of the larger figure, rounded half up; a
// difference equal to the tolerance is even.
void PingComparisonTest::tolerance_data()
{
    QTest::addColumn<int>("direct");
    QTest::addColumn<int>("route");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<QString>("difference");

    QTest::newRow("100 and 95") << 100 << 95 << 5 << "even";
    QTest::newRow("100 and 94") << 100 << 94 << 5 << "gain";
    // 5 % of 109 is 5.45 and rounds down to 5, while 110 gives 5.5 and rounds up to 6. This is the
    // first step above the minimum.
    QTest::newRow("109") << 109 << 60 << 5 << "gain";
    QTest::newRow("110") << 110 << 60 << 6 << "gain";
    // The difference of 6 would be a gain at 100 ms, but the tolerance has grown to 6 with the
    // larger figure, so it is even.
    QTest::newRow("120 and 114") << 120 << 114 << 6 << "even";
    // 5 % of 130 is 6.5, rounded up to 7: a difference of 7 is still even, and the 8 of the next
    // row is a gain.
    QTest::newRow("130 and 123") << 130 << 123 << 7 << "even";
    QTest::newRow("130 and 122") << 130 << 122 << 7 << "gain";
    QTest::newRow("150") << 150 << 60 << 8 << "gain";
    // The larger figure is the route's this time, so the tolerance is 20 and not the 5 that the
    // direct ping would give.
    QTest::newRow("400, a loss") << 60 << 400 << 20 << "loss";
    // 5 % of 40 would be 2; the minimum of 5 applies.
    QTest::newRow("equal") << 40 << 40 << 5 << "even";
}

void PingComparisonTest::tolerance()
{
    QFETCH(int, direct);
    QFETCH(int, route);
    QFETCH(int, tolerance);
    QFETCH(QString, difference);

    QCOMPARE(PingComparison::toleranceFor(direct, route), tolerance);
    // The helper takes the estimate before the direct ping, so the arguments are swapped on
    // purpose. Going through the full comparison checks that it uses the same tolerance as the
    // static function.
    const PingComparison comparison = comparisonOf(offHere(route, direct));
    QCOMPARE(comparison.tolerance, tolerance);
    QCOMPARE(PingComparison::differenceWord(comparison.difference), difference);
}

void PingComparisonTest::baseline_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<Baseline>("before");
    QTest::addColumn<Baseline>("after");

    // A baseline from earlier. Where a row expects it back, the facts offered no ping that may
    // replace it, and it must survive and not be cleared.
    const Baseline kept{80, QStringLiteral("9.9.9.9")};
    QTest::newRow("taken with no route on") << RoutesFacts(offHere(60, 70)) << Baseline{}
                                            << Baseline{70, QStringLiteral("9.9.9.9")};
    // The address is the same, and the newer 70 replaces the older 80 although it is lower: the
    // latest ping counts, not the best or the worst.
    QTest::newRow("replaced by the newer ping") << RoutesFacts(offHere(60, 70)) << kept
                                                << Baseline{70, QStringLiteral("9.9.9.9")};
    // A direct ping of 70 is available, but with the route on it is no longer a moment from
    // before, so 80 stays.
    QTest::newRow("not while the route is on") << RoutesFacts(onHere(70)) << kept << kept;
    // Any active route stops the update, even one that serves another game.
    QTest::newRow("not while the route is on for another game")
        << RoutesFacts(offHere(60, 70).routeOn(Dota, Facts::lisbon())) << kept << kept;
    QTest::newRow("not another game's ping") << RoutesFacts(offHere(60).server(Dota, Server, 40)) << kept << kept;
    QTest::newRow("not without a ping") << RoutesFacts(offHere(60)) << kept << kept;
    // The ping of 70 is there, but without an address it could not be matched to a server later.
    QTest::newRow("not without a server") << RoutesFacts(offHere(60, 70).server(Valorant, {}, 70)) << kept << kept;
}

void PingComparisonTest::baseline()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(Baseline, before);
    QFETCH(Baseline, after);

    // The function takes the old baseline and returns the next one, so whoever calls it has to
    // keep the result for the following comparison.
    QCOMPARE(PingComparison::baselineAfter(facts, before), after);
}

// The main without a GUI is enough, since only values and texts are checked. The moc output has to
// be included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(PingComparisonTest)
#include "tst_pingcomparison.moc"

// The match's figures on the routes page: the stability grades at their
// edges, the average and worst moments as pings to the game with their notes,
// the session's series shifted by the leg, and the chart's empty text.
#include "RoutesFactsBuilder.h"
#include "routesview/MatchFigures.h"
#include "routesview/RouteLegs.h"
#include "routesview/RouteSelection.h"

#include <QtTest>

namespace {

const QString Valorant = QStringLiteral("Valorant");

using Facts = RoutesFactsBuilder;
using Stability = MatchFigures::Stability;
using Series = QList<int>;

// The order is fixed by the inputs: the legs need the selection, and the figures need both. All
// three read the same facts, so a row describes one consistent situation.
MatchFigures figuresFor(const RoutesFacts& facts)
{
    const RouteSelection selection = RouteSelection::from(facts);
    return MatchFigures::from(facts, selection, RouteLegs::from(facts, selection));
}

// The route on here with these session figures.
Facts playing(int avgMs, int worstMs, Series history)
{
    // The chained calls change this object in place and their result is dropped. Returning the
    // builder, not finished facts, lets rows go on with link() or another with().
    Facts facts;
    facts.onHere(Valorant).with([=](RoutesFacts& f) {
        f.sessionAvgMs = avgMs;
        f.worstPingMs = worstMs;
        f.sessionHistory = history;
    });
    return facts;
}

} // namespace

// Qt Test keeps column values in QVariant, which needs the enum known as a metatype. The macro has
// to stand at global scope, hence after the unnamed namespace closes.
Q_DECLARE_METATYPE(Stability)

class MatchFiguresTest : public QObject {
    Q_OBJECT

private slots:
    void stability_data();
    void stability();
    void figures_data();
    void figures();
    void offHere_data();
    void offHere();
};

void MatchFiguresTest::stability_data()
{
    QTest::addColumn<int>("jitter");
    QTest::addColumn<int>("loss");
    QTest::addColumn<Stability>("grade");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");

    // Without jitter there is no grade, even though the loss of 0 is known.
    QTest::newRow("no jitter yet") << -1 << 0 << Stability::Unknown << "--" << "";
    // Either figure alone is enough to pull the grade down: here the jitter is perfect and 3 % of
    // loss still makes it unstable.
    QTest::newRow("loss 3") << 0 << 3 << Stability::Unstable << "Instável" << "unstable";
    QTest::newRow("jitter 25") << 25 << 0 << Stability::Unstable << "Instável" << "unstable";
    QTest::newRow("loss 1") << 0 << 1 << Stability::Fair << "Regular" << "fair";
    QTest::newRow("jitter 12") << 12 << 0 << Stability::Fair << "Regular" << "fair";
    // The top of the fair range on both sides at once: one more on either, 25 or 3, is unstable.
    // Two fair figures do not add up to a worse grade.
    QTest::newRow("jitter 24, loss 2") << 24 << 2 << Stability::Fair << "Regular" << "fair";
    QTest::newRow("jitter 6") << 6 << 0 << Stability::Good << "Boa" << "good";
    QTest::newRow("jitter 5") << 5 << 0 << Stability::Excellent << "Ótima" << "excellent";
    // An unknown loss is forgiven where an unknown jitter is not: -1 here is treated as 0 and the
    // jitter decides.
    QTest::newRow("loss unknown counts as none") << 5 << -1 << Stability::Excellent << "Ótima" << "excellent";
}

void MatchFiguresTest::stability()
{
    QFETCH(int, jitter);
    QFETCH(int, loss);
    QFETCH(Stability, grade);
    QFETCH(QString, text);
    QFETCH(QString, word);

    QCOMPARE(MatchFigures::grade(jitter, loss), grade);
    QCOMPARE(MatchFigures::stabilityText(grade), text);
    QCOMPARE(MatchFigures::stabilityWord(grade), word);

    // Only while the route is on here, with its note.
    const MatchFigures here = figuresFor(playing(30, 60, {}).with([=](RoutesFacts& f) {
        f.jitterMs = jitter;
        f.lossPct = loss;
    }));
    QCOMPARE(here.stability, grade);
    // The note shows an unknown loss as 0, in line with the grade: jitter 5 and loss -1 give
    // "variação 5 ms · perda 0%". The last percent sign has no digit after it, so arg() leaves it
    // alone.
    const QString note = QStringLiteral("variação %1 ms · perda %2%").arg(jitter).arg(std::max(0, loss));
    QCOMPARE(here.stabilityNote, jitter >= 0 ? note : QString());
}

void MatchFiguresTest::figures_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<int>("average");
    QTest::addColumn<int>("worst");
    QTest::addColumn<QString>("averageNote");
    QTest::addColumn<Series>("series");

    // The leg is added to each measured value: 30 + 20 = 50, 60 + 20 = 80, and 5 and 20 become 25
    // and 40. The -1 in the series marks a missing sample and must stay -1; shifting it to 19
    // would draw a ping that was never measured.
    QTest::newRow("leg measured") << RoutesFacts(playing(30, 60, {5, -1, 20}).link(Valorant, 20)) << 50 << 80
                                  << "você → relay → jogo, média da partida" << Series{25, -1, 40};
    // Zero is a measured leg, so only the note tells this row from the next one, where -1 means
    // unmeasured.
    QTest::newRow("a leg of zero adds nothing but still names the game")
        << RoutesFacts(playing(30, 60, {5, -1, 20}).link(Valorant, 0)) << 30 << 60
        << "você → relay → jogo, média da partida" << Series{5, -1, 20};
    // The -1 must not be added as a number, which would give 29 and 59. The figures stay those of
    // the relay, and the note says so.
    QTest::newRow("leg unmeasured") << RoutesFacts(playing(30, 60, {5, -1, 20}).link(Valorant, -1)) << 30 << 60
                                    << "até o relay, média da partida" << Series{5, -1, 20};
    // The third link argument marks the leg as belonging to the last call. The sums work as
    // before, 30 + 10 = 40, but the note no longer claims the current match.
    QTest::newRow("leg to the last call's server") << RoutesFacts(playing(30, 60, {5, -1, 20}).link(Valorant, 10, true))
                                                   << 40 << 70 << "você → relay → última chamada"
                                                   << Series{15, -1, 30};
    // An average of -1 stays -1 despite the known leg of 10, and a note without a figure is left
    // out.
    QTest::newRow("no average yet: no note") << RoutesFacts(playing(-1, -1, {}).link(Valorant, 10)) << -1 << -1 << ""
                                             << Series{};
}

void MatchFiguresTest::figures()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(int, average);
    QFETCH(int, worst);
    QFETCH(QString, averageNote);
    QFETCH(Series, series);

    const MatchFigures figures = figuresFor(facts);
    QCOMPARE(figures.averageMs, average);
    QCOMPARE(figures.worstMs, worst);
    QCOMPARE(figures.averageNote, averageNote);
    QCOMPARE(figures.series, series);
    // This text is expected even in rows with a filled series, so it says nothing about whether
    // the chart is empty.
    QCOMPARE(figures.chartEmptyText, QStringLiteral("Medindo a partida..."));
}

void MatchFiguresTest::offHere_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<QString>("chartText");

    // A full set of valid figures goes into every row, so the empty results can only come from the
    // state of the route and not from missing data.
    const auto stats = [](RoutesFacts& f) {
        f.sessionAvgMs = 30;
        f.worstPingMs = 60;
        f.jitterMs = 3;
        f.lossPct = 0;
        f.sessionHistory = {5, 6, 7};
    };
    QTest::newRow("route off") << RoutesFacts(Facts().game(Valorant).with(stats))
                               << "Conecte um jogo para acompanhar o ping da partida.";
    // The tags in the game's name have to come back character for character: the text is neither
    // escaped nor stripped at this level.
    QTest::newRow("route on for another game")
        << RoutesFacts(Facts().game(Valorant).routeOn(QStringLiteral("<b>Dota 2</b>"), Facts::lisbon()).with(stats))
        << "A rota está ligada em <b>Dota 2</b>: o gráfico da partida aparece lá.";
    // The relay's pings while the tunnel is not up are no match through the route.
    QTest::newRow("route on here, its tunnel starting") << RoutesFacts(Facts().onHere(Valorant).starting().with(stats))
                                                        << "Ligando o túnel: a partida é medida quando ele levar o jogo.";
    // The reason given for the missing tunnel does not appear in the chart's text.
    QTest::newRow("route on here without a tunnel")
        << RoutesFacts(Facts().onHere(Valorant).withoutTunnel(QStringLiteral("Sem acesso.")).with(stats))
        << "Sem túnel: a partida não passa pela rota.";
}

void MatchFiguresTest::offHere()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(QString, chartText);

    const MatchFigures figures = figuresFor(facts);
    // In each of these states the figures fall back to their unmeasured values, -1 or empty, and
    // only the chart's text tells the states apart.
    QCOMPARE(figures.averageMs, -1);
    QCOMPARE(figures.worstMs, -1);
    QCOMPARE(figures.stability, Stability::Unknown);
    QVERIFY(figures.averageNote.isEmpty());
    QVERIFY(figures.stabilityNote.isEmpty());
    QVERIFY(figures.series.isEmpty());
    QCOMPARE(figures.chartEmptyText, chartText);
}

QTEST_GUILESS_MAIN(MatchFiguresTest)
#include "tst_matchfigures.moc"

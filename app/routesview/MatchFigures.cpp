/*
 * Turns the session's pings, jitter and loss into the figures, grade and texts of a match.
 * Everything measured hangs on the selection's carrying flag: without it the numbers keep their
 * unset defaults and just the chart's message is filled in. One offset is shared by average, worst
 * and series, so they stay comparable with each other.
 */
#include "routesview/MatchFigures.h"

#include "routesview/RouteLegs.h"
#include "routesview/RouteSelection.h"
#include "routesview/RoutesFacts.h"

#include <algorithm>

namespace {

// A session figure as a ping to the game: the leg added when it is measured.
int toGame(bool here, int sessionMs, int offset)
{
    return here && sessionMs >= 0 ? sessionMs + offset : -1;
}

} // namespace

MatchFigures MatchFigures::from(const RoutesFacts& facts, const RouteSelection& selection, const RouteLegs& legs)
{
    MatchFigures figures;
    // An unmeasured leg is negative and must add nothing, or it would lower the pings. With a
    // session average of 40 and a leg of 25 the result is 65; with a leg of -1 it stays 40, and
    // the note says it reaches the relay only.
    const int offset = std::max(0, legs.gameMs);
    figures.averageMs = toGame(selection.carrying, facts.sessionAvgMs, offset);
    figures.worstMs = toGame(selection.carrying, facts.worstPingMs, offset);
    if (selection.carrying) {
        figures.series.reserve(facts.sessionHistory.size());
        // Missing samples stay in the series as -1, without the offset, so gaps keep their place.
        for (const int value : facts.sessionHistory)
            figures.series.append(value >= 0 ? value + offset : -1);
        figures.stability = grade(facts.jitterMs, facts.lossPct);
    }
    figures.setNotes(facts, selection, legs);
    return figures;
}

MatchFigures::Stability MatchFigures::grade(int jitterMs, int lossPct)
{
    const int loss = std::max(0, lossPct);
    // Without jitter there is no grade, however high the loss.
    if (jitterMs < 0)
        return Stability::Unknown;
    // The worst grade is tested first, so the poorer of the two figures decides: jitter 8 with
    // loss 1 is Fair, while jitter 8 with loss 0 is Good.
    if (loss >= 3 || jitterMs >= 25)
        return Stability::Unstable;
    if (loss >= 1 || jitterMs >= 12)
        return Stability::Fair;
    if (jitterMs >= 6)
        return Stability::Good;
    return Stability::Excellent;
}

QString MatchFigures::stabilityText(Stability stability)
{
    switch (stability) {
    case Stability::Unstable:
        return tr("Instável");
    case Stability::Fair:
        return tr("Regular");
    case Stability::Good:
        return tr("Boa");
    case Stability::Excellent:
        return tr("Ótima");
    case Stability::Unknown:
        break;
    }
    return QStringLiteral("--");
}

QString MatchFigures::stabilityWord(Stability stability)
{
    switch (stability) {
    case Stability::Unstable:
        return QStringLiteral("unstable");
    case Stability::Fair:
        return QStringLiteral("fair");
    case Stability::Good:
        return QStringLiteral("good");
    case Stability::Excellent:
        return QStringLiteral("excellent");
    case Stability::Unknown:
        break;
    }
    return {};
}

void MatchFigures::setNotes(const RoutesFacts& facts, const RouteSelection& selection, const RouteLegs& legs)
{
    // Reads averageMs, so the figures must be set before the notes.
    if (averageMs < 0)
        averageNote.clear();
    else if (legs.gameMs < 0)
        averageNote = tr("até o relay, média da partida");
    else if (legs.remembered)
        averageNote = tr("você → relay → última chamada");
    else
        averageNote = tr("você → relay → jogo, média da partida");

    if (selection.carrying && facts.jitterMs >= 0)
        stabilityNote = tr("variação %1 ms · perda %2%").arg(facts.jitterMs).arg(std::max(0, facts.lossPct));

    // Carrying is tested before here, which leaves the later branches to tell a tunnel still
    // starting from one that is absent.
    if (selection.carrying)
        chartEmptyText = tr("Medindo a partida...");
    else if (selection.here && facts.tunnelStarting)
        chartEmptyText = tr("Ligando o túnel: a partida é medida quando ele levar o jogo.");
    else if (selection.here)
        chartEmptyText = tr("Sem túnel: a partida não passa pela rota.");
    else if (selection.elsewhere)
        chartEmptyText = tr("A rota está ligada em %1: o gráfico da partida aparece lá.").arg(facts.sessionGame);
    else
        chartEmptyText = tr("Conecte um jogo para acompanhar o ping da partida.");
}

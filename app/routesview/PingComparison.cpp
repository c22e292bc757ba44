/*
 * Compares a direct ping with a ping through the route in three steps: read the figures, work out
 * the difference, then choose the note. Each step relies on the fields the one before it filled
 * in, so their order matters. The comparison holds no history itself; the caller keeps the
 * baseline, passes it in, and gets its successor from baselineAfter() after a new measurement.
 */
#include "routesview/PingComparison.h"

#include "routesview/RouteFigure.h"
#include "routesview/RouteSelection.h"
#include "routesview/RoutesFacts.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The link's measurements belong to the game on screen, and no route of
// another game is on.
bool linkIsOnScreen(const RoutesFacts& facts, bool elsewhere)
{
    // Two empty names also match, so a true result alone does not prove that a game is selected.
    return !elsewhere && facts.linkGame == facts.gameName;
}

} // namespace

QString PingComparison::serverIpOf(const RoutesFacts& facts, bool elsewhere)
{
    if (!linkIsOnScreen(facts, elsewhere) || facts.linkMainServer.isEmpty())
        return {};
    // Without a colon the whole text is the first field, so an address with no port comes back
    // unchanged.
    return facts.linkMainServer.section(QLatin1Char(':'), 0, 0);
}

int PingComparison::toleranceFor(int directMs, int routeMs)
{
    // 5 % of the larger figure, rounded half up, never under 5 ms.
    const int larger = std::max(directMs, routeMs);
    // Adding 10 before dividing by 20 does the rounding in integers: 130 gives 140 / 20 = 7, while
    // 100 gives 5. The floor holds up to 109, and also applies when both figures are -1.
    return std::max(5, larger >= 0 ? (larger + 10) / 20 : 0);
}

PingComparison PingComparison::from(const RoutesFacts& facts, const RouteSelection& selection, int estimateMs,
                                    const Baseline& baseline)
{
    PingComparison shown;
    shown.readFigures(facts, selection, estimateMs, baseline);
    shown.compareFigures();
    shown.note = noteFor(facts, shown);
    return shown;
}

void PingComparison::readFigures(const RoutesFacts& facts, const RouteSelection& selection, int estimateMs,
                                 const Baseline& baseline)
{
    here = selection.here;
    elsewhere = selection.elsewhere;
    mine = linkIsOnScreen(facts, elsewhere);
    serverIp = serverIpOf(facts, elsewhere);
    liveRoute = here && mine && facts.linkViaRoute && facts.linkGameMs >= 0;
    measuredInGame = liveRoute && facts.linkSource == QLatin1String("eco");
    roughRoute = liveRoute && facts.linkSource == QLatin1String("primeira");
    rememberedRoute = here && mine && facts.linkRemembered;

    // A fresh direct ping wins over the baseline. The baseline needs a matching, non-empty
    // address, because an unset baseline has an empty one that would otherwise match an unknown
    // server. If neither applies, directMs keeps its default of -1.
    if (!mine)
        directMs = -1;
    else if (facts.linkDirectMs >= 0)
        directMs = facts.linkDirectMs;
    else if (!serverIp.isEmpty() && serverIp == baseline.ip)
        directMs = baseline.ms;
    if (here)
        routeMs = RouteFigure::from(facts, selection).ms;
    else
        routeMs = estimateMs >= 0 ? estimateMs : -1;
    // With the route off here the figure is the caller's estimate, so it counts as estimated even
    // when it is -1.
    routeEstimated = !here || roughRoute || rememberedRoute;
}

void PingComparison::compareFigures()
{
    // A rough figure is still shown but yields no gain, as if one side were missing.
    hasGain = directMs >= 0 && routeMs >= 0 && !roughRoute;
    gain = hasGain ? directMs - routeMs : 0;
    // Set before the early return, so the tolerance is valid even when there is no difference.
    tolerance = toleranceFor(directMs, routeMs);
    if (!hasGain)
        return;
    differenceMs = std::abs(gain);
    // A difference equal to the tolerance is still even: 130 against 123 differs by 7 with a
    // tolerance of 7. For 80 against 60 the gain is 20 and the tolerance 5, so it is a Gain;
    // swapped, the gain is -20 and it is a Loss.
    if (differenceMs <= tolerance)
        difference = Difference::Even;
    else
        difference = gain < 0 ? Difference::Loss : Difference::Gain;
}

PingComparison::Baseline PingComparison::baselineAfter(const RoutesFacts& facts, const Baseline& baseline)
{
    // With no route on at all, nothing is elsewhere.
    const QString ip = serverIpOf(facts, false);
    // When the new measurement does not qualify, the old baseline is handed back untouched, so a
    // server that stops answering, or a route being switched on, does not erase the earlier ping.
    if (facts.connected || !linkIsOnScreen(facts, false) || facts.linkDirectMs < 0 || ip.isEmpty())
        return baseline;
    return {facts.linkDirectMs, ip};
}

QString PingComparison::differenceWord(Difference difference)
{
    switch (difference) {
    case Difference::Gain:
        return QStringLiteral("gain");
    case Difference::Loss:
        return QStringLiteral("loss");
    case Difference::Even:
        return QStringLiteral("even");
    case Difference::None:
        break;
    }
    return {};
}

// The first rule that applies gives the note.
QString PingComparison::noteFor(const RoutesFacts& facts, const PingComparison& shown)
{
    if (facts.gameName.isEmpty())
        return tr("Escolha um jogo para comparar o ping.");
    if (shown.elsewhere)
        return tr("A rota está ligada em %1. Aqui fica a estimativa da rota escolhida para este jogo.")
            .arg(facts.sessionGame);
    // Comes before the rules about servers and figures, so a closed game gets this note even if
    // earlier measurements are still there.
    if (!facts.gameRunning)
        return tr("Abra o jogo para medir o ping sem e com a rota.");
    if (shown.rememberedRoute)
        return tr("Estimado até o servidor da sua última chamada (%1). Em chamada, o ping real aparece em alguns "
                  "segundos.")
            .arg(shown.serverIp);
    if (shown.serverIp.isEmpty())
        return shown.here ? tr("Esperando a partida (ou chamada) começar para medir o servidor dela...")
                          : tr("O servidor da partida (ou chamada) aparece quando você conectar a rota.");
    // Past this point the direct ping is known, but the route's figure may still be -1, so
    // comparedNote() cannot take it for granted.
    if (shown.directMs < 0)
        return missingFigureNote(facts, shown);
    return comparedNote(facts, shown);
}

QString PingComparison::missingFigureNote(const RoutesFacts& facts, const PingComparison& shown)
{
    if (shown.routeMs < 0) {
        if (shown.here) {
            const QString relay = facts.pingMs >= 0 ? tr(" (até o relay: %1 ms)").arg(facts.pingMs) : QString();
            return tr("Medindo o ping no tráfego do jogo%1...").arg(relay);
        }
        return tr("O servidor %1 não responde a ping de fora: o ping real aparece com a rota ligada.")
            .arg(shown.serverIp);
    }
    if (shown.measuredInGame)
        return tr("Com rota é o ping real, medido no tráfego do jogo. Este servidor não responde a ping direto, "
                  "então não há o \"sem rota\".");
    if (shown.roughRoute)
        return tr("Com rota é uma estimativa pelo tempo de resposta do servidor (ele não responde a ping direto).");
    return tr("O servidor %1 não responde a ping direto: sem comparação.").arg(shown.serverIp);
}

// A gain has no note of its own: what the with-route figure is says the rest.
QString PingComparison::comparedNote(const RoutesFacts& facts, const PingComparison& shown)
{
    // Tested ahead of the difference: until the link runs through the route, a gain or loss must
    // not be presented as the route's effect on this server.
    if (shown.here && !facts.linkViaRoute)
        return tr("O servidor atual ainda não passa pela rota.");
    if (shown.roughRoute)
        return tr("Com rota é uma estimativa pelo tempo de resposta do servidor: ainda sem comparação.");
    if (shown.difference == Difference::Even)
        return shown.here ? tr("Com rota e sem rota dão praticamente o mesmo ping para este servidor (diferença "
                               "dentro da oscilação normal).")
                          : tr("Com rota e sem rota dão praticamente o mesmo ping para este servidor: a rota não "
                               "muda o ping aqui.");
    // A loss has a negative gain, so the sign is turned for the text: 60 direct against 80 through
    // the route gives -20 and reads as 20 ms.
    if (shown.difference == Difference::Loss)
        return shown.here
                   ? tr("Sem rota está %1 ms mais rápido para este servidor: desligue ou escolha outra rota.")
                         .arg(-shown.gain)
                   : tr("Sem rota já está %1 ms mais rápido para este servidor: não precisa ligar a rota.")
                         .arg(-shown.gain);
    // Even and Loss have returned by now, leaving a gain or no difference at all. The remembered
    // server is named first because the next rule would also match and would not say which server
    // was measured.
    if (!facts.connected && facts.linkRemembered)
        return tr("Medido até o servidor da sua última chamada (%1). Ao ligar a rota, vale o da chamada atual.")
            .arg(shown.serverIp);
    if (!facts.connected && shown.routeMs >= 0)
        return tr("Com rota é a estimativa da rota escolhida; ao ligar, vira o medido.");
    if (shown.measuredInGame)
        return tr("Com rota é o ping real, medido no tráfego do jogo.");
    return {};
}

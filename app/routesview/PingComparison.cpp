#include "routesview/PingComparison.h"

#include "routesview/RouteSelection.h"
#include "routesview/RoutesFacts.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Basis = RouteFigure::Basis;

// The link's measurements belong to the game on screen, and no route of
// another game is on.
bool mine(const RoutesFacts& facts, bool elsewhere)
{
    return !elsewhere && facts.linkGame == facts.gameName;
}

} // namespace

QString PingComparison::serverIpOf(const RoutesFacts& facts, bool elsewhere)
{
    if (!mine(facts, elsewhere) || facts.linkMainServer.isEmpty())
        return {};
    return facts.linkMainServer.section(QLatin1Char(':'), 0, 0);
}

int PingComparison::tolerance(int directMs, int routeMs)
{
    // 5 % of the larger figure, rounded half up, never under 5 ms.
    const int larger = std::max(directMs, routeMs);
    return std::max(5, larger >= 0 ? (larger + 10) / 20 : 0);
}

PingComparison PingComparison::from(const RoutesFacts& facts, const RouteSelection& selection,
                                    const RouteFigure& figure, const Baseline& baseline)
{
    Reading reading;
    reading.here = selection.here;
    reading.elsewhere = selection.elsewhere;
    reading.serverIp = serverIpOf(facts, selection.elsewhere);
    reading.basis = figure.basis;

    PingComparison shown;
    if (!mine(facts, selection.elsewhere))
        shown.directMs = -1;
    else if (facts.linkDirectMs >= 0)
        shown.directMs = facts.linkDirectMs;
    else if (!reading.serverIp.isEmpty() && reading.serverIp == baseline.ip)
        shown.directMs = baseline.ms;
    shown.routeMs = figure.ms;

    const bool rough = reading.here && reading.basis == Basis::FirstAnswer;
    const bool remembered = reading.here && reading.basis == Basis::LastCall;
    shown.routeEstimated = !reading.here || rough || remembered;
    reading.hasGain = shown.directMs >= 0 && shown.routeMs >= 0 && !rough;
    reading.gain = reading.hasGain ? shown.directMs - shown.routeMs : 0;
    if (reading.hasGain) {
        shown.differenceMs = std::abs(reading.gain);
        if (shown.differenceMs <= tolerance(shown.directMs, shown.routeMs))
            shown.difference = Difference::Even;
        else
            shown.difference = reading.gain < 0 ? Difference::Loss : Difference::Gain;
    }
    shown.note = noteFor(facts, reading, shown);
    return shown;
}

PingComparison::Baseline PingComparison::baselineAfter(const RoutesFacts& facts, const Baseline& baseline)
{
    // With no route on at all, nothing is elsewhere.
    const QString ip = serverIpOf(facts, false);
    if (facts.connected || !mine(facts, false) || facts.linkDirectMs < 0 || ip.isEmpty())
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
QString PingComparison::noteFor(const RoutesFacts& facts, const Reading& reading, const PingComparison& shown)
{
    if (facts.gameName.isEmpty())
        return tr("Escolha um jogo para comparar o ping.");
    if (reading.elsewhere)
        return tr("A rota está ligada em %1. Aqui fica a estimativa da rota escolhida para este jogo.")
            .arg(facts.sessionGame);
    if (!facts.gameRunning)
        return tr("Abra o jogo para medir o ping sem e com a rota.");
    if (reading.here && reading.basis == Basis::LastCall)
        return tr("Estimado até o servidor da sua última chamada (%1). Em chamada, o ping real aparece em alguns "
                  "segundos.")
            .arg(reading.serverIp);
    if (reading.serverIp.isEmpty())
        return reading.here ? tr("Esperando a partida (ou chamada) começar para medir o servidor dela...")
                            : tr("O servidor da partida (ou chamada) aparece quando você conectar a rota.");
    if (shown.directMs < 0)
        return missingFigureNote(facts, reading, shown);
    return comparedNote(facts, reading, shown);
}

QString PingComparison::missingFigureNote(const RoutesFacts& facts, const Reading& reading,
                                          const PingComparison& shown)
{
    if (shown.routeMs < 0) {
        if (reading.here) {
            const QString relay = facts.pingMs >= 0 ? tr(" (até o relay: %1 ms)").arg(facts.pingMs) : QString();
            return tr("Medindo o ping no tráfego do jogo%1...").arg(relay);
        }
        return tr("O servidor %1 não responde a ping de fora: o ping real aparece com a rota ligada.")
            .arg(reading.serverIp);
    }
    if (reading.here && reading.basis == Basis::GameTraffic)
        return tr("Com rota é o ping real, medido no tráfego do jogo. Este servidor não responde a ping direto, "
                  "então não há o \"sem rota\".");
    if (reading.here && reading.basis == Basis::FirstAnswer)
        return tr("Com rota é uma estimativa pelo tempo de resposta do servidor (ele não responde a ping direto).");
    return tr("O servidor %1 não responde a ping direto: sem comparação.").arg(reading.serverIp);
}

// A gain has no note of its own: what the with-route figure is says the rest.
QString PingComparison::comparedNote(const RoutesFacts& facts, const Reading& reading, const PingComparison& shown)
{
    if (reading.here && !facts.linkViaRoute)
        return tr("O servidor atual ainda não passa pela rota.");
    if (reading.here && reading.basis == Basis::FirstAnswer)
        return tr("Com rota é uma estimativa pelo tempo de resposta do servidor: ainda sem comparação.");
    if (shown.difference == Difference::Even)
        return reading.here ? tr("Com rota e sem rota dão praticamente o mesmo ping para este servidor (diferença "
                                 "dentro da oscilação normal).")
                            : tr("Com rota e sem rota dão praticamente o mesmo ping para este servidor: a rota não "
                                 "muda o ping aqui.");
    if (shown.difference == Difference::Loss)
        return reading.here
                   ? tr("Sem rota está %1 ms mais rápido para este servidor: desligue ou escolha outra rota.")
                         .arg(-reading.gain)
                   : tr("Sem rota já está %1 ms mais rápido para este servidor: não precisa ligar a rota.")
                         .arg(-reading.gain);
    if (!facts.connected && facts.linkRemembered)
        return tr("Medido até o servidor da sua última chamada (%1). Ao ligar a rota, vale o da chamada atual.")
            .arg(reading.serverIp);
    if (!facts.connected && shown.routeMs >= 0)
        return tr("Com rota é a estimativa da rota escolhida; ao ligar, vira o medido.");
    if (reading.here && reading.basis == Basis::GameTraffic)
        return tr("Com rota é o ping real, medido no tráfego do jogo.");
    return {};
}

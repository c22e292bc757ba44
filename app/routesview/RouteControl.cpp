#include "routesview/RouteControl.h"

#include "routesview/RouteSelection.h"
#include "routesview/RoutesFacts.h"

#include <QStringList>

RouteControl RouteControl::from(const RoutesFacts& facts, const RouteSelection& selection)
{
    RouteControl control;
    control.blocker = blockerFor(facts, selection);
    control.canConnect = control.blocker == Blocker::None;
    control.setStatus(facts, selection);
    control.setHint();
    return control;
}

QString RouteControl::connectLabel(const RouteEntry& route)
{
    QStringList parts{route.city, route.country};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

// Turning the route off needs nothing but a quiet session. Turning it on
// needs a relay before a game: without relays no game can have a route, so
// that is said first.
RouteControl::Blocker RouteControl::blockerFor(const RoutesFacts& facts, const RouteSelection& selection)
{
    if (facts.busy)
        return Blocker::Busy;
    if (selection.here)
        return Blocker::None;
    if (!selection.selected) {
        if (facts.routeCount > 0)
            return Blocker::RouteGone;
        return facts.routesLoaded ? Blocker::NoRelays : Blocker::RelaysLoading;
    }
    if (facts.gameName.isEmpty())
        return Blocker::NoGame;
    return facts.gameRunning ? Blocker::None : Blocker::GameClosed;
}

void RouteControl::setStatus(const RoutesFacts& facts, const RouteSelection& selection)
{
    statusWarns = false;
    if (selection.pendingSwitch) {
        statusText = tr("Em uso: %1. Você escolheu %2: desligue e conecte de novo para trocar.")
                         .arg(selection.used->placeName(), selection.selected->placeName());
        statusWarns = true;
        return;
    }
    // On, but carrying nothing until the tunnel is up (the administrator
    // prompt may still be open): never read as active. The button stays to cancel it.
    if (selection.here && facts.tunnelStarting) {
        statusText = tr("Ligando o túnel... confirme o pedido de administrador do sistema.");
        return;
    }
    if (selection.carrying) {
        statusText = tr("A conexão está ativa e o desempenho é atualizado em tempo real.");
        return;
    }
    // On without a tunnel (it could not be planned, or the game's ports are
    // unknown): the game goes direct, and the reason is what to read.
    if (selection.here) {
        statusText = tr("A rota não leva o jogo: %1").arg(facts.routeFailure);
        statusWarns = true;
        return;
    }
    // The route went off because its tunnel failed (a new start forgets
    // it): that, not what the button needs next, is what the player has to read.
    if (!facts.routeFailure.isEmpty()) {
        statusText = tr("A rota foi desligada: %1").arg(facts.routeFailure);
        statusWarns = true;
        return;
    }
    switch (blocker) {
    case Blocker::Busy:
        statusText = tr("Iniciando a sessão da rota...");
        break;
    case Blocker::RelaysLoading:
        statusText = tr("Carregando a lista de relays: sem ela não há rota para ligar.");
        break;
    case Blocker::NoRelays:
        statusText = tr("O serviço não oferece nenhum relay agora: sem relay não há rota para ligar.");
        statusWarns = true;
        break;
    case Blocker::RouteGone:
        statusText = tr("A rota escolhida saiu da lista: escolha outra em Rotas disponíveis.");
        statusWarns = true;
        break;
    case Blocker::NoGame:
        statusText = tr("Escolha um jogo para o app medir cada rota até o servidor dele.");
        break;
    case Blocker::GameClosed:
        statusWarns = true;
        if (selection.elsewhere)
            statusText = tr("Rota ligada em %1. Abra este jogo para ligar a rota nele.").arg(facts.sessionGame);
        else
            statusText = tr("Abra %1 para ligar a rota: ela só funciona com o jogo aberto.").arg(facts.gameName);
        break;
    case Blocker::None:
        if (selection.elsewhere)
            statusText = tr("Rota ligada em %1. Conectar aqui troca para este jogo.").arg(facts.sessionGame);
        else
            statusText = tr("%1 está aberto: escolha a rota e conecte.").arg(facts.gameName);
        break;
    }
}

void RouteControl::setHint()
{
    switch (blocker) {
    case Blocker::Busy:
        hint = tr("Aguarde: a sessão está começando");
        break;
    case Blocker::RelaysLoading:
        hint = tr("A lista de relays ainda não chegou");
        break;
    case Blocker::NoRelays:
        hint = tr("Nenhum relay disponível no momento");
        break;
    case Blocker::RouteGone:
        hint = tr("Escolha uma rota da lista");
        break;
    case Blocker::NoGame:
        hint = tr("Escolha um jogo primeiro");
        break;
    case Blocker::GameClosed:
        hint = tr("Abra o jogo para ligar a rota");
        break;
    case Blocker::None:
        hint.clear();
        break;
    }
}

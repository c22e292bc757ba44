#include "routesview/RouteControl.h"

#include "routesview/RouteSelection.h"
#include "routesview/RoutesFacts.h"

#include <QStringList>

RouteControl RouteControl::from(const RoutesFacts& facts, const RouteSelection& selection)
{
    RouteControl control;
    const bool hasGame = !facts.gameName.isEmpty();
    control.waitsForGame = !selection.here && hasGame && !facts.gameRunning;
    control.canConnect = !facts.busy && (selection.here || (selection.selected && hasGame && facts.gameRunning));
    control.setStatus(facts, selection);
    return control;
}

QString RouteControl::connectLabel(const RouteEntry& route)
{
    QStringList parts{route.city, route.country};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

void RouteControl::setStatus(const RoutesFacts& facts, const RouteSelection& selection)
{
    statusWarns = false;
    if (selection.pendingSwitch) {
        statusText = tr("Em uso: %1. Você escolheu %2: desligue e conecte de novo para trocar.")
                         .arg(selection.used->placeName(), selection.selected->placeName());
        statusWarns = true;
    } else if (selection.here) {
        statusText = tr("A conexão está ativa e o desempenho é atualizado em tempo real.");
    } else if (facts.gameName.isEmpty()) {
        statusText = tr("Escolha um jogo para o app medir cada rota até o servidor dele.");
    } else if (selection.elsewhere && facts.gameRunning) {
        statusText = tr("Rota ligada em %1. Conectar aqui troca para este jogo.").arg(facts.sessionGame);
    } else if (selection.elsewhere) {
        statusText = tr("Rota ligada em %1. Abra este jogo para ligar a rota nele.").arg(facts.sessionGame);
        statusWarns = true;
    } else if (facts.gameRunning) {
        statusText = tr("%1 está aberto: escolha a rota e conecte.").arg(facts.gameName);
    } else {
        statusText = tr("Abra %1 para ligar a rota: ela só funciona com o jogo aberto.").arg(facts.gameName);
        statusWarns = true;
    }
}

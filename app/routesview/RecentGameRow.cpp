/*
 * Builds one game's row from its map and the page's facts, then words its status. from settles the
 * flags first and derives status from them; statusText and statusWord only read the result, so the
 * flags and status must stay in step.
 */
#include "routesview/RecentGameRow.h"

#include "routesview/RoutesFacts.h"

RecentGameRow RecentGameRow::from(const QVariantMap& entry, const RoutesFacts& facts, bool gameAuto)
{
    RecentGameRow row;
    row.name = entry.value(QStringLiteral("name")).toString();
    row.cover = entry.value(QStringLiteral("cover")).toString();
    row.current = row.name == facts.gameName;
    // sessionGame counts only while connected. starting and carrying build on live, so neither can
    // be true for a game that does not hold the route.
    row.live = facts.connected && row.name == facts.sessionGame;
    row.starting = row.live && facts.tunnelStarting;
    row.carrying = row.live && facts.carrying;
    row.gameAuto = gameAuto;
    // Order matters: a game that is both live and running reads Live. With gameAuto on but
    // autoEnabled off the status is Manual, though row.gameAuto stays true.
    if (row.live)
        row.status = Status::Live;
    else if (facts.runningGame == row.name)
        row.status = Status::Open;
    else if (gameAuto && facts.autoEnabled)
        row.status = Status::Automatic;
    else
        row.status = Status::Manual;
    return row;
}

QString RecentGameRow::statusText() const
{
    switch (status) {
    case Status::Live:
        if (starting)
            return tr("Ligando o túnel...");
        return carrying ? tr("Conectado") : tr("Sem túnel");
    case Status::Open:
        return tr("Jogo aberto");
    case Status::Automatic:
        return tr("Conecta ao abrir");
    case Status::Manual:
        break;
    }
    return tr("Conexão manual");
}

QString RecentGameRow::statusWord() const
{
    switch (status) {
    case Status::Live:
        return QStringLiteral("live");
    case Status::Open:
        return QStringLiteral("open");
    case Status::Automatic:
        return QStringLiteral("auto");
    case Status::Manual:
        break;
    }
    return QStringLiteral("manual");
}

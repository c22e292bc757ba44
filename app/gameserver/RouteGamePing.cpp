/*
 * Passes the game's latency on only when every condition on the reading holds, and otherwise gives
 * -1.
 */
#include "gameserver/RouteGamePing.h"

int routeGamePing(const GameLinkReading& link, const QString& sessionGame)
{
    const bool measured = link.gameSource == QLatin1String("eco") || link.gameSource == QLatin1String("soma");
    if (link.viaRoute && !link.mainRemembered && link.game == sessionGame && measured)
        return link.gameMs;
    return -1;
}

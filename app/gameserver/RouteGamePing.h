#pragma once

#include <QString>

// What GameLink last showed of the game's main server.
struct GameLinkReading {
    bool viaRoute = false;
    bool mainRemembered = false;
    QString game;
    QString gameSource;
    int gameMs = -1;
};

// The game's latency through the route, as the automatic route's watchdog
// may weigh it against direct play: only a figure measured ("eco", "soma")
// on the live server of the running session's own game, carried by the
// route; else -1.
int routeGamePing(const GameLinkReading& link, const QString& sessionGame);

#pragma once

#include "routesview/RouteEntry.h"

#include <QList>
#include <QString>

#include <optional>

// A game server the target remembers for the selected game.
struct SeenServer {
    QString address;
    // ms since the epoch; 0 when unknown.
    qint64 seenAt = 0;
};

// Everything the routes page's rules read, taken at one moment from the
// controllers: the route session, the relays and the choice among them, the
// game's link and target, the tunnel and the automatic connection. Figures
// are -1 when not measured. A plain value, so the rules are tables of these.
struct RoutesFacts {
    // the route session
    bool connected = false;
    bool busy = false;
    // The game on screen; empty while none is selected.
    QString gameName;
    // The game the route is on for; empty while it is off.
    QString sessionGame;
    // The route is on for the game on screen, as the session tells it.
    bool routeOnSelectedGame = false;
    bool gameRunning = false;
    // The latest sample of the relay's ping.
    int pingMs = -1;
    int jitterMs = -1;
    int lossPct = -1;
    int sessionAvgMs = -1;
    int worstPingMs = -1;
    // The whole session, -1 where a point has no valid sample.
    QList<int> sessionHistory;
    // How many relays the session uses.
    int pathCount = 0;
    // Why the last session ended without carrying the game; empty when it did not.
    QString routeFailure;
    // The session is on, its tunnel not up yet: it carries nothing so far.
    bool tunnelStarting = false;
    // The session is on and its tunnel carries the game.
    bool carrying = false;

    // the relays and the choice
    bool automatic = true;
    // The chosen route, and the one the session uses; none when not listed.
    std::optional<RouteEntry> selected;
    std::optional<RouteEntry> inUse;
    int routeCount = 0;
    // The service's relay list has come at least once (it may be empty).
    bool routesLoaded = false;
    bool scanning = false;

    // the game's link: the leg from the relay to the server the game uses now
    int linkLegMs = -1;
    // The link follows the server remembered from the last call, not a live one.
    bool linkRemembered = false;
    QString linkGame;
    // The game's latency as the link figures it, and how: "eco" (the round
    // trip of the game's own echo), "primeira" (the server's first answer),
    // "soma" (the relay's ping plus the leg), "estimativa" (to the last
    // call's server) or "direto" (not through the route).
    int linkGameMs = -1;
    QString linkSource;
    // The route carries the game's server.
    bool linkViaRoute = false;
    // The server the game talks to now ("ip:port"), and the ping to it
    // measured outside the route.
    QString linkMainServer;
    int linkDirectMs = -1;

    // the target the relays measure toward
    bool targetHasGame = false;
    bool probing = false;
    QString liveServer;
    QString hint;
    QString summary;
    // Newest first.
    QList<SeenServer> recentServers;

    // the tunnel's word on the game's TCP connections
    QString tcpNote;
    bool tcpNoteWarns = false;

    // the automatic connection
    bool autoEnabled = true;
    // On for the game on screen.
    bool gameAuto = false;
    QString directNote;
    QString runningGame;
};

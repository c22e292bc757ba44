#pragma once

#include "routesview/RoutesFacts.h"

#include <QMetaType>

#include <algorithm>
#include <optional>

// The relays and situations the routes page's rules are tried on: a chosen
// route, a game on screen (running or not), the route on for a game (carrying
// it, starting, or without a tunnel), and the figures of the session and the
// game's link.
class RoutesFactsBuilder {
public:
    // Lisboa, Portugal: ping 30, leg 12.
    static RouteEntry lisbon()
    {
        RouteEntry route;
        route.id = 7;
        route.city = QStringLiteral("Lisboa");
        route.country = QStringLiteral("Portugal");
        route.host = QStringLiteral("10.0.0.7");
        route.udpPort = 4500;
        route.pingMs = 30;
        route.legMs = 12;
        route.flag = QStringLiteral("pt");
        route.regionLabel = QStringLiteral("Europa");
        return route;
    }

    // Spain without a city: ping 41, no leg.
    static RouteEntry madrid()
    {
        RouteEntry route;
        route.id = 9;
        route.country = QStringLiteral("Espanha");
        route.host = QStringLiteral("10.0.0.9");
        route.udpPort = 4600;
        route.pingMs = 41;
        route.flag = QStringLiteral("es");
        route.regionLabel = QStringLiteral("Europa");
        return route;
    }

    RoutesFactsBuilder& chosen(const RouteEntry& route)
    {
        m_facts.selected = route;
        m_facts.routeCount = std::max(m_facts.routeCount, 1);
        m_facts.routesLoaded = true;
        return *this;
    }
    RoutesFactsBuilder& fixed()
    {
        m_facts.automatic = false;
        return *this;
    }
    RoutesFactsBuilder& routes(int count)
    {
        m_facts.routeCount = count;
        return *this;
    }
    RoutesFactsBuilder& game(const QString& name, bool running = true)
    {
        m_facts.gameName = name;
        m_facts.gameRunning = running;
        m_facts.targetHasGame = !name.isEmpty();
        return *this;
    }
    // The route on for that game, through that relay (none: not in the
    // list), its tunnel carrying the game.
    RoutesFactsBuilder& routeOn(const QString& game, std::optional<RouteEntry> inUse)
    {
        m_facts.connected = true;
        m_facts.sessionGame = game;
        m_facts.inUse = std::move(inUse);
        m_facts.carrying = true;
        return *this;
    }
    // The route's tunnel not up yet (the administrator prompt may be open).
    RoutesFactsBuilder& starting()
    {
        m_facts.tunnelStarting = true;
        m_facts.carrying = false;
        return *this;
    }
    // The route on with no tunnel coming, for that reason.
    RoutesFactsBuilder& withoutTunnel(const QString& reason)
    {
        m_facts.tunnelStarting = false;
        m_facts.carrying = false;
        m_facts.routeFailure = reason;
        return *this;
    }
    // Lisboa chosen and on for that game, the one on screen and running.
    RoutesFactsBuilder& onHere(const QString& game)
    {
        return chosen(lisbon()).game(game).routeOn(game, lisbon());
    }
    RoutesFactsBuilder& livePing(int pingMs)
    {
        m_facts.pingMs = pingMs;
        return *this;
    }
    // The game's link: the leg to the server the game uses now.
    RoutesFactsBuilder& link(const QString& game, int legMs, bool remembered = false)
    {
        m_facts.linkGame = game;
        m_facts.linkLegMs = legMs;
        m_facts.linkRemembered = remembered;
        return *this;
    }
    // The game's latency through the route as the link figures it, with the
    // leg it counted: source "eco", "primeira", "soma" or "estimativa".
    RoutesFactsBuilder& linkFigure(const QString& game, int gameMs, const QString& source, int legMs)
    {
        link(game, legMs, source == QLatin1String("estimativa"));
        m_facts.linkGameMs = gameMs;
        m_facts.linkSource = source;
        m_facts.linkViaRoute = source != QLatin1String("estimativa");
        return *this;
    }
    // The server the game's link sees the game talk to, and the ping to it
    // measured outside the route.
    RoutesFactsBuilder& server(const QString& game, const QString& address, int directMs = -1)
    {
        m_facts.linkGame = game;
        m_facts.linkMainServer = address;
        m_facts.linkDirectMs = directMs;
        return *this;
    }
    // The service's relay list as it came: count relays, none chosen.
    RoutesFactsBuilder& listed(int count)
    {
        m_facts.routesLoaded = true;
        m_facts.routeCount = count;
        return *this;
    }
    RoutesFactsBuilder& busy()
    {
        m_facts.busy = true;
        return *this;
    }
    RoutesFactsBuilder& scanning()
    {
        m_facts.scanning = true;
        return *this;
    }
    // Anything else, written straight into the facts.
    template <typename Change>
    RoutesFactsBuilder& with(Change change)
    {
        change(m_facts);
        return *this;
    }

    // The session tells whether its route is on for the game on screen.
    operator RoutesFacts() const
    {
        RoutesFacts facts = m_facts;
        facts.routeOnSelectedGame = facts.connected && facts.sessionGame == facts.gameName;
        return facts;
    }

private:
    RoutesFacts m_facts;
};

Q_DECLARE_METATYPE(RoutesFacts)

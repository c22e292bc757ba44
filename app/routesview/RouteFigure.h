#pragma once

#include <QString>

struct RouteSelection;
struct RoutesFacts;

// The route's latency to the game, in ms, -1 when there is none: the one
// figure the dashboard's hero and both pages' comparison with direct play
// show, so that no two of them tell a player different numbers at the same
// moment. The connection path shows its legs as measured instead
// (RouteLegs), and their sum is named as the path's total, not as this.
//
// While the route is on here it is what the game's link figures through the
// route for this game; -1 while the route does not carry the game's server
// yet. Otherwise it is the chosen route's estimate from the last scan: its
// relay ping plus its leg, -1 until both are measured. The ping to the relay
// alone is never this figure: it is only the first leg of the path.
struct RouteFigure {
    // How the figure was come by.
    enum class Basis {
        None,
        // the chosen route's scan, before the route is on here
        Estimate,
        // the live ping to the relay plus the relay's leg to the server
        Sum,
        // the round trip of the game's own traffic through the route
        GameTraffic,
        // the time of the server's first answer: a notion, not a comparison
        FirstAnswer,
        // to the server of the last call, no call being live (ms may be -1)
        LastCall,
    };

    int ms = -1;
    Basis basis = Basis::None;

    static RouteFigure from(const RoutesFacts& facts, const RouteSelection& selection);
    // "", "estimate", "sum", "game", "first" or "lastCall".
    static QString basisWord(Basis basis);

    friend bool operator==(const RouteFigure&, const RouteFigure&) = default;
};

#pragma once

#include "routesview/RouteFigure.h"

struct RouteSelection;
struct RoutesFacts;

// The two legs of the game's path, in ms, -1 when not measured: from this
// computer to the relay, and from the relay to the game server; and their
// total, the route's one figure (RouteFigure).
//
// While the route is on here the second leg is only the leg measured to the
// server the game uses now: the route list's figure may belong to an earlier
// server. The first is the relay's part of the route's figure, so the legs
// add up to the total the other panels show; without a figure it is the live
// ping (the route in use's scanned ping when the latest sample failed).
// Otherwise both come from the route list.
struct RouteLegs {
    int relayMs = -1;
    int gameMs = -1;
    // The second leg runs to the server of the last call, as no call is live.
    bool remembered = false;
    // The route's figure; -1 without one.
    int totalMs = -1;
    RouteFigure::Basis basis = RouteFigure::Basis::None;

    static RouteLegs from(const RoutesFacts& facts, const RouteSelection& selection);

    friend bool operator==(const RouteLegs&, const RouteLegs&) = default;
};

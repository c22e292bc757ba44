#pragma once

struct RouteSelection;
struct RoutesFacts;

// The two legs of the game's path, in ms, -1 when not measured: from this
// computer to the relay, and from the relay to the game server; and the
// path's total, their sum, only when both are measured.
//
// Each leg is a figure somebody measured, never one worked out from another
// figure: while the route is on here the first is, once its tunnel carries the
// game, the live ping to the relay (before that, or when the latest sample
// failed, the route in use's scanned ping) and the
// second only the leg measured to the server the game uses now, since the
// route list's figure may belong to an earlier server. Otherwise both come
// from the route list. The route's figure compared with direct play
// (RouteFigure) is another measurement and is shown under its own name.
struct RouteLegs {
    int relayMs = -1;
    int gameMs = -1;
    // The second leg runs to the server of the last call, as no call is live.
    bool remembered = false;
    int totalMs = -1;

    static RouteLegs from(const RoutesFacts& facts, const RouteSelection& selection);

    friend bool operator==(const RouteLegs&, const RouteLegs&) = default;
};

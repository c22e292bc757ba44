#pragma once

struct RouteSelection;
struct RoutesFacts;

// The two legs of the game's path, in ms, -1 when not measured: from this
// computer to the relay, and from the relay to the game server.
//
// While the route is on here the first leg is the live ping (the route in
// use's scanned ping when the latest sample failed) and the second only the
// leg measured to the server the game uses now: the route list's figure may
// belong to an earlier server. Otherwise both come from the route list.
struct RouteLegs {
    int relayMs = -1;
    int gameMs = -1;
    // The second leg runs to the server of the last call, as no call is live.
    bool remembered = false;
    // Both legs, only when both are measured.
    int totalMs = -1;

    static RouteLegs from(const RoutesFacts& facts, const RouteSelection& selection);

    friend bool operator==(const RouteLegs&, const RouteLegs&) = default;
};

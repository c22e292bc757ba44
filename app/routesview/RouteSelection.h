#pragma once

#include "routesview/RouteEntry.h"

#include <optional>

struct RoutesFacts;

// Which route the page is about. The route counts as on here only while it is
// on for the game on screen; live figures belong to that case alone, and only
// once its tunnel carries the game. While it is on here the path shows the
// route in use, because the choice may have moved since connecting; in every
// other case, and when the route in use has left the list, it shows the
// chosen one.
struct RouteSelection {
    bool here = false;
    // On here, and its tunnel carries the game: not starting, not without a tunnel.
    bool carrying = false;
    // On, for another game than the one on screen.
    bool elsewhere = false;
    std::optional<RouteEntry> selected;
    std::optional<RouteEntry> used;
    // A fixed choice of another route while this game's route is on: it
    // applies at the next connection. Never in automatic mode, where the best
    // route moves by itself with the measurements.
    bool pendingSwitch = false;

    static RouteSelection from(const RoutesFacts& facts);

    friend bool operator==(const RouteSelection&, const RouteSelection&) = default;
};

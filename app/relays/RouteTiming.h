#pragma once

#include <QMetaType>

#include <cstdint>

// One relay's measurements, as the route rules read them. A value of 0 or
// more is known; anything below 0 is not a measurement (-1 unknown, -2 still
// pending, other negatives lost) and is never compared as a number.
struct RouteTiming {
    std::int32_t routeId = 0;
    // This computer to the relay, round trip.
    std::int32_t pingMs = -1;
    // The relay to the game's server, round trip.
    std::int32_t legMs = -1;
};

Q_DECLARE_METATYPE(RouteTiming)

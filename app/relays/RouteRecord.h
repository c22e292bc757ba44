#pragma once

#include <QString>

#include <cstdint>

// One relay of the service's list, as the route model keeps it. Everything
// but the two measurements comes from the service unchecked; a member the
// service left out or sent with another type reads as 0 or empty.
struct RouteRecord {
    std::int32_t id = 0;
    QString city;
    // As the service names it: a code or a country name.
    QString country;
    QString region;
    QString host;
    std::int32_t udpPort = 0;
    std::int32_t httpPort = 0;
    // This computer to the relay, round trip; -1 until measured.
    std::int32_t pingMs = -1;
    // The relay onward to the game's server, round trip; -1 until measured.
    std::int32_t legMs = -1;
};

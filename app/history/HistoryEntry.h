#pragma once

#include <QString>

#include <cstdint>

// One finished route session as the service recorded it. Figures the service
// left out are -1.
struct HistoryEntry {
    int sessionId = 0;
    QString region;
    QString country;
    // As the service wrote them (ISO 8601): the model writes them out when
    // they are read, in the locale in force then.
    QString startedAt;
    QString endedAt;
    double avgPing = -1;
    double jitter = -1;
    double loss = -1;
    // The catalogue's name; empty for an unknown game.
    QString game;
    // 0 unless both times parse and the end is later.
    std::int64_t durationSecs = 0;
    // The session ended with no figure at all: its route never carried the
    // game (the tunnel failed to start), so it is no time through a route.
    bool failed = false;
};

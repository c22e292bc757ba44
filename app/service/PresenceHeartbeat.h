#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class ApiClient;

// A route session as presence reports it.
struct PresenceRoute {
    // The session's game.
    QString game;
    // The relay's label given when the route went on.
    QString label;
    int averagePingMs = 0;
};

// What presence reads at each heartbeat, asked afresh every time. The
// composition root fills a provider once the object that answers it exists; a
// provider left empty reads as signed out, not quitting, no route on and no
// game running.
struct PresenceContext {
    ApiClient* api = nullptr;
    std::function<bool()> isSignedIn;
    // Once the program has begun to quit, only an explicit state goes out.
    std::function<bool()> isQuitting;
    // An empty optional while no route is on.
    std::function<std::optional<PresenceRoute>()> activeRoute;
    // The game the detector sees running; empty when none.
    std::function<QString()> runningGame;
};

// The presence timer's period, and the delay of the one heartbeat after start.
inline constexpr std::chrono::milliseconds PresenceTickInterval{60000};
inline constexpr std::chrono::milliseconds PresenceFirstTickDelay{3000};

// Tells the service, while a user is signed in, that the program runs, with
// its route, game and ping. state: empty for the timer's and the signals'
// heartbeats ("connected" or "idle" then follows the route), or an explicit
// word such as "offline". The reply is ignored and nothing is retried: the
// next heartbeat sends a fresh record. GUI thread only.
void presenceHeartbeat(const PresenceContext& context, const QString& state);

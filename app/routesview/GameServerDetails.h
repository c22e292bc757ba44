#pragma once

#include <QCoreApplication>
#include <QString>

struct RouteSelection;
struct RoutesFacts;

// The game-server panel's three lines: the server in use now, the last one
// seen for the selected game with how long ago, and the chosen relay's
// address. A line that is not known shows a placeholder instead.
class GameServerDetails {
    Q_DECLARE_TR_FUNCTIONS(GameServerDetails)

public:
    struct Line {
        QString text;
        bool known = false;
        friend bool operator==(const Line&, const Line&) = default;
    };

    Line inUse;
    Line lastConnection;
    // The chosen route's: while the route is on with another one in use, the
    // next connection's relay.
    Line relay;

    // now: ms since the epoch, for how long ago the last server was seen.
    static GameServerDetails from(const RoutesFacts& facts, const RouteSelection& selection, qint64 now);

    friend bool operator==(const GameServerDetails&, const GameServerDetails&) = default;

private:
    static Line inUseLine(const RoutesFacts& facts, const RouteSelection& selection);
    static Line lastConnectionLine(const RoutesFacts& facts, const RouteSelection& selection, qint64 now);
    static Line relayLine(const RouteSelection& selection);
};

#pragma once

#include <QCoreApplication>
#include <QString>

struct RouteEntry;
struct RouteSelection;
struct RoutesFacts;

// The header's route control: whether the button may turn the route on (or
// off), why not, and the status line over it.
//
// A route goes on only with its game running: without the game nothing flows.
// The button turns off only the game that holds the route; on any other game
// it connects that game, switching the route over when the route is on for
// another one.
class RouteControl {
    Q_DECLARE_TR_FUNCTIONS(RouteControl)

public:
    bool canConnect = false;
    // Off here, a game selected, and only its not running stands in the way.
    bool waitsForGame = false;
    QString statusText;
    // The line asks the user to act: a pending switch, or a game to open.
    bool statusWarns = false;

    static RouteControl from(const RoutesFacts& facts, const RouteSelection& selection);
    // The session's name for a route: its city and country, whichever it has.
    static QString connectLabel(const RouteEntry& route);

    friend bool operator==(const RouteControl&, const RouteControl&) = default;

private:
    void setStatus(const RoutesFacts& facts, const RouteSelection& selection);
};

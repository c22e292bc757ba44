#pragma once

#include <QCoreApplication>
#include <QString>

struct RouteEntry;
struct RouteSelection;
struct RoutesFacts;

// The header's route control: whether the button may turn the route on (or
// off), what stands in the way when it may not, and the status line over it,
// which then says that in the page itself.
//
// A route goes on only with a relay chosen from the service's list and its
// game running: without the game nothing flows. The button turns off only the
// game that holds the route; on any other game it connects that game,
// switching the route over when the route is on for another one.
class RouteControl {
    Q_DECLARE_TR_FUNCTIONS(RouteControl)

public:
    // What keeps the button from acting, the first that holds.
    enum class Blocker {
        None,
        // the service is opening the session
        Busy,
        // the relay list has not come yet
        RelaysLoading,
        // the service lists no relay at all
        NoRelays,
        // relays are listed, but the chosen one is not among them
        RouteGone,
        NoGame,
        // the game on screen is not running
        GameClosed,
    };

    bool canConnect = false;
    Blocker blocker = Blocker::None;
    QString statusText;
    // The line asks the user to act: a pending switch, a game to open, or
    // nothing to connect through.
    bool statusWarns = false;
    // Why the button cannot act, in a few words for its tooltip; empty when it can.
    QString hint;

    static RouteControl from(const RoutesFacts& facts, const RouteSelection& selection);
    // The session's name for a route: its city and country, whichever it has.
    static QString connectLabel(const RouteEntry& route);

    friend bool operator==(const RouteControl&, const RouteControl&) = default;

private:
    static Blocker blockerFor(const RoutesFacts& facts, const RouteSelection& selection);
    void setStatus(const RoutesFacts& facts, const RouteSelection& selection);
    void setHint();
};

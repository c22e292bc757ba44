#pragma once

#include <QString>

class Composition;

// What the route lab's tests and programs do to the composition as a user
// would: the settings they start from, the route turned on as the panel does,
// and everything stopped as at quitting.
class LabSession {
public:
    // Before the composition is made: the route goes on only when asked.
    static void turnAutoConnectOff();
    // Before the composition is made: AutoConnect is on and the game's route
    // is fixed by hand to that relay.
    static void fixRouteForGame(const QString& game, int routeId);

    // Turns the route on to the relay the choice designates, with the label
    // and address the relay list gives it; false while it designates none.
    static bool connectToChosen(Composition& app);
    // As at quitting: the session ends and sluicer stops.
    static void stopRoute(Composition& app);
};

#pragma once

#include <QCoreApplication>
#include <QString>

struct RoutesFacts;

// The header's automatic connection for the game on screen: its switch, and
// the line under it saying whether the game connects when it opens. The
// global switch (the title bar's) overrides every game's. Switched on with
// no relay listed, it could only wait in silence: the line says so.
class GameAutoSwitch {
    Q_DECLARE_TR_FUNCTIONS(GameAutoSwitch)

public:
    // The game's own switch; false while no game is selected.
    bool on = false;
    // The game connects when it opens: its switch and the global one are on.
    bool lit = false;
    QString note;

    static GameAutoSwitch from(const RoutesFacts& facts);

    friend bool operator==(const GameAutoSwitch&, const GameAutoSwitch&) = default;
};

#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

// The picture of the route session, the games, the game server and the relay
// list that a problem report carries, read from the controllers at the moment
// the report is sent. The controllers are reached through the readers below,
// which controllerDiagnosticSources fills in the program; a reader left empty
// reads as the defaults (nothing connected, nothing measured, nothing loaded).
struct DiagnosticSources {
    // The route session and the selected game.
    struct Connection {
        bool connected = false;
        QString routeLabel;
        int pingMs = -1;
        int avgPingMs = -1;
        int jitterMs = -1;
        int lossPct = -1;
        int elapsedSec = 0;
        QString sessionGame; // the game the running session was started for
        QString gameName;    // the game selected in the window
        QString error;
    };
    // The running game's main server and its latencies (-2: still pending).
    struct GameServer {
        QString mainServer;
        bool viaRoute = false;
        int directMs = -1;
        int gameMs = -1;
    };
    struct RunningGame {
        QString name;
        QString process;
    };
    struct AutoSwitch {
        bool enabled = false;
        QString directNote;
    };

    std::function<Connection()> connection;
    std::function<GameServer()> gameServer;
    std::function<RunningGame()> runningGame;
    std::function<AutoSwitch()> autoSwitch;
    std::function<int()> loadedRoutes;
};

// The snapshot's 18 keys, and "erroDaConexao" as the 19th while the session
// reports an error. Values are copied as the controllers hold them, markers
// (-1, -2) and empty texts included.
QJsonObject buildDiagnosticSnapshot(const DiagnosticSources& sources);

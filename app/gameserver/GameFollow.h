#pragma once

#include <QObject>
#include <QString>

class ConnectionController;
class GameDetector;
class GameLink;
class GameModel;
class GameTarget;
class RouteChoice;

// Decides which game is selected and which server that game talks to, and
// tells everything that follows them. The selection itself is the route
// session's `gameName`, where the window and the automatic route make it;
// the server is the target's `liveServer`. From here the running game is
// selected, the route choice and the target follow a new selection, the
// target learns the game's live server and session, GameLink is handed back
// the remembered server, the quick access notes the game used, and the
// automatic route reads the game's latencies.
//
// The composition connects each decision to the signals that call for it,
// because where a decision runs among the other handlers of a signal is part
// of the composition's fixed order. GUI thread only.
class GameFollow : public QObject {
    Q_OBJECT

public:
    GameFollow(ConnectionController* connection, GameDetector* detector, GameLink* link, GameTarget* target,
               RouteChoice* choice, GameModel* games, QObject* parent = nullptr);
    ~GameFollow() override;

    // The running game's direct latency, -1 while unknown.
    int directPing() const;
    // The game's latency through the running session's route, as routeGamePing chooses it.
    int routeGamePing() const;
    // Whether the target is the server seen in the game's live traffic.
    bool isTargetLive() const;

public Q_SLOTS:
    // The running game is selected, but never in place of a route that is on.
    void selectRunningGame();
    // A new selection, followed in this order: its route choice, the
    // target's game, its live server and session, then noted as used.
    void followSelectedGame();
    // The target's live server: GameLink's main server, when it belongs to
    // the selected game; else none.
    void refreshLiveServer();
    // The target's session: the route on for the selected game, else none.
    void updateSessionTarget();
    // GameLink's remembered game and server: the selected game, and the
    // target's address while that is the last one remembered.
    void rememberTarget();

private:
    void noteGameUsed();

    ConnectionController* m_connection = nullptr;
    GameDetector* m_detector = nullptr;
    GameLink* m_link = nullptr;
    GameTarget* m_target = nullptr;
    RouteChoice* m_choice = nullptr;
    GameModel* m_games = nullptr;
    // The game last noted as used; empty after a deselection.
    QString m_lastNotedGame;
};

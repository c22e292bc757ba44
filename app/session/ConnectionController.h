#pragma once

#include "common/TranslatableText.h"
#include "service/PresenceHeartbeat.h"
#include "session/SessionStatistics.h"
#include "tickets/TunnelRequest.h"
#include "tickets/TunnelTicket.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <optional>

class ApiClient;
class AppConfig;
class CaptureController;
class GameDetector;
class GameModel;
class PingEngine;
class RouteModel;
class TicketManager;
class TunnelPlanner;
struct ApiResponse;

// The one object that turns a route on and off: registers the route session
// with the service, samples the relay's ping for the session's figures, has
// the tunnel planned and started, keeps the relay tickets renewed, and ends
// the session (with its reason and end record) when asked, when the game
// closes or when the service denies the tickets.
//
// A start in flight belongs to one generation: ending or cancelling moves the
// generation on, so a reply that arrives later starts nothing. GUI thread only.
class ConnectionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(int serverId READ serverId NOTIFY serverChanged)
    Q_PROPERTY(QString routeLabel READ routeLabel NOTIFY serverChanged)
    Q_PROPERTY(int pingMs READ pingMs NOTIFY statsChanged)
    Q_PROPERTY(int avgPingMs READ avgPingMs NOTIFY statsChanged)
    Q_PROPERTY(int jitterMs READ jitterMs NOTIFY statsChanged)
    Q_PROPERTY(int lossPct READ lossPct NOTIFY statsChanged)
    Q_PROPERTY(int elapsedSec READ elapsedSec NOTIFY elapsedChanged)
    Q_PROPERTY(QVariantList history READ history NOTIFY statsChanged)
    Q_PROPERTY(QVariantList sessionHistory READ sessionHistory NOTIFY statsChanged)
    Q_PROPERTY(int sessionAvgMs READ sessionAvgMs NOTIFY statsChanged)
    Q_PROPERTY(int worstPingMs READ worstPingMs NOTIFY statsChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString gameName READ gameName NOTIFY gameChanged)
    Q_PROPERTY(QString sessionGame READ sessionGame NOTIFY connectedChanged)
    // The route is on for the selected game: the one place every page and
    // rule asks whether the route it shows is on.
    Q_PROPERTY(bool routeOnSelectedGame READ isRouteOnSelectedGame NOTIFY routeOnSelectedGameChanged)
    Q_PROPERTY(bool gameRunning READ isGameRunning NOTIFY gameRunningChanged)
    Q_PROPERTY(QString serverHost READ serverHost NOTIFY serverChanged)
    Q_PROPERTY(int serverUdpPort READ serverUdpPort NOTIFY serverChanged)
    Q_PROPERTY(QStringList pathLabels READ pathLabels NOTIFY pathsChanged)
    // Why the route does not carry the game: the last session's tunnel
    // failed to start or was lost, or the service refused its relay tickets
    // (the session ended), or the session on now has no tunnel (it could not
    // be planned, or the game's ports are not known). Empty otherwise, and
    // from the next start on.
    Q_PROPERTY(QString routeFailure READ routeFailure NOTIFY routeFailureChanged)
    // The route session is on but its tunnel does not carry the game yet
    // (planned, or sluicer waiting for the administrator prompt and READY):
    // the route is starting, not connected.
    Q_PROPERTY(bool tunnelStarting READ isTunnelStarting NOTIFY tunnelStartingChanged)
    // The tunnel carries the game: the session is on and its tunnel reported
    // READY and still runs. The one thing every place that says the route is
    // in use, or shows its match's figures, asks.
    Q_PROPERTY(bool carrying READ isCarrying NOTIFY carryingChanged)

public:
    // What every session works with, fixed for the controller's life and
    // owned by whoever built it. The REST client, the ticket manager, the
    // planner and the ping engine are required. Without capture a session
    // plans no tunnel; without config it reconnects the game and takes one
    // path; without routes it knows no relay pings; without games its start
    // names no catalogue id.
    struct Peers {
        ApiClient* api = nullptr;
        CaptureController* capture = nullptr;
        TicketManager* tickets = nullptr;
        TunnelPlanner* planner = nullptr;
        PingEngine* ping = nullptr;
        AppConfig* config = nullptr;
        RouteModel* routes = nullptr;
        GameModel* games = nullptr;
    };

    explicit ConnectionController(const Peers& peers, QObject* parent = nullptr);
    ~ConnectionController() override;

    // The detector is built after the session in the program's fixed order,
    // so it comes once it exists; without one every game counts as running
    // and a game without a profile has no folders.
    void setDetector(GameDetector* detector) { m_detector = detector; }
    // Once it answers true (the program is quitting) nothing new starts.
    void setQuittingCheck(std::function<bool()> isQuitting) { m_isQuitting = std::move(isQuitting); }

    bool isConnected() const { return m_connected; }
    bool isBusy() const { return m_busy; }
    // Neither a route on nor one starting.
    bool isIdle() const { return !m_connected && !m_busy; }
    int serverId() const { return m_serverId; }
    QString routeLabel() const { return m_routeLabel; }
    int pingMs() const { return m_stats.pingMs(); }
    int avgPingMs() const { return m_stats.avgPingMs(); }
    int jitterMs() const { return m_stats.jitterMs(); }
    int lossPct() const { return m_stats.lossPct(); }
    int elapsedSec() const { return m_elapsedSec; }
    QVariantList history() const { return m_stats.history(); }
    QVariantList sessionHistory() const { return m_stats.sessionHistory(); }
    int sessionAvgMs() const { return m_stats.sessionAvgMs(); }
    int worstPingMs() const { return m_stats.worstPingMs(); }
    QString error() const { return m_error.text(); }
    QString gameName() const { return m_gameName; }
    QString sessionGame() const { return m_connected ? m_lastSessionGame : QString(); }
    bool isRouteOnSelectedGame() const { return m_connected && m_lastSessionGame == m_gameName; }
    bool isGameRunning() const { return m_gameRunning; }
    QString serverHost() const { return m_serverHost; }
    int serverUdpPort() const { return m_serverUdpPort; }
    QStringList pathLabels() const { return m_pathLabels; }
    QString routeFailure() const { return m_routeFailure.text(); }
    bool isTunnelStarting() const { return m_connected && m_tunnel == Tunnel::Pending; }
    bool isCarrying() const { return m_connected && m_tunnel == Tunnel::Up; }

    Q_INVOKABLE void selectGame(const QString& name);
    Q_INVOKABLE void connectTo(int serverId, const QString& label, const QString& host, int port);
    Q_INVOKABLE void disconnect();

    void switchRoute(int serverId, const QString& label, const QString& host, int port);
    void disconnectWithReason(const QString& reason);
    // The account leaves this computer (signed out here, or opened on
    // another computer): the route ends, on or still starting, and sluicer
    // stops. Called while the account's token still works, the end record
    // reaches the account's history.
    void endForSignOut();
    // An update is about to install: a session that is on ends, and sluicer
    // stops in every case.
    void endForInstall();
    QString lastSessionGame() const { return m_lastSessionGame; }
    // The session as presence reports it; nothing while no route is on.
    std::optional<PresenceRoute> presenceRoute() const;
    void watchGameRunning();
    // The language changed: error and routeFailure are announced again, to
    // be read in it.
    void retranslate();

Q_SIGNALS:
    void connectedChanged();
    void busyChanged();
    void serverChanged();
    void statsChanged();
    void elapsedChanged();
    void errorChanged();
    void gameChanged();
    void gameRunningChanged();
    // With connectedChanged and gameChanged.
    void routeOnSelectedGameChanged();
    void sessionStarted();
    void sessionEnded();
    void pathsChanged();
    void routeFailureChanged();
    // With connectedChanged too.
    void tunnelStartingChanged();
    void carryingChanged();
    // The service accepted a session's end record.
    void sessionRecorded();

private:
    // What a start reply carries, with the defaults the session falls back to.
    struct StartReply;
    // What a start remembers until its reply.
    struct PendingStart {
        std::uint64_t generation = 0;
        int serverId = -1;
        QString label;
        QString host;
        int port = 0;
        QString game;
        bool routeChange = false;
    };

    void start(int serverId, const QString& label, const QString& host, int port, bool routeChange);
    void onStartReply(const PendingStart& pending, const ApiResponse& response);
    void onStartFailed(const ApiResponse& response);
    void beginSession(const PendingStart& pending, const StartReply& reply);
    void planTunnel();
    // Ends the running session with that reason; the caller checks connected.
    // A session whose tunnel never carried the game (it never came up,
    // whatever ended the session), or that ends because its tunnel failed,
    // reports no figures, so the service and the history count it as a
    // route that did not come on, not as time through a route.
    enum class Carried { AsFarAsItCame, Nothing };
    void endSession(const QString& reason, Carried carried = Carried::AsFarAsItCame);
    // The tunnel failed to start or was lost: the route carries nothing, so
    // the session ends with the tunnel's reason.
    void endForTunnelFailure(const TranslatableText& reason);
    void tearDown();
    void stopCapture();
    // A start still waiting for its reply starts nothing when it comes.
    void cancelPendingStart();
    void postEndRecord(int connectionId, int avgPingMs, int jitterMs, int lossPct);
    bool isQuitting() const { return m_isQuitting && m_isQuitting(); }
    bool isDetectorStarted() const;
    void setBusy(bool busy);
    void setError(const TranslatableText& text);
    void setPathLabels(const QStringList& labels);
    void setRouteFailure(const TranslatableText& reason);
    // Where the session's tunnel stands: none (or none any more), planned or
    // starting, or up and carrying the game.
    enum class Tunnel { None, Pending, Up };
    void setTunnel(Tunnel tunnel);

    void onPingSample(int rttMs);
    void onPlanned(const TunnelRequest& request);
    void onPlannerFailed(const TranslatableText& text);
    void onCaptureFailed();
    void onCaptureActiveChanged();
    void onTicketsDenied(int status, const QString& code);
    void onTicketsRenewed(int channel, const QList<TunnelTicket>& tickets);
    void onElapsedTick();

    ApiClient* m_api = nullptr;
    CaptureController* m_capture = nullptr;
    AppConfig* m_config = nullptr;
    RouteModel* m_routes = nullptr;
    GameModel* m_games = nullptr;
    GameDetector* m_detector = nullptr;
    std::function<bool()> m_isQuitting;
    PingEngine* m_ping = nullptr;
    TicketManager* m_tickets = nullptr;
    TunnelPlanner* m_planner = nullptr;
    QTimer m_elapsedTimer;
    SessionStatistics m_stats;

    bool m_connected = false;
    bool m_busy = false;
    int m_serverId = -1;
    QString m_routeLabel;
    int m_elapsedSec = 0;
    // Kept untranslated: each read is in the language in force.
    TranslatableText m_error;
    QString m_gameName;
    QString m_lastSessionGame;
    bool m_gameRunning = true;
    QString m_serverHost;
    int m_serverUdpPort = 0;
    int m_serverHttpPort = 0;
    QStringList m_pathLabels;
    TranslatableText m_routeFailure;
    // Where the session's tunnel stands: none, planned or starting (not up
    // yet), or up: it reported READY and runs.
    Tunnel m_tunnel = Tunnel::None;
    // The session's tunnel came up at some moment: its pings are figures of
    // time through the route.
    bool m_tunnelCameUp = false;
    int m_connectionId = -1;
    QString m_endReason;
    int m_gameMissCount = 0;
    // Moves on at every disconnect; a start reply of an older one is stale.
    std::uint64_t m_startGeneration = 0;
};

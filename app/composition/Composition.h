#pragma once

#include "account/AuthController.h"
#include "account/SessionStore.h"
#include "boost/BoostController.h"
#include "common/SystemAppClock.h"
#include "diagnostics/BugReporter.h"
#include "diagnostics/ControllerDiagnostics.h"
#include "diagnostics/CrashReports.h"
#include "diagnostics/DiagnosticSnapshot.h"
#include "diagnostics/NetworkInfo.h"
#include "games/GameDetector.h"
#include "games/GameFilter.h"
#include "games/GameModel.h"
#include "games/GameSuggestions.h"
#include "gameserver/AutoConnect.h"
#include "gameserver/GameFollow.h"
#include "gameserver/GameLink.h"
#include "gameserver/GameRegions.h"
#include "gameserver/GameTarget.h"
#include "history/HistoryModel.h"
#include "latency/PingEngine.h"
#include "relays/RouteChoice.h"
#include "relays/RouteModel.h"
#include "relays/RouteScanner.h"
#include "routesview/RoutesView.h"
#include "service/ApiClient.h"
#include "service/DebugReporter.h"
#include "service/PresenceHeartbeat.h"
#include "session/ConnectionController.h"
#include "session/TunnelPlanner.h"
#include "settings/AppConfig.h"
#include "settings/AppLanguage.h"
#include "settings/Theme.h"
#include "sluicer/CaptureController.h"
#include "tickets/TicketManager.h"
#include "updates/IdleResume.h"
#include "updates/UpdateController.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

class AppShell;
class QQmlEngine;

// The back end of one run: every controller constructed once, in a fixed
// order, handed its peers, registered for QML and wired together; what
// follows from what is decided by the controllers themselves. Members are
// declared in construction order, so they are destroyed in the reverse order
// (the timers first, then the controllers from the last to the first).
//
// Lives on the GUI thread for the whole event loop and outlives the QML engine.
class Composition : public QObject {
    Q_OBJECT

public:
    // qtArguments: the application's own argument list (start options);
    // boost: what the system boost reaches (the machine's by default);
    // capture: where sluicer is found and how it starts (the installed
    // program's by default); regions: where the relays measure toward while
    // the game's own server is unknown (the built-in table by default).
    Composition(AppShell& shell, const QStringList& qtArguments, BoostEnvironment boost = {},
                CaptureSettings capture = {}, QList<GameRegion> regions = gameRegions());
    ~Composition() override;

    // Before the window loads: the language follows the engine from now on.
    void attachEngine(QQmlEngine& engine);
    // Once the window has loaded.
    void runStartupActions();
    // An update was installed: the program is to start again after it quits.
    bool restartRequested() const { return m_restartRequested; }

    AppShell& shell() { return m_shell; }
    AppConfig& config() { return m_config; }
    ApiClient& api() { return m_api; }
    AuthController& auth() { return m_auth; }
    RouteModel& routes() { return m_routes; }
    RouteScanner& scanner() { return m_scanner; }
    GameModel& games() { return m_games; }
    HistoryModel& history() { return m_history; }
    NetworkInfo& net() { return m_net; }
    RouteChoice& choice() { return m_choice; }
    GameDetector& detector() { return m_detector; }
    BoostController& boost() { return m_boost; }
    AppLanguage& language() { return m_language; }
    UpdateController& updater() { return m_updater; }
    CrashReports& crashes() { return m_crashes; }
    CaptureController& capture() { return m_capture; }
    ConnectionController& conn() { return m_conn; }
    GameTarget& target() { return m_target; }
    AutoConnect& autoConnect() { return m_autoConnect; }
    GameLink& gameLink() { return m_gameLink; }
    GameFollow& follow() { return m_follow; }
    RoutesView& routesView() { return m_routesView; }
    BugReporter& problemReporter() { return m_problemReporter; }

    // Set as the first step of quitting and never cleared; work that must not
    // start while the program leaves (presence, reloads) reads it.
    static bool isQuitting();

private:
    void registerQmlSingletons();
    void connectPresence();
    void connectSignIn();
    void connectDetector();
    void connectAutoConnect();
    void connectRelayScan();
    void connectBoost();
    void connectUpdater();
    void connectHistory();
    void connectRouteSession();
    void connectQuit();
    void connectProblemReporter();
    void onAboutToQuit();
    void sendPresence(const QString& state);

    AppShell& m_shell;
    // The one clock of the run, read by every controller that times anything.
    SystemAppClock m_clock;
    bool m_restartRequested = false;
    AppConfig m_config;
    Theme m_theme;
    ApiClient m_api{&m_config};
    DebugReporter m_reporter{&m_api, m_clock};
    SessionStore m_store;
    AuthController m_auth{&m_api, &m_store, m_clock};
    RouteModel m_routes{&m_api};
    RouteScanner m_scanner{&m_routes};
    GameModel m_games{&m_api, m_clock};
    GameFilter m_library{&m_games};
    GameSuggestions m_suggestions{&m_api};
    HistoryModel m_history{&m_api, &m_games};
    NetworkInfo m_net;
    CaptureController m_capture;
    // The route session's own tools, built just before it; the target and
    // GameLink ask the relays through the same tickets. Sessions name their
    // game by the catalogue's id, which the history reads back.
    PingEngine m_ping;
    TicketManager m_tickets{&m_api};
    TunnelPlanner m_planner{&m_api, &m_tickets};
    ConnectionController m_conn{{.api = &m_api,
                                 .capture = &m_capture,
                                 .tickets = &m_tickets,
                                 .planner = &m_planner,
                                 .ping = &m_ping,
                                 .config = &m_config,
                                 .routes = &m_routes,
                                 .games = &m_games}};
    GameTarget m_target;
    RouteChoice m_choice{&m_routes, &m_config};
    // The detector names games as the catalogue does, so the running game is
    // the same row everywhere.
    GameDetector m_detector{&m_games};
    AutoConnect m_autoConnect{&m_detector, &m_conn, &m_routes, &m_choice, m_clock};
    GameLink m_gameLink{{.capture = &m_capture,
                         .connection = &m_conn,
                         .routes = &m_routes,
                         .detector = &m_detector,
                         .tickets = &m_tickets},
                        m_clock};
    GameFollow m_follow{&m_conn, &m_detector, &m_gameLink, &m_target, &m_choice, &m_games};
    RoutesView m_routesView{{&m_conn, &m_routes, &m_choice, &m_scanner, &m_target, &m_gameLink, &m_autoConnect,
                             &m_capture, &m_games, &m_detector},
        m_clock};
    UpdateController m_updater{&m_config};
    CrashReports m_crashes{&m_api};
    IdleResume m_installResume{[this] { m_updater.resumePendingInstall(); }};
    BoostController m_boost;
    AppLanguage m_language;
    BugReporter m_problemReporter{&m_api};
    // What each problem report's snapshot reads.
    DiagnosticSources m_diagnostics{
        controllerDiagnosticSources(m_conn, m_gameLink, m_detector, m_autoConnect, m_routes)};
    PresenceContext m_presence;
    QTimer m_presenceTimer;
    QTimer m_rescanTimer;
};

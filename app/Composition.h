#pragma once

#include "ApiClient.h"
#include "AppConfig.h"
#include "AppLanguage.h"
#include "AuthController.h"
#include "BoostController.h"
#include "BugReporter.h"
#include "CrashReports.h"
#include "DebugReporter.h"
#include "DiagnosticSnapshot.h"
#include "GameDetector.h"
#include "GameFilter.h"
#include "GameModel.h"
#include "HistoryModel.h"
#include "IdleResume.h"
#include "NetworkInfo.h"
#include "PresenceHeartbeat.h"
#include "RouteChoice.h"
#include "RouteModel.h"
#include "RouteScanner.h"
#include "SessionStore.h"
#include "Theme.h"
#include "UpdateController.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class AppShell;
class QQmlEngine;

// The back end of one run: every controller constructed once, in a fixed
// order, handed its peers, registered for QML and wired together. Members are
// declared in construction order, so they are destroyed in the reverse order
// (the timers first, then the controllers from the last to the first).
//
// Lives on the GUI thread for the whole event loop and outlives the QML engine.
class Composition : public QObject {
    Q_OBJECT

public:
    // qtArguments: the application's own argument list (start options);
    // boost: what the system boost reaches (the machine's by default).
    Composition(AppShell& shell, const QStringList& qtArguments, BoostEnvironment boost = {});
    ~Composition() override;

    // Before the window loads: the language follows the engine from now on.
    void attachEngine(QQmlEngine& engine);
    // Once the window has loaded.
    void runStartupActions();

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
    BugReporter& problemReporter() { return m_problemReporter; }

    // What the route session offers the update path; filled by the route
    // controllers. Until then no route can be on, so installing is allowed
    // and nothing has to end before the installer starts.
    struct RouteSessionHooks {
        // A route is on or its start is under way.
        std::function<bool()> isActive;
        // Ends a running session with the reason given, then stops capture.
        std::function<void(const QString& reason)> endForInstall;
    };
    void setRouteSessionHooks(RouteSessionHooks hooks) { m_routeHooks = std::move(hooks); }
    // Each change of the session's connected or busy state.
    void routeSessionStateChanged(bool connected, bool busy) { m_installResume.sessionStateChanged(connected, busy); }

    // Set as the first step of quitting and never cleared; work that must not
    // start while the program leaves (presence, reloads) reads it.
    static bool isQuitting();

private:
    void registerQmlSingletons();
    void connectPresence();
    void connectSignIn();
    void connectDetector();
    void connectRelayScan();
    void connectBoost();
    void connectUpdater();
    void connectHistory();
    void connectProblemReporter();
    void onAboutToQuit();
    void reloadHistoryIfSignedIn();
    void sendPresence(const QString& state);

    AppShell& m_shell;
    AppConfig m_config;
    Theme m_theme;
    ApiClient m_api{&m_config};
    DebugReporter m_reporter{&m_api};
    SessionStore m_store;
    AuthController m_auth{&m_api, &m_store};
    RouteModel m_routes{&m_api};
    RouteScanner m_scanner{&m_routes};
    GameModel m_games{&m_api};
    GameFilter m_library{&m_games};
    HistoryModel m_history{&m_api};
    NetworkInfo m_net;
    // Built after the route session controller once it exists; until then no
    // game is selected and the global choice applies.
    RouteChoice m_choice{&m_routes, &m_config};
    GameDetector m_detector;
    UpdateController m_updater{&m_config};
    CrashReports m_crashes{&m_api};
    RouteSessionHooks m_routeHooks;
    IdleResume m_installResume{[this] { m_updater.resumePendingInstall(); }};
    BoostController m_boost;
    AppLanguage m_language;
    BugReporter m_problemReporter{&m_api};
    // What each problem report's snapshot reads; controllers constructed
    // later add their readers here.
    DiagnosticSources m_diagnostics;
    PresenceContext m_presence;
    QTimer m_presenceTimer;
    QTimer m_rescanTimer;
    // Whether a route is on; the periodic rescan waits until none is.
    std::function<bool()> m_isRouteOn = [] { return false; };
};

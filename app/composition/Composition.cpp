#include "composition/Composition.h"

#include "composition/CoreSingletons.h"
#include "routesview/PingComparer.h"
#include "shell/AppShell.h"
#include "shell/CoverPicture.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <atomic>

namespace {

std::atomic<bool> g_quitting{false};

constexpr int quitWaitMs = 2000;
constexpr int detectionIntervalMs = 3000;
constexpr int gameLinkIntervalMs = 1000;
constexpr int rescanIntervalMs = 60000;

// Each instance under its class's name; every singleton once, or this does not build.
template <typename... Classes>
void publishCoreSingletons(Classes&... instances)
{
    static_assert(CoreSingletons::coveredOnceBy<Classes...>(), "each Quorvel.Core singleton is published once");
    (qmlRegisterSingletonInstance(coreModule, 1, 0, CoreSingletons::nameOf<Classes>(), &instances), ...);
}

} // namespace

Composition::Composition(AppShell& shell, const QStringList& qtArguments, BoostEnvironment boost,
                         CaptureSettings capture, QList<GameRegion> regions)
    : m_shell(shell)
    , m_capture(std::move(capture), m_clock)
    , m_target(&m_routes, &m_tickets, m_clock, std::move(regions))
    , m_boost(std::move(boost))
{
    m_config.startHidden = AppConfig::startsHidden(qtArguments);
    // Nothing starts once the program has begun to leave.
    m_conn.setQuittingCheck(&Composition::isQuitting);
    m_capture.setQuittingCheck(&Composition::isQuitting);
    // The route choice follows the selected game, before anything else that does.
    connect(&m_conn, &ConnectionController::gameChanged, &m_follow, &GameFollow::followSelectedGame);
    connectAutoConnect();
    connectDetector();
    connectUpdater();
    registerQmlSingletons();
    connectPresence();
    connectRelayScan();
    connectSignIn();
    connectRouteSession();
    connectBoost();
    connectProblemReporter();
    connectQuit();
}

Composition::~Composition() = default;

bool Composition::isQuitting()
{
    return g_quitting.load();
}

void Composition::registerQmlSingletons()
{
    // The engine neither owns nor deletes these; they outlive it.
    publishCoreSingletons(m_config, m_theme, m_api, m_auth, m_routes, m_scanner, m_games, m_library, m_suggestions,
                          m_history, m_net, m_capture, m_conn, m_target, m_choice, m_detector, m_autoConnect,
                          m_gameLink, m_routesView, m_shell, m_boost, m_language, m_updater, m_crashes,
                          m_problemReporter);
    qmlRegisterType<CoverPicture>(coreModule, 1, 0, "CoverPicture");
    // A value over the singletons' figures, one per placed comparison: no back end.
    qmlRegisterType<PingComparer>(coreModule, 1, 0, "PingComparer");
}

void Composition::connectPresence()
{
    m_presence.api = &m_api;
    m_presence.isQuitting = &Composition::isQuitting;
    m_presence.isSignedIn = [this] { return m_auth.authenticated(); };
    m_presence.runningGame = [this] { return m_detector.runningGame(); };
    m_presence.activeRoute = [this] { return m_conn.presenceRoute(); };

    const auto tick = [this] { sendPresence(QString()); };
    m_presenceTimer.setInterval(PresenceTickInterval);
    connect(&m_presenceTimer, &QTimer::timeout, qApp, tick);
    connect(&m_auth, &AuthController::authenticatedChanged, qApp, tick);
    connect(&m_conn, &ConnectionController::connectedChanged, qApp, tick);
    m_presenceTimer.start();
    // Bound to this object, so a run that ends within the delay drops it.
    QTimer::singleShot(PresenceFirstTickDelay, this, tick);
}

void Composition::connectRelayScan()
{
    // A new relay list is measured at once, route on or not.
    connect(&m_routes, &RouteModel::refreshed, &m_scanner, &RouteScanner::rescan);
    m_rescanTimer.setInterval(rescanIntervalMs);
    connect(&m_rescanTimer, &QTimer::timeout, &m_scanner, [this] { m_scanner.periodicRescan(m_conn.isConnected()); });
    m_rescanTimer.start();
}

void Composition::connectAutoConnect()
{
    m_autoConnect.setDirectPing([this] { return m_follow.directPing(); });
    // Every new measurement of the game may change the decision.
    connect(&m_gameLink, &GameLink::pingChanged, &m_autoConnect, &AutoConnect::evaluate);
    m_autoConnect.setRouteGamePing([this] { return m_follow.routeGamePing(); });
    m_autoConnect.setTargetLive([this] { return m_follow.isTargetLive(); });
}

void Composition::connectDetector()
{
    m_conn.setDetector(&m_detector);
    connect(&m_detector, &GameDetector::scanned, &m_conn, &ConnectionController::watchGameRunning);
}

void Composition::connectUpdater()
{
    m_updater.setUpdateAllowed([this] { return m_conn.isIdle(); });
    const auto sessionStateChanged = [this] { m_installResume.sessionStateChanged(m_conn.isConnected(), m_conn.isBusy()); };
    connect(&m_conn, &ConnectionController::connectedChanged, &m_updater, sessionStateChanged);
    connect(&m_conn, &ConnectionController::busyChanged, &m_updater, sessionStateChanged);
    // The ordinary quit, the shut-down after the event loop still runs; the
    // entry starts the program again once this one has let go of its single
    // instance, so the new version opens in its place.
    m_updater.setQuitAction([this] {
        m_restartRequested = true;
        m_shell.quit();
    });
    // Direct: the session has ended before the installer starts.
    connect(&m_updater, &UpdateController::aboutToInstall, &m_conn, &ConnectionController::endForInstall,
            Qt::DirectConnection);
}

void Composition::connectSignIn()
{
    // Each sign-in, a restored session included, reloads what depends on the account.
    connect(&m_auth, &AuthController::authenticatedChanged, qApp, m_auth.whileSignedIn([this] {
        m_routes.reload();
        m_games.reload();
        m_history.reload();
        m_net.refresh();
    }));
    // A finished route session is listed at once, and again once the service
    // has its end record, which the first reload may have overtaken.
    connect(&m_conn, &ConnectionController::sessionEnded, &m_history, &HistoryModel::reload);
    connect(&m_conn, &ConnectionController::sessionRecorded, &m_history, &HistoryModel::reload);
    connectHistory();
    // The account opened elsewhere: this computer's route ends, route on or
    // not, and the machine is put back.
    connect(&m_auth, &AuthController::sessionReplaced, &m_conn, &ConnectionController::endForSignOut);
    // Signing out here ends the route first, as quitting does, while the
    // token still carries its end record to the account's history.
    connect(&m_auth, &AuthController::signingOut, &m_conn, &ConnectionController::endForSignOut);
    connect(&m_auth, &AuthController::sessionReplaced, &m_boost, &BoostController::restoreBoost);
}

void Composition::connectHistory()
{
    // A new catalogue renames the sessions' games; only an account has sessions.
    connect(&m_games, &GameModel::refreshed, &m_history, m_auth.whileSignedIn([this] { m_history.reload(); }));
}

void Composition::connectProblemReporter()
{
    m_problemReporter.setSnapshotProvider([this] { return buildDiagnosticSnapshot(m_diagnostics); });
    // The next account must never see the previous one's reports.
    connect(&m_auth, &AuthController::authenticatedChanged, &m_problemReporter,
            m_auth.whileSignedOut([this] { m_problemReporter.forgetAccount(); }));
}

void Composition::connectRouteSession()
{
    connect(&m_target, &GameTarget::targetChanged, &m_follow, &GameFollow::rememberTarget);
    // The live server is recomputed whenever what it is read from changes.
    connect(&m_capture, &CaptureController::gameServerChanged, &m_follow, &GameFollow::refreshLiveServer);
    connect(&m_gameLink, &GameLink::connectionsChanged, &m_follow, &GameFollow::refreshLiveServer);
    connect(&m_conn, &ConnectionController::connectedChanged, &m_follow, &GameFollow::refreshLiveServer);
    // The running game is selected, but never in place of a route that is on.
    connect(&m_detector, &GameDetector::runningGameChanged, &m_follow, &GameFollow::selectRunningGame);
    connect(&m_conn, &ConnectionController::connectedChanged, &m_follow, &GameFollow::updateSessionTarget);
    connect(&m_conn, &ConnectionController::serverChanged, &m_follow, &GameFollow::updateSessionTarget);
}

void Composition::connectBoost()
{
    connect(&m_detector, &GameDetector::runningGameChanged, &m_boost,
            [this] { m_boost.setRunningGame(m_detector.runningGame(), m_detector.runningProcess()); });
    // Before the rest of the quit sequence: the machine is put back first.
    connect(qApp, &QCoreApplication::aboutToQuit, &m_boost, &BoostController::restoreBoost);
}

void Composition::connectQuit()
{
    // After the boost is restored: sluicer ends before the session's end record goes.
    connect(qApp, &QCoreApplication::aboutToQuit, &m_capture, &CaptureController::stop);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Composition::onAboutToQuit);
}

void Composition::sendPresence(const QString& state)
{
    presenceHeartbeat(m_presence, state);
}

void Composition::attachEngine(QQmlEngine& engine)
{
    m_language.apply(&engine);
    m_boost.retranslate();
    m_target.retranslate();
    m_routesView.retranslate();
    connect(&m_language, &AppLanguage::changed, &m_boost, &BoostController::retranslate);
    connect(&m_language, &AppLanguage::changed, &m_target, &GameTarget::retranslate);
    // Failures and moments kept untranslated are announced again; before the
    // routes view, which builds its texts from them.
    connect(&m_language, &AppLanguage::changed, &m_capture, &CaptureController::retranslate);
    connect(&m_language, &AppLanguage::changed, &m_conn, &ConnectionController::retranslate);
    connect(&m_language, &AppLanguage::changed, &m_history, &HistoryModel::retranslate);
    connect(&m_language, &AppLanguage::changed, &m_updater, &UpdateController::retranslate);
    connect(&m_language, &AppLanguage::changed, &m_routesView, &RoutesView::retranslate);
}

void Composition::runStartupActions()
{
    m_games.reload();
    m_auth.restore();
    m_updater.start();
    m_detector.start(detectionIntervalMs);
    m_gameLink.start(gameLinkIntervalMs);
}

void Composition::onAboutToQuit()
{
    g_quitting.store(true);
    m_conn.disconnectWithReason(QStringLiteral("app_fechou"));
    sendPresence(QStringLiteral("offline"));
    logDebugEvent(QStringLiteral("app.quit"), {});
    m_reporter.flush();
    m_api.waitForIdle(quitWaitMs);
}

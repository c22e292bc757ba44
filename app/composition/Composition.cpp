#include "composition/Composition.h"

#include "shell/AppShell.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <atomic>

namespace {

std::atomic<bool> g_quitting{false};

constexpr char coreModule[] = "Quorvel.Core";
constexpr int quitWaitMs = 2000;
constexpr int detectionIntervalMs = 3000;
constexpr int gameLinkIntervalMs = 1000;
constexpr int rescanIntervalMs = 60000;

} // namespace

Composition::Composition(AppShell& shell, const QStringList& qtArguments, BoostEnvironment boost,
                         CaptureSettings capture, QList<GameRegion> regions)
    : m_shell(shell)
    , m_capture(std::move(capture), nullptr)
    , m_target(&m_routes, std::move(regions))
    , m_boost(std::move(boost))
{
    m_config.startHidden = qtArguments.contains(QStringLiteral("--minimized"), Qt::CaseSensitive);
    m_conn.setDependencies(&m_config, &m_routes);
    // Sessions name their game by the catalogue's id.
    m_conn.setGames(&m_games);
    m_history.setGameModel(&m_games);
    // Nothing starts once the program has begun to leave.
    m_conn.setQuittingCheck(&Composition::isQuitting);
    m_capture.setQuittingCheck(&Composition::isQuitting);
    // The relays' legs toward the game server go with the session's tickets.
    m_target.setTickets(m_conn.tickets());
    // The route choice follows the selected game, before anything else that does.
    m_choice.setGame(m_conn.gameName());
    connect(&m_conn, &ConnectionController::gameChanged, &m_choice, [this] { m_choice.setGame(m_conn.gameName()); });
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
    qmlRegisterSingletonInstance(coreModule, 1, 0, "AppConfig", &m_config);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Theme", &m_theme);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Api", &m_api);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Auth", &m_auth);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Routes", &m_routes);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Scanner", &m_scanner);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Games", &m_games);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Library", &m_library);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Suggestions", &m_suggestions);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "History", &m_history);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Net", &m_net);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Tunnel", &m_capture);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Conn", &m_conn);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Target", &m_target);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Choice", &m_choice);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Detector", &m_detector);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Auto", &m_autoConnect);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "GameNet", &m_gameLink);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "RoutesView", &m_routesView);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Shell", &m_shell);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Boost", &m_boost);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Lang", &m_language);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Updater", &m_updater);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Crashes", &m_crashes);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Reporter", &m_problemReporter);
}

void Composition::connectPresence()
{
    m_presence.api = &m_api;
    m_presence.isQuitting = &Composition::isQuitting;
    m_presence.isSignedIn = [this] { return m_auth.authenticated(); };
    m_presence.runningGame = [this] { return m_detector.runningGame(); };
    m_presence.activeRoute = [this] { return activeRoute(); };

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
    connect(&m_rescanTimer, &QTimer::timeout, &m_scanner, [this] {
        if (!m_conn.isConnected())
            m_scanner.rescan();
    });
    m_rescanTimer.start();
}

void Composition::connectAutoConnect()
{
    m_autoConnect.setDirectPing([this] { return m_gameLink.directMs(); });
    // Every new measurement of the game may change the decision.
    connect(&m_gameLink, &GameLink::pingChanged, &m_autoConnect, &AutoConnect::evaluate);
    m_autoConnect.setRouteGamePing([this] {
        const GameLinkReading link{m_gameLink.viaRoute(), m_gameLink.mainRemembered(), m_gameLink.game(),
                                   m_gameLink.gameSource(), m_gameLink.gameMs()};
        return routeGamePing(link, m_conn.sessionGame());
    });
    m_autoConnect.setTargetLive([this] { return m_target.source() == QLatin1String("live"); });
}

void Composition::connectDetector()
{
    // The detector names games as the catalogue does, so the running game is
    // the same row everywhere.
    m_detector.setCatalogLookups([this](int appId) { return m_games.nameForAppId(appId); },
                                 [this](const QString& name) { return m_games.appIdsFor(name); },
                                 [this](const QString& name) { return m_games.catalogueNameFor(name); });
    m_conn.setDetector(&m_detector);
    m_gameLink.setDetector(&m_detector);
    connect(&m_detector, &GameDetector::scanned, &m_conn, &ConnectionController::watchGameRunning);
}

void Composition::connectUpdater()
{
    m_updater.setUpdateAllowed([this] { return !isRouteOnOrStarting(); });
    const auto sessionStateChanged = [this] { m_installResume.sessionStateChanged(m_conn.isConnected(), m_conn.isBusy()); };
    connect(&m_conn, &ConnectionController::connectedChanged, &m_updater, sessionStateChanged);
    connect(&m_conn, &ConnectionController::busyChanged, &m_updater, sessionStateChanged);
    // The ordinary quit: the shut-down after the event loop still runs.
    m_updater.setQuitAction([this] { m_shell.quit(); });
    // Direct: the session has ended before the installer starts.
    connect(
        &m_updater, &UpdateController::aboutToInstall, this,
        [this] {
            if (m_conn.isConnected())
                m_conn.disconnectWithReason(QStringLiteral("atualizacao"));
            m_capture.stop();
        },
        Qt::DirectConnection);
}

void Composition::connectSignIn()
{
    // Each sign-in, a restored session included, reloads what depends on the account.
    connect(&m_auth, &AuthController::authenticatedChanged, qApp, [this] {
        if (!m_auth.authenticated())
            return;
        m_routes.reload();
        m_games.reload();
        m_history.reload();
        m_net.refresh();
    });
    // A finished route session is listed at once, and again once the service
    // has its end record, which the first reload may have overtaken.
    connect(&m_conn, &ConnectionController::sessionEnded, &m_history, &HistoryModel::reload);
    connect(&m_conn, &ConnectionController::sessionRecorded, &m_history, &HistoryModel::reload);
    connectHistory();
    // The account opened elsewhere: this computer's route ends, route on or not.
    connect(&m_auth, &AuthController::sessionReplaced, qApp, [this] {
        m_conn.disconnectWithReason(QStringLiteral("licenca_ou_sessao"));
        m_capture.stop();
        m_boost.restoreBoost();
    });
}

void Composition::connectHistory()
{
    // A new catalogue renames the sessions' games; only an account has sessions.
    connect(&m_games, &GameModel::refreshed, &m_history, [this] { reloadHistoryIfSignedIn(); });
}

void Composition::connectProblemReporter()
{
    m_diagnostics.runningGame = [this] {
        return DiagnosticSources::RunningGame{m_detector.runningGame(), m_detector.runningProcess()};
    };
    m_diagnostics.loadedRoutes = [this] { return m_routes.rowCount(); };
    m_diagnostics.connection = [this] {
        return DiagnosticSources::Connection{m_conn.isConnected(), m_conn.routeLabel(), m_conn.pingMs(),
                                             m_conn.avgPingMs(),  m_conn.jitterMs(),   m_conn.lossPct(),
                                             m_conn.elapsedSec(), m_conn.sessionGame(), m_conn.gameName(),
                                             m_conn.error()};
    };
    m_diagnostics.gameServer = [this] {
        return DiagnosticSources::GameServer{m_gameLink.mainServer(), m_gameLink.viaRoute(), m_gameLink.directMs(),
                                             m_gameLink.gameMs()};
    };
    m_diagnostics.autoSwitch = [this] {
        return DiagnosticSources::AutoSwitch{m_autoConnect.isEnabled(), m_autoConnect.directNote()};
    };
    m_problemReporter.setSnapshotProvider([this] { return buildDiagnosticSnapshot(m_diagnostics); });
    // The next account must never see the previous one's reports.
    connect(&m_auth, &AuthController::authenticatedChanged, &m_problemReporter, [this] {
        if (!m_auth.authenticated())
            m_problemReporter.forgetAccount();
    });
}

void Composition::reloadHistoryIfSignedIn()
{
    if (m_auth.authenticated())
        m_history.reload();
}

void Composition::connectRouteSession()
{
    connectGameTarget();
    connect(&m_conn, &ConnectionController::gameChanged, &m_games, [this] { noteGameUsed(); });
    // The running game is selected, but never in place of a route that is on.
    connect(&m_detector, &GameDetector::runningGameChanged, &m_conn, [this] { selectRunningGame(); });
    const auto sessionTarget = [this] { updateSessionTarget(); };
    connect(&m_conn, &ConnectionController::connectedChanged, &m_target, sessionTarget);
    connect(&m_conn, &ConnectionController::serverChanged, &m_target, sessionTarget);
}

void Composition::connectGameTarget()
{
    // A new game is followed only once its route choice is loaded; its live
    // server and session are then recomputed for it, before it is noted used.
    connect(&m_conn, &ConnectionController::gameChanged, &m_target, [this] { m_target.setGame(m_conn.gameName()); });
    connect(&m_target, &GameTarget::targetChanged, &m_gameLink, [this] { rememberTarget(); });
    const auto liveServer = [this] { refreshLiveServer(); };
    connect(&m_capture, &CaptureController::gameServerChanged, &m_target, liveServer);
    connect(&m_gameLink, &GameLink::connectionsChanged, &m_target, liveServer);
    connect(&m_conn, &ConnectionController::gameChanged, &m_target, liveServer);
    connect(&m_conn, &ConnectionController::connectedChanged, &m_target, liveServer);
    connect(&m_conn, &ConnectionController::gameChanged, &m_target, [this] { updateSessionTarget(); });
}

void Composition::rememberTarget()
{
    // GameLink falls back on the remembered server only while no live one is
    // seen, so a live target is never handed back to it.
    m_gameLink.setRememberedGame(m_conn.gameName());
    m_gameLink.setRememberedServer(m_target.source() == QLatin1String("last") ? m_target.address() : QString());
}

void Composition::refreshLiveServer()
{
    // The server GameLink sees belongs to the selected game only when it was
    // watching that game, saw it live, and no session of another game is on.
    QString server;
    if (m_gameLink.game() == m_conn.gameName() && !m_gameLink.mainRemembered())
        server = m_gameLink.mainServer();
    if (m_conn.isConnected() && m_conn.sessionGame() != m_conn.gameName())
        server.clear();
    m_target.setLiveServer(server);
}

void Composition::updateSessionTarget()
{
    const bool inSession = m_conn.isConnected() && m_conn.sessionGame() == m_conn.gameName();
    m_target.setSession(inSession, inSession ? m_conn.serverId() : -1);
}

void Composition::noteGameUsed()
{
    // Noted as used on each new selection; a deselection forgets the last
    // noted game, so choosing it again notes it again.
    const QString game = m_conn.gameName();
    if (!game.isEmpty() && game != m_lastNotedGame)
        m_games.noteUsed(game);
    m_lastNotedGame = game;
}

void Composition::selectRunningGame()
{
    const QString running = m_detector.runningGame();
    if (!running.isEmpty() && !m_conn.isConnected())
        m_conn.selectGame(running);
}

bool Composition::isRouteOnOrStarting() const
{
    return m_conn.isConnected() || m_conn.isBusy();
}

std::optional<PresenceRoute> Composition::activeRoute() const
{
    if (!m_conn.isConnected())
        return std::nullopt;
    return PresenceRoute{m_conn.sessionGame(), m_conn.routeLabel(), m_conn.avgPingMs()};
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

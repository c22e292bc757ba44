/*
 * Connects the running game to a relay without being asked, and moves or ends a session whose
 * route proves slower than the direct path. Signals from the detector, routes, route choice and
 * connection, and timers booked here, lead to evaluate(), which lets one decide() run at a time. A
 * pass checks a live session first, then waits for timings, compares them with the direct ping and
 * ends in stayDirect() or connectRoute(). Between passes the members remember the start of a wait,
 * the game connected automatically and the game to leave alone until it changes.
 */
#include "gameserver/AutoConnect.h"

#include "games/GameDetector.h"
#include "games/GameProfiles.h"
#include "relays/RouteChoice.h"
#include "relays/RouteModel.h"
#include "relays/RouteRules.h"
#include "service/DebugReporter.h"
#include "session/ConnectionController.h"
#include "settings/AppConfig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScopedValueRollback>
#include <QSettings>
#include <QStringList>
#include <QTimer>

namespace {

const QString EnabledKey = QStringLiteral("autoConnect/enabled");
const QString OffGamesKey = QStringLiteral("autoConnect/offGames");

// Opened afresh for every read and write, so other writers are seen.
QSettings settingsStore()
{
    // QSettings cannot be copied; returning the temporary directly builds it in the caller's
    // place.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, AppConfig::productName(),
                     AppConfig::productName());
}

// Whatever a hand-edited file holds, only names count, in the form they are
// compared in; anything but a text or a list of texts reads as no name.
QSet<QString> readOffGames(const QSettings& settings)
{
    QSet<QString> games;
    for (const QString& name : settings.value(OffGamesKey).toStringList()) {
        const QString key = AutoConnect::gameKey(name);
        if (!key.isEmpty())
            games.insert(key);
    }
    return games;
}

// "City, Country", or whichever of the two the relay has.
QString routeLabel(const QVariantMap& route)
{
    const QString city = route.value(QStringLiteral("city")).toString();
    const QString country = route.value(QStringLiteral("country")).toString();
    return city.isEmpty() ? country : city + QStringLiteral(", ") + country;
}

// The result is -1 when the route has no timing; callers take a negative total as unknown.
std::int32_t totalOf(const QList<RouteTiming>& timings, int routeId)
{
    for (const RouteTiming& timing : timings) {
        if (timing.routeId == routeId)
            return routeTotalMs(timing);
    }
    return -1;
}

QJsonArray timingsJson(const QList<RouteTiming>& timings)
{
    QJsonArray rows;
    for (const RouteTiming& timing : timings) {
        rows.append(QJsonObject{
            {QStringLiteral("id"), timing.routeId},
            {QStringLiteral("pingMs"), timing.pingMs},
            {QStringLiteral("legMs"), timing.legMs},
            {QStringLiteral("totalMs"), routeTotalMs(timing)},
        });
    }
    return rows;
}

} // namespace

AutoConnect::AutoConnect(GameDetector* detector, ConnectionController* connection, RouteModel* routes,
                         RouteChoice* choice, const AppClock& clock, AutoConnectSeams seams, QObject* parent)
    : QObject(parent)
    , m_detector(detector)
    , m_connection(connection)
    , m_routes(routes)
    , m_choice(choice)
    , m_clock(clock)
    , m_seams(std::move(seams))
{
    const QSettings settings = settingsStore();
    // Automatic connection is on until the user has stored a choice. The settings are read before
    // the signals are connected, so the first evaluation already sees them.
    m_enabled = settings.value(EnabledKey, true).toBool();
    m_offGames = readOffGames(settings);

    connect(m_detector, &GameDetector::runningGameChanged, this, &AutoConnect::onRunningGameChanged);
    connect(m_choice, &RouteChoice::changed, this, &AutoConnect::evaluate);
    connect(m_routes, &RouteModel::refreshed, this, &AutoConnect::evaluate);
    connect(m_routes, &RouteModel::timingsChanged, this, &AutoConnect::evaluate);
    connect(m_connection, &ConnectionController::connectedChanged, this, &AutoConnect::onConnectedChanged);
    connect(m_connection, &ConnectionController::busyChanged, this, &AutoConnect::onBusyChanged);
}

AutoConnect::~AutoConnect() = default;

bool AutoConnect::gameEnabled(const QString& name) const
{
    // Only switched-off games are stored, so a game never seen before counts as enabled.
    return !m_offGames.contains(gameKey(name));
}

void AutoConnect::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    settingsStore().setValue(EnabledKey, enabled);
    emit enabledChanged();
    // Switching on also forgives the suppressed game, so a running one can be connected again at
    // once. Switching off ends a session only if it was started here, which a filled m_autoGame
    // shows; one the user started stays up.
    if (enabled)
        m_suppressedGame.clear();
    else if (m_connection->isConnected() && !m_autoGame.isEmpty())
        m_connection->disconnectWithReason(QStringLiteral("auto_desligado"));
    evaluate();
}

void AutoConnect::setGameEnabled(const QString& name, bool enabled)
{
    const QString key = gameKey(name);
    // gameEnabled() passes the key through gameKey() again, so that function has to leave a
    // finished key unchanged.
    if (key.isEmpty() || enabled == gameEnabled(key))
        return;
    if (enabled) {
        m_offGames.remove(key);
        // Enabling a game by hand overrides the suppression left by its last disconnect; otherwise
        // nothing would happen until the game changed.
        if (m_suppressedGame == key)
            m_suppressedGame.clear();
    } else {
        m_offGames.insert(key);
    }
    storeOffGames();
    ++m_revision;
    emit gamesChanged();
    // The session must belong to this game and also have been started automatically. Switching off
    // some other game, or one the user connected by hand, leaves the session alone.
    if (!enabled && m_connection->isConnected() && gameKey(m_connection->sessionGame()) == key
        && gameKey(m_autoGame) == key)
        m_connection->disconnectWithReason(QStringLiteral("auto_jogo_desligado"));
    evaluate();
}

void AutoConnect::storeOffGames() const
{
    QStringList games(m_offGames.cbegin(), m_offGames.cend());
    // A QSet has no stable order; sorting keeps the stored list the same for the same games.
    games.sort();
    settingsStore().setValue(OffGamesKey, games);
}

void AutoConnect::evaluate()
{
    // Should a call made by decide() emit one of the connected signals, the nested pass is
    // dropped, not queued. Otherwise a half-finished decision could start a second connection.
    if (m_deciding)
        return;
    const QScopedValueRollback deciding(m_deciding, true);
    decide();
}

void AutoConnect::decide()
{
    const QString game = m_detector->runningGame();
    // This comes before the test of m_enabled, so a live session's route is watched even with
    // automatic connection off, and also when the user started the session.
    if (m_connection->isConnected())
        checkRouteFix();
    if (!m_enabled || game.isEmpty() || !gameEnabled(game) || gameKey(game) == m_suppressedGame
        || m_connection->isConnected() || m_connection->isBusy())
        return;
    // The timings and the route choice are to be read for the running game, so it is selected
    // first. If the selection did not take, the pass ends rather than connect for another game.
    if (m_connection->gameName() != game) {
        m_connection->selectGame(game);
        if (m_connection->gameName() != game)
            return;
    }

    const qint64 current = now();
    // 0 means that no wait is running. Two later passes are booked along with its start, so the
    // time limits are looked at even if no signal arrives meanwhile.
    if (m_waitStart == 0) {
        m_waitStart = current;
        runAfter(PingWaitCheck, [this] { evaluate(); });
        runAfter(LongestWaitCheck, [this] { evaluate(); });
    }
    const qint64 waited = current - m_waitStart;
    const QList<RouteTiming> timings = m_routes->timings();
    const bool automatic = m_choice->automatic();
    // On an early return m_waitStart stays set, so `waited` keeps growing from pass to pass.
    if (!routeChoiceReady(timings, automatic, waited, PingWait.count(), LongestWait.count()))
        return;
    const QVariantMap route = m_routes->byId(m_choice->currentRouteId());
    if (route.isEmpty())
        return;
    const int routeId = route.value(QStringLiteral("id")).toInt();
    const int routeTotal = totalOf(timings, routeId);
    // A route the user picked is connected without weighing it against the direct path; so is an
    // automatic one when no direct ping can be asked for.
    const bool comparesDirect = automatic && m_directPing;
    const int direct = comparesDirect ? m_directPing() : -1;
    if (comparesDirect) {
        // A first decision waits for the direct ping, but no longer than LongestWait. In direct
        // mode there is no need to hold back, because stayDirect() handles an unknown value
        // itself.
        if (direct < 0 && !m_directMode && waited < LongestWait.count())
            return;
        if (stayDirect(game, direct, routeId, routeTotal))
            return;
    }
    connectRoute(game, automatic, waited, direct, route);
}

bool AutoConnect::stayDirect(const QString& game, int direct, int routeId, int routeTotal)
{
    const bool bothKnown = direct >= 0 && routeTotal >= 0;
    const int margin = m_directMode ? DirectMarginMs : FirstMarginMs;
    // Once the game is direct, a missing value on either side keeps it so: with direct = 40 and
    // routeTotal = -1 nothing changes until both are known. Each mode has its own margin.
    if (!preferDirect(routeTotal, direct, margin) && !(m_directMode && !bothKnown))
        return false;
    // Logged on entering direct mode only, not on each recheck.
    if (!m_directMode) {
        logDebugEvent(QStringLiteral("route.direct"), QJsonObject{
                                                          {QStringLiteral("game"), game},
                                                          {QStringLiteral("directMs"), direct},
                                                          {QStringLiteral("bestRoute"), routeId},
                                                          {QStringLiteral("bestTotalMs"), routeTotal},
                                                      });
    }
    m_directMode = true;
    if (bothKnown)
        setDirectNote(tr("Sem rota: direto %1 ms, melhor rota %2 ms").arg(direct).arg(routeTotal));
    // One recheck at a time: signals can bring many passes through here, and each would otherwise
    // add another timer.
    if (!m_recheckPending) {
        m_recheckPending = true;
        runAfter(DirectRecheck, [this] {
            // Cleared before evaluating, so that the pass can book the next recheck if the game
            // stays direct.
            m_recheckPending = false;
            evaluate();
        });
    }
    return true;
}

void AutoConnect::connectRoute(const QString& game, bool automatic, qint64 waited, int direct,
                               const QVariantMap& route)
{
    const int routeId = route.value(QStringLiteral("id")).toInt();
    m_directMode = false;
    setDirectNote({});
    logDebugEvent(QStringLiteral("route.choose"), QJsonObject{
                                                      {QStringLiteral("game"), game},
                                                      {QStringLiteral("automatic"), automatic},
                                                      {QStringLiteral("waitedMs"), waited},
                                                      {QStringLiteral("chosen"), routeId},
                                                      {QStringLiteral("directMs"), direct},
                                                      {QStringLiteral("routes"), timingsJson(m_routes->timings())},
                                                  });
    // A later attempt has to begin a wait of its own instead of inheriting the time already spent.
    m_waitStart = 0;
    // Set before connecting, so that handlers running during connectTo() already see the session
    // as automatic. onBusyChanged() clears it again if the attempt fails.
    m_autoGame = game;
    m_connection->connectTo(routeId, routeLabel(route), route.value(QStringLiteral("host")).toString(),
                            route.value(QStringLiteral("udpPort")).toInt());
}

void AutoConnect::checkRouteFix()
{
    const QString sessionGame = m_connection->sessionGame();
    const QString sessionKey = gameKey(sessionGame);
    const GameProfile* profile = gameProfileFor(sessionGame);
    // The selected game must be the session's, since the timings are read for the selection. A
    // game already dealt with is left out until the session ends, which limits this to one
    // intervention per session. The two ping functions are called only if all of this holds, so
    // they may be unset.
    const bool watches = profile != nullptr && profile->isApp && sessionKey != m_lastFixedGame
        && gameKey(m_connection->gameName()) == sessionKey && m_choice->automatic() && m_routeGamePing
        && m_directPing;
    const int route = watches ? m_routeGamePing() : -1;
    const int direct = watches ? m_directPing() : -1;
    // One pass in which the route is not slower starts the count afresh, so only slowness that
    // lasts through SlowFor leads to a change.
    if (!isRouteSlowerThanDirect(route, direct)) {
        m_slowSince = 0;
        return;
    }
    const qint64 current = now();
    if (m_slowSince == 0) {
        m_slowSince = current;
        // Books a pass for later, as no signal need arrive while the ping stays bad.
        runAfter(SlowCheck, [this] { evaluate(); });
        return;
    }
    if (current - m_slowSince < SlowFor.count())
        return;

    m_slowSince = 0;
    // Noted before acting, so that the passes following the switch do not start another one.
    m_lastFixedGame = sessionKey;
    const int from = m_connection->serverId();
    const bool live = m_targetLive && m_targetLive();
    // Without a live target no other route is suggested, and -1 leads to the disconnect below.
    const int to = live ? suggestedRouteId(m_routes->timings(), from, route, direct) : -1;
    logDebugEvent(QStringLiteral("route.fix"), QJsonObject{
                                                   {QStringLiteral("game"), sessionGame},
                                                   {QStringLiteral("from"), from},
                                                   {QStringLiteral("to"), to},
                                                   {QStringLiteral("withRouteMs"), route},
                                                   {QStringLiteral("directMs"), direct},
                                               });
    if (to < 0) {
        // The note is set first and outlives the disconnect, because onConnectedChanged() clears
        // it only on a new connection. That handler also suppresses the game if it is still
        // running, which keeps decide() from connecting it again.
        setDirectNote(tr("A rota estava deixando %1 mais lento (%2 ms contra %3 ms direto): desligada.")
                          .arg(sessionGame)
                          .arg(route)
                          .arg(direct));
        m_connection->disconnectWithReason(QStringLiteral("rota_pior"));
        return;
    }
    const QVariantMap target = m_routes->byId(to);
    // From here on the session counts as automatic, even if the user started it.
    m_autoGame = sessionGame;
    m_connection->switchRoute(to, routeLabel(target), target.value(QStringLiteral("host")).toString(),
                              target.value(QStringLiteral("udpPort")).toInt());
}

void AutoConnect::onRunningGameChanged()
{
    m_waitStart = 0;
    m_directMode = false;
    setDirectNote({});
    // Suppression lasts only while the same game keeps running; after it is closed and started
    // again, it is connected as usual.
    if (gameKey(m_detector->runningGame()) != m_suppressedGame)
        m_suppressedGame.clear();
    evaluate();
}

void AutoConnect::onConnectedChanged()
{
    if (m_connection->isConnected()) {
        m_directMode = false;
        setDirectNote({});
        return;
    }
    // Down but busy means that a connection is still being worked on, so the session's memory is
    // kept.
    if (m_connection->isBusy())
        return;
    m_lastFixedGame.clear();
    m_slowSince = 0;
    const QString running = gameKey(m_detector->runningGame());
    // The session ended while its game was still running. Without this mark the next pass would
    // connect again straight after the user had disconnected.
    if (!running.isEmpty() && running == gameKey(m_connection->lastSessionGame()))
        m_suppressedGame = running;
    m_autoGame.clear();
}

void AutoConnect::onBusyChanged()
{
    // Neither busy nor connected is how a failed attempt ends; a later session started by hand
    // must not pass for an automatic one.
    if (!m_connection->isBusy() && !m_connection->isConnected())
        m_autoGame.clear();
}

void AutoConnect::setDirectNote(const QString& text)
{
    // Passes repeat often with the same text, and listeners hear only of real changes.
    if (text == m_directNote)
        return;
    m_directNote = text;
    emit directNoteChanged();
}

qint64 AutoConnect::now() const
{
    return m_clock.wallMs();
}

void AutoConnect::runAfter(std::chrono::milliseconds delay, std::function<void()> expired)
{
    // A supplied timer function takes the place of QTimer. Both receive this object as context,
    // with which QTimer drops the call if the object is destroyed first.
    if (m_seams.singleShot)
        m_seams.singleShot(delay, this, std::move(expired));
    else
        QTimer::singleShot(delay, this, std::move(expired));
}

/*
 * Runs one route session from the user's request to its end record. start asks the service for a
 * session, onStartReply checks that the reply is still wanted, and beginSession stores the
 * session, starts the pings and has the planner prepare a tunnel, which onPlanned hands to the
 * capture. Endings of a running session meet in endSession, which reads the measurements before
 * tearDown clears them and then posts the record. m_startGeneration ties a reply to its start,
 * while m_tunnel follows the tunnel separately from m_connected, since a session can run without
 * one.
 */
#include "session/ConnectionController.h"

#include "games/GameDetector.h"
#include "games/GameModel.h"
#include "games/GameProfiles.h"
#include "latency/PingEngine.h"
#include "relays/RouteModel.h"
#include "service/ApiClient.h"
#include "service/DebugReporter.h"
#include "service/GuardedCallback.h"
#include "session/SessionTunnelRequest.h"
#include "session/TunnelDenialText.h"
#include "session/TunnelPlanner.h"
#include "settings/AppConfig.h"
#include "sluicer/CaptureController.h"
#include "sluicer/CaptureTexts.h"
#include "tickets/TicketManager.h"

#include <QJsonObject>

namespace {

constexpr int ElapsedTickMs = 1000;
constexpr int PingIntervalMs = 1000;
// A session whose game is missing from this many scans in a row has ended.
constexpr int GameMissesToEnd = 2;
// Channel numbers under which the ticket manager is given its relays: the first covers the exit
// and the entries, the second the exit's TCP ticket alone. onTicketsRenewed tells the two apart by
// the same numbers.
constexpr int SluicerChannel = 0;
constexpr int StreamChannel = 1;
constexpr int MaxPort = 65535;

const QString StartPath = QStringLiteral("/api/connections/start");

QString endPath(int connectionId)
{
    return QStringLiteral("/api/connections/%1/end").arg(connectionId);
}

bool isPort(int port) { return port >= 1 && port <= MaxPort; }

// A text of this class's, kept to be translated when it is read.
TranslatableText ownText(const char* source, QStringList arguments = {})
{
    return { "ConnectionController", source, std::move(arguments) };
}

} // namespace

// The service's reply to a start, read defensively: any member that is
// missing, of another type or out of range falls back to the start's own.
struct ConnectionController::StartReply {
    // 0 stands for a reply without an id; postEndRecord then posts nothing for the session.
    int connectionId = 0;
    QString host;
    int udpPort = 0;
    int httpPort = 0;

    static StartReply read(const QJsonDocument& doc, const QString& host, int port)
    {
        const QJsonObject root = doc.object();
        const QJsonObject connection = root.value(QStringLiteral("connection")).toObject();
        const QJsonObject server = root.value(QStringLiteral("server")).toObject();
        StartReply reply;
        reply.connectionId = connection.value(QStringLiteral("id")).toInt(0);
        const QString replyHost = server.value(QStringLiteral("host")).toString().trimmed();
        reply.host = replyHost.isEmpty() ? host : replyHost;
        // For a start on port 5000, a reply with udpPort 70000 keeps 5000. An httpPort of 70000
        // becomes 0, because the start has no HTTP port to fall back on.
        const int udpPort = server.value(QStringLiteral("udpPort")).toInt(port);
        reply.udpPort = isPort(udpPort) ? udpPort : port;
        const int httpPort = server.value(QStringLiteral("httpPort")).toInt(0);
        reply.httpPort = isPort(httpPort) ? httpPort : 0;
        return reply;
    }
};

// The capture, config, route model and game model may be null and are checked before use. The API
// client, ping engine, ticket manager and planner are used without a check, so they must be given.
ConnectionController::ConnectionController(const Peers& peers, QObject* parent)
    : QObject(parent)
    , m_api(peers.api)
    , m_capture(peers.capture)
    , m_config(peers.config)
    , m_routes(peers.routes)
    , m_games(peers.games)
    , m_ping(peers.ping)
    , m_tickets(peers.tickets)
    , m_planner(peers.planner)
{
    m_elapsedTimer.setInterval(ElapsedTickMs);

    connect(m_tickets, &TicketManager::renewed, this, &ConnectionController::onTicketsRenewed);
    connect(m_tickets, &TicketManager::denied, this, &ConnectionController::onTicketsDenied);
    connect(m_planner, &TunnelPlanner::failed, this, &ConnectionController::onPlannerFailed);
    connect(&m_elapsedTimer, &QTimer::timeout, this, &ConnectionController::onElapsedTick);
    connect(m_ping, &PingEngine::sample, this, &ConnectionController::onPingSample);
    connect(m_planner, &TunnelPlanner::planned, this, &ConnectionController::onPlanned);
    // Whether the route is on the selected game depends on both the session and the selection, so
    // a change of either one announces it.
    connect(this, &ConnectionController::connectedChanged, this, &ConnectionController::routeOnSelectedGameChanged);
    connect(this, &ConnectionController::gameChanged, this, &ConnectionController::routeOnSelectedGameChanged);
    connect(this, &ConnectionController::connectedChanged, this, &ConnectionController::tunnelStartingChanged);
    if (m_capture != nullptr) {
        connect(m_capture, &CaptureController::failed, this, &ConnectionController::onCaptureFailed);
        connect(m_capture, &CaptureController::activeChanged, this, &ConnectionController::onCaptureActiveChanged);
    }
}

ConnectionController::~ConnectionController() = default;

// Ignored while a start is pending, so the selection stays the one that start was made for. With a
// session on, the selection may move to another game without ending the session.
void ConnectionController::selectGame(const QString& name)
{
    if (m_busy || name == m_gameName)
        return;
    m_gameName = name;
    emit gameChanged();
    watchGameRunning();
}

// A session on another game does not block this: it keeps running until the service accepts the
// new start, and onStartReply then replaces it.
void ConnectionController::connectTo(int serverId, const QString& label, const QString& host, int port)
{
    if (isRouteOnSelectedGame())
        return;
    start(serverId, label, host, port, false);
}

void ConnectionController::switchRoute(int serverId, const QString& label, const QString& host, int port)
{
    if (!isRouteOnSelectedGame() || serverId == m_serverId)
        return;
    start(serverId, label, host, port, true);
}

void ConnectionController::disconnect()
{
    // Comes before the check, so that disconnecting with no session yet still cancels a start that
    // is waiting for its reply.
    cancelPendingStart();
    if (!m_connected)
        return;
    endSession(m_endReason.isEmpty() ? QStringLiteral("usuario") : m_endReason);
}

void ConnectionController::disconnectWithReason(const QString& reason)
{
    // Passed to disconnect through the member and cleared afterwards, so a later plain disconnect
    // reports "usuario" again. An empty reason reads as "usuario" too.
    m_endReason = reason;
    disconnect();
    m_endReason.clear();
}

void ConnectionController::endForSignOut()
{
    disconnectWithReason(QStringLiteral("licenca_ou_sessao"));
    // disconnect stops the capture only by ending a session, so this covers the case where none is
    // on.
    stopCapture();
    // The next account is not told about this one's failed route.
    setRouteFailure({});
}

void ConnectionController::endForInstall()
{
    if (m_connected)
        disconnectWithReason(QStringLiteral("atualizacao"));
    stopCapture();
}

std::optional<PresenceRoute> ConnectionController::presenceRoute() const
{
    if (!m_connected)
        return std::nullopt;
    return PresenceRoute{sessionGame(), m_routeLabel, avgPingMs()};
}

bool ConnectionController::isDetectorStarted() const
{
    return m_detector != nullptr && m_detector->started();
}

void ConnectionController::start(int serverId, const QString& label, const QString& host, int port,
                                 bool routeChange)
{
    if (m_busy || isQuitting())
        return;
    if (m_gameName.isEmpty()) {
        setError(ownText(
            QT_TRANSLATE_NOOP("ConnectionController", "Abra o jogo ou escolha um na tela Jogos antes de conectar.")));
        return;
    }
    // Set before the scan, because selectGame and a second start both return while busy; nothing
    // the scan sets off can change the game or start twice.
    setBusy(true);
    if (isDetectorStarted()) {
        // A fresh scan, so that a game opened just now is found and one closed since the last scan
        // is not taken as running. Without a started detector the check is skipped and the start
        // goes ahead.
        m_detector->scan();
        if (!m_detector->isRunning(m_gameName)) {
            setBusy(false);
            setError(ownText(QT_TRANSLATE_NOOP("ConnectionController",
                                 "Abra %1 primeiro: a rota liga quando o jogo estiver aberto. Se ele já está aberto "
                                 "e não foi reconhecido, use Reportar → Jogo não aparece."),
                             { m_gameName }));
            return;
        }
    }
    setError({});
    setRouteFailure({});
    logDebugEvent(QStringLiteral("connect.start"), QJsonObject{
                                                       {QStringLiteral("serverId"), serverId},
                                                       {QStringLiteral("label"), label},
                                                       {QStringLiteral("game"), m_gameName},
                                                   });
    QJsonObject body{{QStringLiteral("serverId"), serverId}};
    // An id of 0 means the game is not known by number; the request then goes out without gameId.
    const int gameId = m_games != nullptr ? m_games->idFor(m_gameName) : 0;
    if (gameId > 0)
        body.insert(QStringLiteral("gameId"), gameId);
    // A copy of everything the reply will need, as members may change before it arrives. The
    // generation tells later whether this start was cancelled.
    const PendingStart pending{m_startGeneration, serverId, label, host, port, m_gameName, routeChange};
    m_api->post(StartPath, body, guardedCallback(this, [this, pending](const ApiResponse& response) {
                    onStartReply(pending, response);
                }));
}

void ConnectionController::onStartReply(const PendingStart& pending, const ApiResponse& response)
{
    // Turns a reply that arrives during quitting into a cancelled one. With both generations at 3,
    // the cancel raises the member to 4, so the next check fails to match and closes the new
    // session at the service.
    if (isQuitting() && pending.generation == m_startGeneration)
        cancelPendingStart();
    if (pending.generation != m_startGeneration) {
        // Cancelled while in flight: the service opened a session nobody
        // uses, so close it there and start nothing here.
        if (response.ok)
            postEndRecord(StartReply::read(response.doc, pending.host, pending.port).connectionId, -1, -1, -1);
        return;
    }
    // Checked before the old session is touched, so a refused switch leaves the current route
    // running.
    if (!response.ok) {
        onStartFailed(response);
        return;
    }
    // The old session ends only now, and before beginSession overwrites the ids and statistics its
    // end record is made from. It may also have ended by itself through a tunnel failure, which
    // leaves the generation alone, so the start still counts.
    if (m_connected)
        endSession(pending.routeChange ? QStringLiteral("troca_de_rota") : QStringLiteral("troca_de_jogo"));
    beginSession(pending, StartReply::read(response.doc, pending.host, pending.port));
}

// Picks the most specific text there is: the denial's own for a 403 with a code, then the
// response's error, then a general one.
void ConnectionController::onStartFailed(const ApiResponse& response)
{
    setBusy(false);
    const QString code = response.doc.object().value(QStringLiteral("code")).toString();
    if (response.status == 403 && !code.isEmpty())
        setError(tunnelDenialText(code));
    else if (!response.error.isEmpty())
        setError(TranslatableText::verbatim(response.error));
    else
        setError(ownText(QT_TRANSLATE_NOOP("ConnectionController", "Nao foi possivel iniciar a sessao.")));
}

void ConnectionController::beginSession(const PendingStart& pending, const StartReply& reply)
{
    m_connectionId = reply.connectionId;
    m_serverHost = reply.host;
    m_serverUdpPort = reply.udpPort;
    m_serverHttpPort = reply.httpPort;
    m_serverId = pending.serverId;
    m_routeLabel = pending.label;
    // The game the start was made for, not the current selection. tearDown does not clear it.
    m_lastSessionGame = pending.game;
    m_connected = true;
    // Set with the session, so nothing ever reads it on before its tunnel is asked for.
    m_tunnel = m_capture != nullptr ? Tunnel::Pending : Tunnel::None;
    m_tunnelCameUp = false;
    m_gameMissCount = 0;
    setBusy(false);
    m_stats.clear();
    m_elapsedSec = 0;

    // The session's fields are complete before the first of these signals, so a slot that reads
    // several of them sees one session and not a mix of two.
    emit connectedChanged();
    emit serverChanged();
    emit statsChanged();
    emit elapsedChanged();
    emit sessionStarted();
    m_elapsedTimer.start();
    m_ping->start(m_serverHost, m_serverUdpPort, PingIntervalMs);

    // Without a capture the session consists of the service's record and the pings alone.
    if (m_capture != nullptr)
        planTunnel();
}

void ConnectionController::planTunnel()
{
    const QString game = sessionGame();
    const GameProfile* profile = gameProfileFor(game);
    // Program folders are looked up only for a game without a profile.
    const QStringList folders =
        profile == nullptr && m_detector != nullptr ? m_detector->processDirsFor(game) : QStringList();
    // Without a config the game is reconnected, while multipath below is off.
    const bool reconnectGame = m_config == nullptr || m_config->reconnectGame();
    const TunnelPath exit{m_serverId, m_serverHost, m_serverUdpPort, m_serverHttpPort, m_routeLabel, {}};
    const TunnelRequest request = sessionTunnelRequest(profile, folders, reconnectGame, exit);
    if (!hasCaptureRanges(request)) {
        // The session goes on with the relay's pings alone; the window says
        // why nothing is tunnelled.
        setTunnel(Tunnel::None);
        setRouteFailure(CaptureTexts::noPortRanges());
        return;
    }
    const bool multipath = m_config != nullptr && m_config->multipath();
    const QHash<int, int> pings = m_routes != nullptr ? m_routes->pingById() : QHash<int, int>();
    // The answer comes through the planner's signals, to onPlanned or onPlannerFailed. Until then
    // the tunnel stays pending.
    m_planner->plan(request, sessionPathCount(multipath, m_routes != nullptr), pings);
}

void ConnectionController::onPlanned(const TunnelRequest& request)
{
    // The session may have ended or quitting may have begun while the plan was being made.
    if (!m_connected || m_capture == nullptr || isQuitting())
        return;
    if (!m_capture->start(request)) {
        endForTunnelFailure(m_capture->lastFailure());
        return;
    }
    // The exit comes first, then the entries: exit 7 with entries 3 and 9 gives 7, 3, 9. The
    // stream channel gets just 7, or an empty list when the plan has no valid TCP ticket.
    QList<int> sluicerRelays{request.exit.serverId};
    for (const TunnelPath& entry : request.entries)
        sluicerRelays.append(entry.serverId);
    m_tickets->setServers(SluicerChannel, sluicerRelays);
    m_tickets->setServers(StreamChannel,
                          isTicketValid(request.tcpTicket) ? QList<int>{request.exit.serverId} : QList<int>());

    // Same order as the relays above. An entry's label is taken from the route model when it knows
    // the relay, otherwise from the plan.
    QStringList labels{m_routeLabel};
    for (const TunnelPath& entry : request.entries) {
        const QString known = m_routes != nullptr ? m_routes->routeLabel(entry.serverId) : QString();
        labels.append(known.isEmpty() ? entry.label : known);
    }
    setPathLabels(labels);
}

// The session stays on without a tunnel: the window says it carries nothing
// and why, as for a tunnel that failed.
void ConnectionController::onPlannerFailed(const TranslatableText& text)
{
    if (!m_connected)
        return;
    setTunnel(Tunnel::None);
    setRouteFailure(text);
    setError(text);
}

void ConnectionController::onCaptureFailed()
{
    endForTunnelFailure(m_capture->lastFailure());
}

void ConnectionController::onCaptureActiveChanged()
{
    if (!m_capture->isActive()) {
        // A tunnel still pending stays pending when the capture reports inactive; only one that
        // was up falls back to none.
        if (m_tunnel == Tunnel::Up)
            setTunnel(Tunnel::None);
        return;
    }
    if (!m_connected)
        return;
    // Stays set if the tunnel later drops, so endSession still reports the measurements taken.
    // beginSession and tearDown reset it.
    m_tunnelCameUp = true;
    setTunnel(Tunnel::Up);
}

void ConnectionController::endForTunnelFailure(const TranslatableText& reason)
{
    if (!m_connected)
        return;
    // Set before the end, so whatever shows the route off has its reason.
    setRouteFailure(reason);
    setError(reason);
    endSession(QStringLiteral("tunel_falhou"), Carried::Nothing);
}

void ConnectionController::endSession(const QString& reason, Carried carried)
{
    // Measurements count only if the tunnel came up and the caller does not say it carried
    // nothing. With an average of 40 ms the record says 40 in the first case, and -1 for all three
    // values in the other.
    const bool measured = carried == Carried::AsFarAsItCame && m_tunnelCameUp;
    const int connectionId = m_connectionId;
    const int avgPing = measured ? m_stats.avgPingMs() : -1;
    const int jitter = measured ? m_stats.jitterMs() : -1;
    const int loss = measured ? m_stats.lossPct() : -1;
    logDebugEvent(QStringLiteral("connect.end"), QJsonObject{
                                                     {QStringLiteral("connectionId"), connectionId},
                                                     {QStringLiteral("serverId"), m_serverId},
                                                     {QStringLiteral("avgPingMs"), avgPing},
                                                     {QStringLiteral("jitterMs"), jitter},
                                                     {QStringLiteral("lossPct"), loss},
                                                     {QStringLiteral("seg"), m_elapsedSec},
                                                     {QStringLiteral("motivo"), reason},
                                                     {QStringLiteral("game"), sessionGame()},
                                                 });
    // From here on the members are reset, which is why the id and the measurements were copied and
    // the event logged above. The record is posted from those copies.
    tearDown();
    postEndRecord(connectionId, avgPing, jitter, loss);
    emit sessionEnded();
}

void ConnectionController::tearDown()
{
    m_ping->stop();
    m_elapsedTimer.stop();
    // onPlanned checks only that some session is on, so a late plan for this one could otherwise
    // start the capture for the next.
    m_planner->cancel();
    m_tickets->setServers(SluicerChannel, {});
    m_tickets->setServers(StreamChannel, {});
    // Off as a whole: the tunnel's state goes with connectedChanged, never
    // reading on without a tunnel on the way.
    const bool wasCarrying = isCarrying();
    m_tunnel = Tunnel::None;
    m_tunnelCameUp = false;
    // Comes after m_tunnel is set to none, so that onCaptureActiveChanged finds no tunnel up and
    // sends no signal of its own halfway through.
    stopCapture();
    setPathLabels({});
    m_connected = false;
    m_serverId = -1;
    m_connectionId = -1;
    m_routeLabel.clear();
    m_serverHost.clear();
    m_serverUdpPort = 0;
    m_serverHttpPort = 0;
    m_elapsedSec = 0;
    m_gameMissCount = 0;
    m_stats.clear();
    // Sent once the fields above are reset, so slots see the session as fully off. carryingChanged
    // follows only if the tunnel was carrying before.
    emit connectedChanged();
    if (wasCarrying)
        emit carryingChanged();
    emit serverChanged();
    emit statsChanged();
    emit elapsedChanged();
}

void ConnectionController::stopCapture()
{
    if (m_capture != nullptr)
        m_capture->stop();
}

// The request itself is not aborted. Raising the generation makes its reply count as cancelled,
// and onStartReply then closes what the service opened. With no start pending this changes nothing
// visible.
void ConnectionController::cancelPendingStart()
{
    ++m_startGeneration;
    setBusy(false);
}

void ConnectionController::postEndRecord(int connectionId, int avgPingMs, int jitterMs, int lossPct)
{
    // 0 comes from a reply without an id and -1 from a session already torn down; the service has
    // no record to close for either.
    if (connectionId <= 0)
        return;
    const QJsonObject body{
        {QStringLiteral("avgPingMs"), avgPingMs},
        {QStringLiteral("jitterMs"), jitterMs},
        {QStringLiteral("packetLossPct"), lossPct},
    };
    // Nobody waits for the reply; it only tells the session's list that the
    // service now knows the session, which a reload at the end itself may
    // have asked for too early.
    m_api->post(endPath(connectionId), body, guardedCallback(this, [this](const ApiResponse& response) {
        if (response.ok)
            emit sessionRecorded();
    }));
}

// Watches two games at once: the selected one drives gameRunningChanged, and the session's own
// decides whether the route stays on. They differ once the user selects another game during a
// session.
void ConnectionController::watchGameRunning()
{
    const bool detectorStarted = isDetectorStarted();
    // Without a started detector nothing can be known, so the game counts as running and the route
    // is not ended for it.
    const bool running = detectorStarted ? m_detector->isRunning(m_gameName) : true;
    if (running != m_gameRunning) {
        m_gameRunning = running;
        emit gameRunningChanged();
    }
    if (!m_connected || !detectorStarted || m_detector->isRunning(sessionGame())) {
        m_gameMissCount = 0;
        return;
    }
    // The first miss raises the count to 1 and waits; the second in a row reaches 2 and ends the
    // session. A sighting in between sets the count back to 0.
    if (++m_gameMissCount < GameMissesToEnd)
        return;
    m_gameMissCount = 0;
    const QString game = sessionGame();
    logDebugEvent(QStringLiteral("connect.game_closed"), QJsonObject{{QStringLiteral("game"), game}});
    // Also cancels a start that is waiting for its reply, such as a switch to another relay.
    disconnectWithReason(QStringLiteral("jogo_fechou"));
    setError(ownText(QT_TRANSLATE_NOOP("ConnectionController",
                         "%1 fechou, então a rota foi desligada. Ela liga de novo quando você abrir o jogo."),
                     { game }));
}

// With no session on, only the error text changes; the route failure is kept for a route that was
// actually ended.
void ConnectionController::onTicketsDenied(int status, const QString& code)
{
    Q_UNUSED(status);
    const TranslatableText reason = tunnelDenialText(code);
    if (m_connected) {
        // The refusal ended the route, starting or on: whatever shows the
        // route off says why, as for a tunnel that failed.
        setRouteFailure(reason);
        disconnectWithReason(QStringLiteral("acesso_negado:%1").arg(code));
    }
    setError(reason);
}

void ConnectionController::onTicketsRenewed(int channel, const QList<TunnelTicket>& tickets)
{
    if (!m_connected || m_capture == nullptr)
        return;
    // The capture takes this channel's renewed tickets as a whole list. On the other channel only
    // the ticket for the session's exit relay is passed on.
    if (channel == SluicerChannel) {
        m_capture->pushRenewedTickets(tickets);
        return;
    }
    for (const TunnelTicket& ticket : tickets) {
        if (ticket.serverId == m_serverId)
            m_capture->updateTcpTicket(ticket);
    }
}

void ConnectionController::onPingSample(int rttMs)
{
    // A sample that arrives with no session on must not enter the statistics of the next one.
    if (!m_connected)
        return;
    m_stats.add(rttMs);
    emit statsChanged();
}

void ConnectionController::onElapsedTick()
{
    // Counts timer ticks of one second rather than reading a clock, so the value is only as exact
    // as the timer.
    ++m_elapsedSec;
    emit elapsedChanged();
}

void ConnectionController::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

// An empty text clears the error. A repeated one sends no signal, so showing the same error again
// goes unnoticed by whoever listens.
void ConnectionController::setError(const TranslatableText& text)
{
    if (text == m_error)
        return;
    m_error = text;
    emit errorChanged();
}

void ConnectionController::setRouteFailure(const TranslatableText& reason)
{
    if (reason == m_routeFailure)
        return;
    m_routeFailure = reason;
    emit routeFailureChanged();
}

// The stored texts do not change with the language, so the setters would see no difference. The
// signals are sent directly to make readers fetch the translation again.
void ConnectionController::retranslate()
{
    if (!m_error.isEmpty())
        emit errorChanged();
    if (!m_routeFailure.isEmpty())
        emit routeFailureChanged();
}

// Both flags change before either signal, so no reader sees the tunnel
// neither starting nor up on its way from one to the other.
void ConnectionController::setTunnel(Tunnel tunnel)
{
    // Both answers are read before the change, so each signal goes out only when its own answer
    // differs afterwards.
    const bool wasStarting = isTunnelStarting();
    const bool wasCarrying = isCarrying();
    m_tunnel = tunnel;
    if (isTunnelStarting() != wasStarting)
        emit tunnelStartingChanged();
    if (isCarrying() != wasCarrying)
        emit carryingChanged();
}

void ConnectionController::setPathLabels(const QStringList& labels)
{
    if (labels == m_pathLabels)
        return;
    m_pathLabels = labels;
    emit pathsChanged();
}

/*
 * Follows the running game's connections and works out its latency, once per timer tick. A tick
 * takes one snapshot of the inputs, lists the game's endpoints, puts the main one first, starts
 * the probes that are due and publishes rows and figures. Probe answers come back through
 * callbacks that fill m_directResults and m_legCache, so a tick mostly shows what earlier ticks
 * asked for. Processes, connections, inputs and probes are all reached through m_seams. In the
 * figures, -1 stands for unknown.
 */
#include "gameserver/GameLink.h"

#include "games/GameDetector.h"
#include "games/GameProfiles.h"
#include "relays/RouteModel.h"
#include "service/DebugReporter.h"
#include "session/ConnectionController.h"
#include "sluicer/CaptureController.h"
#include "tickets/RelayProbe.h"
#include "tickets/TicketManager.h"

#include "processes/ProgramNameWalk.h"
#include "processes/TcpConnections.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <memory>
#include <vector>

namespace {

const QLatin1String VoiceKeyPrefix("voz|");
const QLatin1String ExeSuffix(".exe");
constexpr int VoiceWindowSize = 5;
constexpr int VoiceFailureLimit = 3;
constexpr int HttpsPort = 443;
constexpr int HttpPort = 80;
// A round trip this far below the fastest relay figure cannot have crossed
// the relay: it is a stale or local answer.
constexpr int MeasuredFloorSlackMs = 5;
constexpr int MaxFirstMeasuredMs = 1000;
constexpr std::chrono::milliseconds PingEventInterval{5000};

// The walk remembers names between ticks, so that a tick reads only the
// processes that it has not named yet, and a share of the others. A process
// that re-executes into the game under its pid is therefore seen late: at the
// next tick, or 2, 4, 8 ticks later when it started while the walk ran, and
// within 20 ticks otherwise.
std::function<QList<ProcessInfo>()> livePrograms()
{
    // std::function copies its callable, so the walk is held by a shared pointer: copies go on
    // with the same remembered names instead of starting afresh.
    return [walk = std::make_shared<platform::ProgramNameWalk>()] {
        const std::vector<platform::ProgramName>& names = walk->walk();
        QList<ProcessInfo> programs;
        programs.reserve(static_cast<qsizetype>(names.size()));
        // Names are lowered here because gamePids compares them with lower-case stems.
        for (const platform::ProgramName& name : names)
            programs.append({name.pid, QFile::decodeName(QByteArray::fromStdString(name.exeName)).toLower(), {}, 0});
        return programs;
    };
}

// The reader remembers socket owners between ticks, so the game's descriptors
// are walked only when a connection to another host appears; the tick drops
// loopback connections anyway, so the reader leaves them out.
std::function<std::optional<QList<GameTcpPeer>>(const QSet<quint32>&)> liveTcpPeers()
{
    auto reader = std::make_shared<platform::EstablishedTcpReader>("/proc", platform::ConnectionPeers::OtherHosts);
    return [reader](const QSet<quint32>& pids) {
        // A QSet has no fixed order, so the pids are sorted to hand the reader the same list for
        // the same set.
        std::vector<std::uint32_t> sorted(pids.cbegin(), pids.cend());
        std::sort(sorted.begin(), sorted.end());
        const platform::TcpConnectionTable table = reader->read(sorted);
        std::optional<QList<GameTcpPeer>> peers;
        // A failed read gives no list at all, which the caller can tell from a game without
        // connections.
        if (table.error != 0)
            return peers;
        peers.emplace();
        peers->reserve(static_cast<qsizetype>(table.connections.size()));
        // The address is turned to host order, which dotted() and the first-octet test in
        // tcpEndpoints rely on.
        for (const platform::TcpConnection& connection : table.connections)
            peers->append({connection.owner, ntohl(connection.remoteAddress), connection.remotePort});
        return peers;
    };
}

void probeOnPool(const DirectProbeJob& job, std::function<void(int)> done)
{
    QThreadPool::globalInstance()->start(
        [job, done = std::move(done)] {
            const int result = GameLink::directProbeTask(job);
            // The queued call moves the result to the application object's thread. Calling done
            // directly would change GameLink's maps from a pool thread while a tick reads them.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done, result] { done(result); }, Qt::QueuedConnection);
        },
        0);
}

QString dotted(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

// The port after the last ":", 0 when there is none after the first
// character or it is no number.
int portOf(const QString& server)
{
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return 0;
    bool ok = false;
    const int port = server.mid(colon + 1).toInt(&ok);
    return ok ? port : 0;
}

QString hostOf(const QString& server)
{
    // Without a colon, left(-1) returns the whole text. Callers check portOf first, so there is a
    // colon to cut at.
    return server.left(server.lastIndexOf(QLatin1Char(':')));
}

bool inRanges(const QList<PortRange>& ranges, int port)
{
    return std::any_of(ranges.cbegin(), ranges.cend(),
                       [port](const PortRange& range) { return port >= range.lo && port <= range.hi; });
}

bool isWebEndpoint(const GameLink::Endpoint& endpoint)
{
    return endpoint.tcp && (endpoint.port == HttpsPort || endpoint.port == HttpPort);
}

int statInt(const QVariantMap& stats, const QString& key)
{
    // A missing key and a value that is no number both become -1, so callers need no separate test
    // for either.
    bool ok = false;
    const int value = stats.value(key).toInt(&ok);
    return ok ? value : -1;
}

void appendBounded(QVariantList& history, int value)
{
    history.append(value);
    while (history.size() > GameLink::HistoryLength)
        history.removeFirst();
}

} // namespace

GameLink::GameLink(const Peers& peers, const AppClock& clock, GameLinkSeams seams, QObject* parent)
    : QObject(parent)
    , m_capture(peers.capture)
    , m_connection(peers.connection)
    , m_detector(peers.detector)
    , m_routes(peers.routes)
    , m_tickets(peers.tickets)
    , m_clock(clock)
    , m_timer(new QTimer(this))
    , m_network(new QNetworkAccessManager(this))
{
    connect(m_timer, &QTimer::timeout, this, &GameLink::tick);
    fillSeams(std::move(seams));
}

GameLink::~GameLink() = default;

// Fills each empty seam with the real implementation and keeps those that were given, so the rest
// of the class can call them without testing for empty ones. It must run before the first tick.
void GameLink::fillSeams(GameLinkSeams seams)
{
    m_seams = std::move(seams);
    if (!m_seams.programs)
        m_seams.programs = livePrograms();
    if (!m_seams.tcpPeers)
        m_seams.tcpPeers = liveTcpPeers();
    if (!m_seams.inputs)
        m_seams.inputs = [this] { return readInputs(); };
    if (!m_seams.directProbe)
        m_seams.directProbe = probeOnPool;
    if (!m_seams.relayProbe) {
        m_seams.relayProbe = [this](int relayId, const QUrl& url, std::function<void(int)> done) {
            TicketManager::probe(m_tickets, m_network, relayId, url, RelayProbeLimitMs, this, std::move(done));
        };
    }
}

// Copies what the tick needs in one go, so that its steps agree on the same session and capture
// state. A missing peer leaves its fields at their defaults.
GameLinkInputs GameLink::readInputs() const
{
    GameLinkInputs in;
    if (m_connection) {
        in.connected = m_connection->isConnected();
        in.sessionGame = m_connection->sessionGame();
        in.selectedGame = m_connection->gameName();
        in.relayId = m_connection->serverId();
        in.relayPingMs = m_connection->pingMs();
        in.relayAvgMs = m_connection->avgPingMs();
        // Without a relay entry the map stays empty, and relayLeg then finds no host and reports
        // -1.
        if (in.connected && m_routes)
            in.relay = m_routes->byId(in.relayId);
    }
    if (m_capture) {
        in.captureActive = m_capture->isActive();
        in.captureServer = m_capture->gameServer();
        in.stats = m_capture->stats();
        in.proxiedTcp = m_capture->tcpConnections();
    }
    return in;
}

void GameLink::start(int intervalMs)
{
    m_timer->start(intervalMs);
    // The first tick runs at once, as the timer would fire only after a full interval.
    tick();
}

int GameLink::directProbeTask(const DirectProbeJob& job)
{
    // Runs on a pool thread when called from probeOnPool, so it must use the job alone and no
    // member of the object.
    return measureDirect(job, DirectProbeFunctions {});
}

// Finds the watched game's processes. A game without a profile is left to the detector; with one,
// the running programs are matched against the profile's executables.
QSet<quint32> GameLink::gamePids(const QString& game, const GameProfile* profile) const
{
    QSet<quint32> pids;
    if (!profile)
        return m_detector ? m_detector->processesFor(game) : pids;
    QStringList stems;
    for (const QString& executable : profileExecutables(*profile)) {
        // The stem is lower case and without its suffix, so "Game.EXE" is looked for as "game".
        QString stem = executable.toLower();
        if (stem.endsWith(ExeSuffix))
            stem.chop(ExeSuffix.size());
        stems.append(stem);
    }
    for (const ProcessInfo& process : m_seams.programs()) {
        if (std::any_of(stems.cbegin(), stems.cend(),
                        [&](const QString& stem) { return GameDetector::exeNameMatches(process.exe, stem); }))
            pids.insert(process.pid);
    }
    return pids;
}

QList<GameLink::Endpoint> GameLink::tcpEndpoints(const QSet<quint32>& pids) const
{
    QList<Endpoint> endpoints;
    // With no process to look for, the connection table is not read at all.
    if (pids.isEmpty())
        return endpoints;
    const auto peers = m_seams.tcpPeers(pids);
    if (!peers)
        return endpoints;
    for (const GameTcpPeer& peer : *peers) {
        const quint32 firstOctet = peer.remoteAddress >> 24;
        if (!pids.contains(peer.owner) || firstOctet == 0 || firstOctet == 127)
            continue;
        // The last two flags start out false; markGamePorts and markViaRoute set them later in the
        // tick.
        endpoints.append({dotted(peer.remoteAddress), peer.remotePort, true, false, false});
    }
    return endpoints;
}

// One tick, in the order its steps run: the watched game's processes and
// their connections, sluicer's server among them, which are the game's and
// which the route carries, the main one first; the direct probes and the
// rows; the remembered voice server while no live one is seen; then what is
// shown of the connections and the figures.
void GameLink::tick()
{
    const GameLinkInputs in = m_seams.inputs();
    const QString watched = watchedGame(in);
    const GameProfile* profile = gameProfileFor(watched);
    const QSet<quint32> pids = gamePids(watched, profile);
    const bool running = !pids.isEmpty();
    QList<Endpoint> endpoints = tcpEndpoints(pids);
    const CaptureServer server = captureServer(in, profile);
    // The capture server has to join before the marking steps, or it would get neither flag, and
    // before moveMainFirst, which looks it up in the list.
    addCaptureServer(endpoints, server);
    markGamePorts(endpoints, profile);
    markViaRoute(endpoints, in, server.address);
    const bool hasMain = moveMainFirst(endpoints, server.address);
    const bool voiceAllowed = isVoiceAllowed(in);

    const qint64 now = m_clock.wallMs();
    // Probes come before the rows, so a voice endpoint that may not be probed already shows -1 in
    // this tick's rows.
    probeEndpoints(endpoints, hasMain, profile, voiceAllowed, now);
    const QVariantList rows = connectionRows(endpoints, hasMain, profile, now);
    const std::optional<Endpoint> remembered =
        hasMain || !running ? std::nullopt : rememberedVoiceServer(watched, profile, voiceAllowed, now);

    // This points into endpoints, so the list must not be changed or reordered from here until
    // publishFigures has returned.
    const Endpoint* main = hasMain ? &endpoints.first() : nullptr;
    const QString mainServer = main ? main->address() : remembered ? remembered->address() : QString();
    // Has to run before publishFigures, because record() logs the m_viaRoute that is set here.
    publishConnections(rows, mainServer, main && main->viaRoute, running, watched, remembered.has_value());
    publishFigures(in, main, remembered, profile, server.address, mainServer, now);
}

// While a route is on, the game of its session; else the selected one.
QString GameLink::watchedGame(const GameLinkInputs& in)
{
    return in.connected ? in.sessionGame : in.selectedGame;
}

// sluicer's game server, unless it is unusable or a web server the game's
// profile does not route.
GameLink::CaptureServer GameLink::captureServer(const GameLinkInputs& in, const GameProfile* profile)
{
    const QString address = in.captureActive ? in.captureServer : QString();
    if (address.isEmpty())
        return {};
    // Without a server_tcp of 1 in the stats the server counts as UDP.
    const CaptureServer server{address, portOf(address), statInt(in.stats, QStringLiteral("server_tcp")) == 1};
    const bool webPort = server.port == HttpsPort || server.port == HttpPort;
    // A TCP server on 443 or 80 is dropped unless the profile's UDP ranges include 443. A UDP
    // server on 443 passes whatever the profile says.
    if (server.port < 1 || server.port > 65535 || (server.tcp && webPort && !udpRangesInclude443(profile)))
        return {};
    return server;
}

// sluicer's server joins the endpoints unless a connection of its protocol
// already names it.
void GameLink::addCaptureServer(QList<Endpoint>& endpoints, const CaptureServer& server)
{
    if (server.address.isEmpty()
        || std::any_of(endpoints.cbegin(), endpoints.cend(), [&](const Endpoint& endpoint) {
               return endpoint.tcp == server.tcp && endpoint.address() == server.address;
           }))
        return;
    // Put in front because moveMainFirst compares addresses without the protocol: a UDP server
    // then wins over a TCP connection to the same address and port.
    endpoints.prepend({hostOf(server.address), server.port, server.tcp, false, false});
}

void GameLink::markGamePorts(QList<Endpoint>& endpoints, const GameProfile* profile)
{
    for (Endpoint& endpoint : endpoints) {
        // Only TCP on 443 or 80 is ruled out here; UDP on those ports is still judged by the
        // profile. Without a profile, any other port counts as the game's.
        if (isWebEndpoint(endpoint))
            endpoint.gamePort = false;
        else if (!profile)
            endpoint.gamePort = true;
        else
            endpoint.gamePort = inRanges(endpoint.tcp ? profile->tcpRanges : profile->udpRanges, endpoint.port);
    }
}

// Each proxied connection marks one TCP endpoint of its address; a UDP
// endpoint goes through the route when it is sluicer's server.
void GameLink::markViaRoute(QList<Endpoint>& endpoints, const GameLinkInputs& in, const QString& server)
{
    QList<bool> proxied(endpoints.size(), false);
    for (const QString& destination : in.proxiedTcp) {
        for (qsizetype i = 0; i < endpoints.size(); ++i) {
            // The proxied test passes over endpoints already taken. With two connections to one
            // address, one entry in proxiedTcp marks the first and a second entry marks the other.
            if (endpoints[i].tcp && !proxied[i] && endpoints[i].address() == destination) {
                proxied[i] = true;
                break;
            }
        }
    }
    for (qsizetype i = 0; i < endpoints.size(); ++i) {
        Endpoint& endpoint = endpoints[i];
        endpoint.viaRoute = endpoint.tcp ? proxied[i]
                                         : in.captureActive && !server.isEmpty() && endpoint.address() == server;
    }
}

// The main endpoint: sluicer's server, else the first game port the route
// carries, else the first game port. True when there is one; it is first then.
bool GameLink::moveMainFirst(QList<Endpoint>& endpoints, const QString& server)
{
    const auto firstWhere = [&](auto&& condition) {
        const auto found = std::find_if(endpoints.cbegin(), endpoints.cend(), condition);
        return found == endpoints.cend() ? qsizetype(-1) : qsizetype(found - endpoints.cbegin());
    };
    qsizetype mainIndex = -1;
    if (!server.isEmpty())
        mainIndex = firstWhere([&](const Endpoint& endpoint) { return endpoint.address() == server; });
    if (mainIndex < 0)
        mainIndex = firstWhere([](const Endpoint& endpoint) { return endpoint.gamePort && endpoint.viaRoute; });
    if (mainIndex < 0)
        mainIndex = firstWhere([](const Endpoint& endpoint) { return endpoint.gamePort; });
    // The other endpoints keep their order, and nothing moves when the main one is already first
    // or there is none.
    if (mainIndex > 0)
        endpoints.move(mainIndex, 0);
    return mainIndex >= 0;
}

// Voice servers are probed while no route is on, or while sluicer filters
// by process.
bool GameLink::isVoiceAllowed(const GameLinkInputs& in)
{
    const QString processFilter = in.stats.value(QStringLiteral("processFilter")).toString();
    // While a route is on, stats without a processFilter give an empty text, so voice servers are
    // not probed.
    return !in.connected || processFilter == QLatin1String("on") || processFilter == QLatin1String("waiting");
}

void GameLink::probeEndpoints(const QList<Endpoint>& endpoints, bool hasMain, const GameProfile* profile,
                              bool voiceAllowed, qint64 now)
{
    QSet<QString> seen;
    for (qsizetype i = 0; i < endpoints.size(); ++i) {
        const Endpoint& endpoint = endpoints[i];
        const bool voice = isVoice(profile, endpoint);
        const QString key = directKey(endpoint, voice);
        // Ordinary endpoints on one host share a key, so the first of them is probed for all. As
        // the main endpoint comes first, its port and protocol are the ones used.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (voice && !voiceAllowed) {
            // Overwrites an earlier result, so that a figure from before the route came on is not
            // shown any longer.
            m_directResults.insert(key, -1);
            continue;
        }
        // The main endpoint is not held to the spacing: it is probed on each tick unless its last
        // probe is still running.
        if ((i == 0 && hasMain) || isProbeDue(key, now))
            startDirectProbe(endpoint, voice, now);
    }
}

QVariantList GameLink::connectionRows(const QList<Endpoint>& endpoints, bool hasMain, const GameProfile* profile,
                                      qint64 now)
{
    QVariantList rows;
    QSet<QString> noted;
    for (qsizetype i = 0; i < endpoints.size(); ++i) {
        const Endpoint& endpoint = endpoints[i];
        const QString connectionKey =
            (endpoint.tcp ? QLatin1String("tcp|") : QLatin1String("udp|")) + endpoint.address();
        noted.insert(connectionKey);
        // The first sighting is kept while the connection lasts. Several connections with the same
        // protocol and address share one time.
        const qint64 since = m_firstSeen.value(connectionKey, now);
        m_firstSeen.insert(connectionKey, since);
        const QString key = directKey(endpoint, isVoice(profile, endpoint));
        rows.append(QVariantMap {
            {QStringLiteral("ip"), endpoint.ip},
            {QStringLiteral("port"), endpoint.port},
            {QStringLiteral("address"), endpoint.address()},
            {QStringLiteral("protocol"), endpoint.tcp ? QStringLiteral("TCP") : QStringLiteral("UDP")},
            {QStringLiteral("gamePort"), endpoint.gamePort},
            {QStringLiteral("viaRoute"), endpoint.viaRoute},
            {QStringLiteral("pingMs"), m_directResults.value(key, -2)},
            {QStringLiteral("main"), i == 0 && hasMain},
            {QStringLiteral("sinceMs"), since},
        });
    }
    // Forgets connections that are gone, so one that returns later counts from its return. erase()
    // already gives the next entry, so the iterator is advanced only when an entry stays.
    for (auto seen = m_firstSeen.begin(); seen != m_firstSeen.end();) {
        if (noted.contains(seen.key()))
            ++seen;
        else
            seen = m_firstSeen.erase(seen);
    }
    return rows;
}

// A voice call that ended leaves no live endpoint; its remembered server
// stands in while the game runs.
std::optional<GameLink::Endpoint> GameLink::rememberedVoiceServer(const QString& watched, const GameProfile* profile,
                                                                  bool voiceAllowed, qint64 now)
{
    // The remembered server counts only for the game it was remembered with, and only when its
    // port is a voice port for that game's profile.
    if (!profile || m_rememberedGame != watched)
        return std::nullopt;
    const int port = portOf(m_rememberedServer);
    if (port < 1 || port > 65535 || !isDiscordVoiceEndpoint(profile->key, port))
        return std::nullopt;
    const Endpoint endpoint{hostOf(m_rememberedServer), port, false, true, false};
    const QString key = directKey(endpoint, true);
    if (!voiceAllowed)
        m_directResults.insert(key, -1);
    else if (isProbeDue(key, now))
        startDirectProbe(endpoint, true, now);
    // Returned even when no probe was started, since its address is still shown as the main
    // server.
    return endpoint;
}

void GameLink::publishConnections(const QVariantList& rows, const QString& mainServer, bool viaRoute, bool running,
                                  const QString& watched, bool remembered)
{
    // The rows carry pingMs, so a new probe result counts as a change, while sinceMs stays fixed
    // and does not raise the signal by itself.
    if (rows == m_connections && mainServer == m_mainServer && viaRoute == m_viaRoute && running == m_gameRunning
        && watched == m_game && remembered == m_mainRemembered)
        return;
    m_connections = rows;
    m_mainServer = mainServer;
    m_viaRoute = viaRoute;
    m_gameRunning = running;
    m_game = watched;
    m_mainRemembered = remembered;
    emit connectionsChanged();
}

void GameLink::publishFigures(const GameLinkInputs& in, const Endpoint* main, const std::optional<Endpoint>& remembered,
                              const GameProfile* profile, const QString& server, const QString& mainServer, qint64 now)
{
    const bool viaRoute = main && main->viaRoute;
    const bool mainVoice = main && isVoice(profile, *main);
    const int direct = directResult(main, mainVoice, remembered);
    const int leg = in.connected ? legResult(in.relay, main, mainVoice, remembered, now) : -1;
    const int relayAvg = in.connected ? in.relayAvgMs : -1;
    const int relayPing = in.connected ? in.relayPingMs : -1;
    // The latest ping is preferred and the average fills in when there is none.
    const int relayValue = relayPing >= 0 ? relayPing : relayAvg;
    const GameRtt measured = sluicerGameRtt(in, main, server);
    const int sluicerRtt = in.connected ? statInt(in.stats, QStringLiteral("rtt")) : -1;

    // The estimate needs a route. With a remembered server and no route, combine() runs with
    // viaRoute false and gives the direct latency.
    Figures figures = in.connected && remembered
        ? rememberedEstimate(relayValue, relayAvg, leg)
        : combine(viaRoute, relayValue, leg, direct, measured.ms, measured.echo, relayAvg, sluicerRtt);
    // Comes before record(), which copies the leg from the figures.
    keepEchoLeg(figures, mainServer);
    record(figures, direct, main, in, relayValue);
    emit pingChanged();
}

int GameLink::directResult(const Endpoint* main, bool mainVoice, const std::optional<Endpoint>& remembered) const
{
    if (main)
        return m_directResults.value(directKey(*main, mainVoice), -1);
    if (remembered)
        return m_directResults.value(directKey(*remembered, true), -1);
    return -1;
}

// The relay's leg to the main endpoint the route carries, else to the
// remembered voice server.
int GameLink::legResult(const QVariantMap& relay, const Endpoint* main, bool mainVoice,
                        const std::optional<Endpoint>& remembered, qint64 now)
{
    // tick() gives no remembered server when there is a main endpoint, so a main endpoint outside
    // the route ends at -1.
    if (main && main->viaRoute)
        return relayLeg(relay, *main, mainVoice, now);
    if (remembered)
        return relayLeg(relay, *remembered, true, now);
    return -1;
}

// What sluicer measured to the game's server, while the route carries the
// main endpoint over UDP and that endpoint is sluicer's server.
GameLink::GameRtt GameLink::sluicerGameRtt(const GameLinkInputs& in, const Endpoint* main, const QString& server)
{
    if (!in.connected || !main || !main->viaRoute || main->tcp || main->address() != server)
        return {};
    return {statInt(in.stats, QStringLiteral("game_rtt")), statInt(in.stats, QStringLiteral("game_rtt_echo")) == 1};
}

// An echo or first figure without a leg of its own keeps the last one found
// on the same server; any other figure forgets it.
void GameLink::keepEchoLeg(Figures& figures, const QString& mainServer)
{
    if (figures.source != QLatin1String("eco") && figures.source != QLatin1String("primeira")) {
        m_echoLegMs = -1;
        m_echoLegServer.clear();
        return;
    }
    if (figures.legMs >= 0) {
        m_echoLegMs = figures.legMs;
        m_echoLegServer = mainServer;
    } else if (m_echoLegServer == mainServer) {
        figures.legMs = m_echoLegMs;
    }
}

bool GameLink::isProbeDue(const QString& key, qint64 now) const
{
    const auto last = m_lastDirectProbe.constFind(key);
    // A key never probed is due at once. The spacing counts from the start of the last probe, not
    // from its answer.
    return last == m_lastDirectProbe.cend() || now - *last >= ProbeSpacingMs;
}

bool GameLink::isVoice(const GameProfile* profile, const Endpoint& endpoint)
{
    return profile && !endpoint.tcp && isDiscordVoiceEndpoint(profile->key, endpoint.port);
}

QString GameLink::directKey(const Endpoint& endpoint, bool voice)
{
    return voice && !endpoint.tcp ? VoiceKeyPrefix + endpoint.address() : endpoint.ip;
}

void GameLink::startDirectProbe(const Endpoint& endpoint, bool voice, qint64 now)
{
    const QString key = directKey(endpoint, voice);
    if (m_probesInFlight.contains(key))
        return;
    // Set before the probe is handed over, so that an answer given at once finds the key to
    // remove. Otherwise the key would stay in flight and block later probes.
    m_probesInFlight.insert(key);
    m_lastDirectProbe.insert(key, now);
    const bool voiceJob = voice && !endpoint.tcp;
    m_seams.directProbe({key, endpoint.ip, endpoint.port, endpoint.tcp, voiceJob},
                        [self = QPointer<GameLink>(this), key, voiceJob](int ms) {
                            if (self)
                                self->takeDirectResult(key, ms, voiceJob);
                        });
}

void GameLink::takeDirectResult(const QString& key, int ms, bool voice)
{
    m_probesInFlight.remove(key);
    // An ordinary result replaces the last one at once, failures included. Voice results go
    // through the window, which is created with the first sample.
    m_directResults.insert(key, voice ? windowMedian(m_voiceWindows[key], ms) : ms);
}

// The lower middle of the last five good samples: one lost echo leaves the
// figure in place, three in a row clear it.
int GameLink::windowMedian(VoiceWindow& window, int sample)
{
    if (sample >= 0) {
        window.failures = 0;
        window.samples.append(sample);
        while (window.samples.size() > VoiceWindowSize)
            window.samples.removeFirst();
    } else if (++window.failures >= VoiceFailureLimit) {
        window.samples.clear();
    }
    if (window.samples.isEmpty())
        return -1;
    QList<int> sorted = window.samples;
    std::sort(sorted.begin(), sorted.end());
    // With 40, 41, 42 and 90 the index is (4 - 1) / 2 = 1, which gives 41.
    return sorted.at((sorted.size() - 1) / 2);
}

// Returns the cached leg straight away and, when that is too old, asks for a new one that a later
// tick will read.
int GameLink::relayLeg(const QVariantMap& relay, const Endpoint& endpoint, bool voice, qint64 now)
{
    const QString host = relay.value(QStringLiteral("host")).toString();
    const int httpPort = relay.value(QStringLiteral("httpPort")).toInt();
    if (host.isEmpty() || httpPort < 1 || httpPort > 65535)
        return -1;
    // The relay is part of the key, so a change of route does not reuse another relay's leg.
    const QString key = host + QLatin1Char('>') + endpoint.address();
    LegCacheEntry& entry = m_legCache[key];
    const qint64 age = now - entry.answeredAt;
    // Age counts from the last answer. A good leg whose renewal failed keeps its value, so it
    // waits GoodLegReuseMs again rather than the retry time for failures.
    if (!entry.inFlight && ((entry.ms < 0 && age >= FailedLegRetryMs) || (entry.ms >= 0 && age >= GoodLegReuseMs))) {
        entry.inFlight = true;
        LegRequest request {key, relay.value(QStringLiteral("id")).toInt(), host, httpPort, endpoint.ip, {}, voice};
        // Voice asks for its own port alone, TCP for its own port and then 443, other UDP for 443
        // alone. The list is therefore never empty, which askLeg needs for index 0.
        if (voice || endpoint.tcp)
            request.ports.append(endpoint.port);
        if (!voice && !request.ports.contains(HttpsPort))
            request.ports.append(HttpsPort);
        askLeg(request, 0);
    }
    // Looked up afresh, so an answer that arrived inside askLeg is already returned.
    return m_legCache.value(key).ms;
}

void GameLink::askLeg(const LegRequest& request, int index)
{
    const QUrl url = relayProbeUrl(request.host, request.httpPort, request.ip, request.ports.at(index), request.voice);
    m_seams.relayProbe(request.relayId, url, [self = QPointer<GameLink>(this), request, index](int ms) {
        if (self)
            self->takeLeg(request, index, ms);
    });
}

void GameLink::takeLeg(const LegRequest& request, int index, int ms)
{
    if (ms < 0 && index + 1 < request.ports.size()) {
        // The entry stays in flight while the next port is tried, which keeps relayLeg from
        // starting a second round for the same key.
        askLeg(request, index + 1);
        return;
    }
    LegCacheEntry& entry = m_legCache[request.key];
    entry.inFlight = false;
    // The clock is read again because the answer can come long after the tick that asked.
    entry.answeredAt = m_clock.wallMs();
    // A failure after a good answer keeps the good one.
    if (ms >= 0 || entry.ms < 0)
        entry.ms = ms;
}

GameLink::Figures GameLink::combine(bool viaRoute, int relayValue, int leg, int direct, int measured, bool echo,
                                    int relayAvg, int sluicerRtt)
{
    Figures figures;
    figures.legMs = leg;
    if (viaRoute)
        figures.gameMs = relayValue >= 0 && leg >= 0 ? relayValue + leg : -1;
    else
        figures.gameMs = direct;
    if (figures.gameMs >= 0)
        figures.source = viaRoute ? QStringLiteral("soma") : QStringLiteral("direto");
    if (!viaRoute || measured < 0)
        return figures;
    int floor = -1;
    for (const int figure : {relayValue, relayAvg, sluicerRtt}) {
        // Takes the smallest known figure: 40, 42 and 38 give a floor of 38, so 33 is still
        // accepted and 32 is not. With none known, the floor rules nothing out.
        if (figure >= 0 && (floor < 0 || figure < floor))
            floor = figure;
    }
    const bool plausible = floor < 0 || measured >= floor - MeasuredFloorSlackMs;
    // An echo replaces the sum. A figure that is no echo is used only when there is no sum and it
    // is at most MaxFirstMeasuredMs.
    if (!plausible || !(echo || (measured <= MaxFirstMeasuredMs && figures.gameMs < 0)))
        return figures;
    figures.gameMs = measured;
    // keepEchoLeg compares these exact texts, so they must change together.
    figures.source = echo ? QStringLiteral("eco") : QStringLiteral("primeira");
    if (echo || figures.legMs < 0) {
        const int base = relayAvg >= 0 ? relayAvg : relayValue;
        // The leg is what remains after the relay: 70 measured with an average of 42 gives 28. The
        // slack allows a measurement below the average, such as 38, which gives 0 instead of -4.
        figures.legMs = base >= 0 ? std::max(0, measured - base) : -1;
    }
    return figures;
}

GameLink::Figures GameLink::rememberedEstimate(int relayValue, int relayAvg, int leg)
{
    Figures figures;
    figures.legMs = leg;
    // The average comes first here, unlike in relayValue: average 42 and leg 25 give 67. Without a
    // relay figure or a leg there is no estimate and no source.
    const int base = relayAvg >= 0 ? relayAvg : relayValue;
    if (base >= 0 && leg >= 0) {
        figures.gameMs = base + leg;
        figures.source = QStringLiteral("estimativa");
    }
    return figures;
}

void GameLink::record(const Figures& figures, int directMs, const Endpoint* main, const GameLinkInputs& in,
                      int relayValue)
{
    m_directMs = directMs;
    m_gameMs = figures.gameMs;
    m_legMs = figures.legMs;
    m_gameSource = figures.source;
    // A remembered server still sets the figures above, but without a live main endpoint both
    // histories are emptied and nothing is logged.
    if (!main) {
        m_directHistory.clear();
        m_gameHistory.clear();
        return;
    }
    // Both lists grow together, unknown values of -1 included, so the same index in each belongs
    // to the same tick.
    appendBounded(m_directHistory, m_directMs);
    appendBounded(m_gameHistory, m_gameMs);
    logDebugEventThrottled(QStringLiteral("game.ping"), PingEventInterval, QStringLiteral("game.ping"),
                           QJsonObject {
                               {QStringLiteral("server"), main->ip},
                               {QStringLiteral("viaRoute"), m_viaRoute},
                               {QStringLiteral("routeId"), in.connected ? in.relayId : 0},
                               {QStringLiteral("relayMs"), relayValue},
                               {QStringLiteral("legMs"), m_legMs},
                               {QStringLiteral("directMs"), m_directMs},
                               {QStringLiteral("gameMs"), m_gameMs},
                               {QStringLiteral("source"), m_gameSource},
                           });
}

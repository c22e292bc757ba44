/*
 * Turns the current game, live server and relay timings into one measuring target, collects each
 * usable relay's time to it, and derives the summary and hint texts from the outcome. Changed
 * inputs lead to rebuildCandidates, which lists the possible targets and starts tryCandidate; that
 * passes an address, looked up first if need be, to probeTarget. Probe answers come back through
 * onLegAnswer, and finishRun either gives the legs to the route model or moves to the next
 * candidate through failCandidate. Asynchronous steps carry the generation and the candidate index
 * they began with, and the index may be used only while that generation is current.
 */
#include "gameserver/GameTarget.h"

#include "common/Ipv4Text.h"
#include "games/GameProfiles.h"
#include "gameserver/GameRegions.h"
#include "gameserver/LiveServer.h"
#include "latency/SystemHostResolver.h"
#include "relays/RouteModel.h"
#include "relays/RouteRules.h"
#include "service/DebugReporter.h"
#include "tickets/RelayProbe.h"
#include "tickets/TicketManager.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSettings>
#include <QVariantMap>

namespace {

const QString LiveSource = QStringLiteral("live");
const QString LastSource = QStringLiteral("last");
const QString RegionSource = QStringLiteral("region");
const QString ServersKeyPrefix = QStringLiteral("gameTarget/servers/");
constexpr int ProbeChannel = 1;

// Web ports carry the game's launcher and store, not its matches.
bool isWebPortAddress(const QString& address)
{
    // The colon is part of the match, so port 8443 does not pass for 443. The text must already be
    // in "ip:port" form.
    return address.endsWith(QLatin1String(":443")) || address.endsWith(QLatin1String(":80"));
}

// The canonical "ip:port" of an accepted live server; empty otherwise.
QString canonicalServer(const QString& text)
{
    const std::optional<LiveServer> server = parseLiveServer(text);
    return server ? server->host + QLatin1Char(':') + QString::number(server->port) : QString();
}

} // namespace

GameTarget::GameTarget(RouteModel* routes, TicketManager* tickets, const AppClock& clock, QList<GameRegion> regions,
                       GameTargetSeams seams, QObject* parent)
    : QObject(parent)
    , m_routes(routes)
    , m_network(new QNetworkAccessManager(this))
    , m_tickets(tickets)
    , m_regions(std::move(regions))
    , m_clock(clock)
    , m_resolver(std::move(seams.resolver))
    , m_probeLimitMs(seams.probeLimitMs)
{
    if (!m_resolver)
        m_resolver = std::make_unique<SystemHostResolver>();
    QSettings().remove(QStringLiteral("gameTarget/region"));
    // The route model's signals can arrive while this class is itself changing the legs, so the
    // steps after setLegs must expect rebuildHint and checkRegion to have run in between.
    if (m_routes) {
        connect(m_routes, &RouteModel::refreshed, this, &GameTarget::rebuildCandidates);
        connect(m_routes, &RouteModel::bestChanged, this, &GameTarget::rebuildHint);
        connect(m_routes, &RouteModel::timingsChanged, this, &GameTarget::rebuildHint);
        connect(m_routes, &RouteModel::timingsChanged, this, &GameTarget::checkRegion);
    }
    rebuildSummary();
}

GameTarget::~GameTarget() = default;

qint64 GameTarget::now() const
{
    return m_clock.wallMs();
}

QString GameTarget::gameKeyFor(const QString& name)
{
    // Names that lead to the same profile share one list of remembered servers.
    if (const GameProfile* profile = gameProfileFor(name))
        return profile->key;
    // Each rejected character becomes its own dash and runs are not merged: " Foo Bar: 2 " gives
    // "foo-bar--2". A slash is replaced too, so a name cannot open a further level in the settings
    // path. An empty result means that no game is selected.
    QString key = name.trimmed().toLower();
    for (QChar& c : key) {
        const char16_t code = c.unicode();
        const bool isAsciiLetterOrDigit = (code >= u'a' && code <= u'z') || (code >= u'0' && code <= u'9');
        if (!isAsciiLetterOrDigit)
            c = QLatin1Char('-');
    }
    return key;
}

QVariantList GameTarget::recentServers() const
{
    QVariantList list;
    // The time goes out as a double, the number type of QML scripts, which holds present-day
    // milliseconds exactly.
    for (const RecentServer& server : m_recent)
        list.append(QVariantMap{{QStringLiteral("address"), server.address},
                                {QStringLiteral("seenAt"), double(server.seenAt)}});
    return list;
}

void GameTarget::setGame(const QString& name)
{
    const QString key = gameKeyFor(name);
    if (key == m_gameKey)
        return;
    // The list is loaded before the signals go out, so listeners that read it see the new game's
    // servers. The live server is left as it was and stays the first candidate until setLiveServer
    // changes it.
    m_gameKey = key;
    loadRecent();
    Q_EMIT gameChanged();
    Q_EMIT recentChanged();
    rebuildCandidates();
}

void GameTarget::loadRecent()
{
    m_recent.clear();
    if (m_gameKey.isEmpty())
        return;
    const QStringList items = QSettings().value(ServersKeyPrefix + m_gameKey).toStringList();
    for (const QString& item : items) {
        // The limit counts accepted entries, so a stored text that is rejected below does not use
        // up a place.
        if (m_recent.size() >= MaxRecentServers)
            break;
        const QString address = canonicalServer(item.section(QLatin1Char('|'), 0, 0));
        if (address.isEmpty() || isWebPortAddress(address))
            continue;
        // An entry without the "|" part is still accepted, with 0 as its time.
        m_recent.append({address, item.section(QLatin1Char('|'), 1).toLongLong()});
    }
}

void GameTarget::setLiveServer(const QString& endpoint)
{
    const QString server = canonicalServer(endpoint);
    // The canonical forms are compared, so another spelling of the same server starts nothing.
    // Text that is not accepted becomes empty and thus drops the current live server.
    if (server == m_liveServer)
        return;
    m_liveServer = server;
    Q_EMIT liveChanged();
    // Remembering comes before the rebuild: the live server is then normally the newest remembered
    // one too, and rebuildCandidates leaves out the duplicate.
    if (!server.isEmpty())
        remember(server);
    rebuildCandidates();
}

void GameTarget::remember(const QString& address)
{
    if (m_gameKey.isEmpty() || isWebPortAddress(address))
        return;
    // Removing before prepending moves a known server to the front with a new time. With A B C D E
    // stored, seeing C gives C A B D E, while seeing F gives F A B C D.
    m_recent.removeIf([&address](const RecentServer& server) { return server.address == address; });
    m_recent.prepend({address, now()});
    if (m_recent.size() > MaxRecentServers)
        m_recent.resize(MaxRecentServers);
    QStringList items;
    for (const RecentServer& server : m_recent)
        items.append(server.address + QLatin1Char('|') + QString::number(server.seenAt));
    QSettings().setValue(ServersKeyPrefix + m_gameKey, items);
    Q_EMIT recentChanged();
}

void GameTarget::setSession(bool connected, int routeId)
{
    // Either value changing counts: a route that ends keeps its relay id
    // otherwise, and its hint would outlive it.
    if (connected == m_connected && routeId == m_routeId)
        return;
    m_connected = connected;
    m_routeId = routeId;
    rebuildHint();
}

void GameTarget::refresh()
{
    // Probes already under way stay in m_inFlight, so the new run waits for their answers and does
    // not send the same request twice.
    m_legCache.clear();
    rebuildCandidates();
}

void GameTarget::retranslate()
{
    // Region labels were translated when their candidate was built.
    if (const GameRegion* region = regionByKey(m_regionKey)) {
        const QString label = gameRegionLabel(*region);
        // The failed list needs the new label as well, because summaryText names failed
        // candidates. The texts are replaced in place, without a new generation, so a running
        // measurement goes on.
        for (QList<TargetCandidate>* list : {&m_candidates, &m_failed})
            for (TargetCandidate& candidate : *list)
                if (candidate.source == RegionSource)
                    candidate.label = label;
        if (m_source == RegionSource)
            m_label = label;
    }
    rebuildSummary();
    rebuildHint();
}

void GameTarget::rebuildCandidates()
{
    // Raised before the lists are emptied, so that a late lookup or run cannot use its old index
    // on the new candidates.
    ++m_generation;
    m_candidates.clear();
    m_failed.clear();
    if (const std::optional<LiveServer> live = parseLiveServer(m_liveServer))
        m_candidates.append({LiveSource, live->host, live->port, m_liveServer});
    if (!m_gameKey.isEmpty()) {
        const QString newest = m_recent.isEmpty() ? QString() : m_recent.first().address;
        // Without this check a server that is both live and newest would be tried a second time
        // right after failing.
        if (newest != m_liveServer) {
            if (const std::optional<LiveServer> last = parseLiveServer(newest))
                m_candidates.append({LastSource, last->host, last->port, newest});
        }
        // Kept even when empty, so that checkRegion notices when a first relay timing makes a
        // region available.
        m_regionKey = nearestRegionKey();
        if (const GameRegion* region = regionByKey(m_regionKey))
            m_candidates.append({RegionSource, region->pingEndpoint, region->port, gameRegionLabel(*region)});
    }
    tryCandidate(0);
}

QString GameTarget::nearestRegionKey() const
{
    if (!m_routes)
        return {};
    int nearestId = -1;
    int nearestPing = -1;
    for (const RouteTiming& timing : m_routes->timings()) {
        // A negative ping means no measurement. The strict comparison keeps the earlier relay on a
        // tie: pings of -1, 40, 25 and 25 select the third.
        if (timing.pingMs >= 0 && (nearestPing < 0 || timing.pingMs < nearestPing)) {
            nearestPing = timing.pingMs;
            nearestId = timing.routeId;
        }
    }
    if (nearestPing < 0)
        return {};
    const QVariantMap relay = m_routes->byId(nearestId);
    return regionKeyFor(m_regions, relay.value(QStringLiteral("city")).toString(),
                        relay.value(QStringLiteral("country")).toString());
}

const GameRegion* GameTarget::regionByKey(const QString& key) const
{
    if (key.isEmpty())
        return nullptr;
    // The returned pointer refers into m_regions, which is not altered after construction.
    for (const GameRegion& region : m_regions)
        if (region.key == key)
            return &region;
    return nullptr;
}

void GameTarget::checkRegion()
{
    // A region matters only when no real server is the target. During a probe the check is
    // skipped, since a restart would discard the run in progress; with no target at all it
    // continues, so a new ping can bring a region in.
    if (m_gameKey.isEmpty() || m_source == LiveSource || m_source == LastSource || m_probing)
        return;
    // Comparing keys keeps ordinary timing changes from restarting the measurement, and also keeps
    // a region that has just failed from being retried on each of them.
    if (nearestRegionKey() != m_regionKey)
        rebuildCandidates();
}

void GameTarget::tryCandidate(int index)
{
    // Past the last candidate there is no target: the old legs are removed so that relays are not
    // ranked toward a server that is no longer measured.
    if (index >= m_candidates.size()) {
        clearLegs();
        setTarget({}, {}, {});
        setProbing(false);
        rebuildSummary();
        rebuildHint();
        return;
    }
    const TargetCandidate& candidate = m_candidates.at(index);
    if (isDottedIPv4(candidate.host)) {
        probeTarget(index, canonicalIPv4(candidate.host));
        return;
    }
    // A lookup may take long (or never answer): meanwhile the summary speaks
    // of the candidate already, not of the game or target before it.
    setTarget(candidate.source, {}, candidate.label);
    rebuildSummary();
    setProbing(true);
    const int generation = m_generation;
    m_resolver->resolve(candidate.host, this, [this, generation, index](const QList<QHostAddress>& addresses) {
        if (generation != m_generation)
            return;
        // The first public IPv4 address wins. Other protocols become an empty text and are passed
        // over; a failed lookup or a list with no usable address moves on to the next candidate.
        for (const QHostAddress& address : addresses) {
            const QString text = address.protocol() == QAbstractSocket::IPv4Protocol ? address.toString() : QString();
            if (isPublicIPv4(text)) {
                probeTarget(index, text);
                return;
            }
        }
        failCandidate(index);
    });
}

void GameTarget::probeTarget(int index, const QString& ip)
{
    // A copy, because clearing the legs below can lead to rebuildCandidates, which empties the
    // list a reference would point into.
    const TargetCandidate candidate = m_candidates.at(index);
    const QString address = ip + QLatin1Char(':') + QString::number(candidate.port);
    // Compared with what the legs were measured to, not with the target
    // published while a name was looked up: a re-probe of the same address
    // keeps them.
    if (address != m_legsAddress) {
        const int generation = m_generation;
        clearLegs();
        // Clearing the legs may move the nearest relay's region on.
        if (generation != m_generation)
            return;
    }
    m_legsAddress = address;
    setTarget(candidate.source, address, candidate.label);
    rebuildSummary();

    // Shared by the waiters of all its legs, so the run lives until the last answer has been
    // taken, even if a newer generation has replaced it.
    auto run = std::make_shared<ProbeRun>();
    run->generation = m_generation;
    run->candidate = index;
    const qint64 startedAt = now();
    const bool voice = isDiscordVoiceEndpoint(m_gameKey, candidate.port);
    QList<LegRequest> requests;
    QList<int> requestIds;
    const int rows = m_routes ? m_routes->count() : 0;
    for (int row = 0; row < rows; ++row) {
        const QVariantMap relay = m_routes->get(row);
        const int relayId = relay.value(QStringLiteral("id")).toInt();
        const QString host = relay.value(QStringLiteral("host")).toString();
        const int httpPort = relay.value(QStringLiteral("httpPort")).toInt();
        if (host.isEmpty() || httpPort < 1 || httpPort > 65535)
            continue;
        // Relays without a usable host or port are not counted. Cached failures are, so finishRun
        // can tell a target that no relay reached from a list with no relay to ask.
        ++run->asked;
        const QString legKey = host + QLatin1Char(':') + QString::number(httpPort) + QLatin1Char('>') + address;
        const auto cached = m_legCache.constFind(legKey);
        if (cached != m_legCache.constEnd()) {
            // Failures expire sooner: one that is 90 seconds old is still believed and adds no
            // leg, while at 120 seconds the relay is asked again. A successful leg is reused for
            // just under 600 seconds.
            const qint64 maxAge = cached->ms >= 0 ? GoodLegMaxAgeMs : FailedLegMaxAgeMs;
            if (startedAt - cached->at < maxAge) {
                if (cached->ms >= 0)
                    run->legs.insert(relayId, cached->ms);
                continue;
            }
        }
        ++run->pending;
        // Must be read before the next line, where the index operator creates the entry. Two
        // relays with the same host and port share a leg key, so one probe answers both under
        // their own ids.
        const bool isInFlight = m_inFlight.contains(legKey);
        m_inFlight[legKey].append({run, relayId});
        if (isInFlight)
            continue;
        requests.append({relayId, legKey, relayProbeUrl(host, httpPort, ip, candidate.port, voice)});
        requestIds.append(relayId);
    }

    // The cache answered everything, or there was nobody to ask, so the run ends here without
    // waiting for a callback.
    if (run->pending == 0) {
        finishRun(*run);
        return;
    }
    setProbing(true);
    // The legs still open are being fetched for earlier runs, and their answers will finish this
    // one too.
    if (requests.isEmpty())
        return;
    if (!m_tickets) {
        sendProbes(requests);
        return;
    }
    // The probes go out whatever result the ticket request reports, and even if the generation has
    // moved on: each leg is already marked as in flight, and only an answer removes that mark. The
    // guarded pointer covers a callback that comes after this object is gone.
    m_tickets->ensure(ProbeChannel, requestIds, [self = QPointer<GameTarget>(this), requests](bool) {
        if (self)
            self->sendProbes(requests);
    });
}

void GameTarget::sendProbes(const QList<LegRequest>& requests)
{
    for (const LegRequest& request : requests) {
        TicketManager::probe(m_tickets, m_network, request.relayId, request.url, m_probeLimitMs, this,
                             [this, legKey = request.legKey](int ms) { onLegAnswer(legKey, ms); });
    }
}

void GameTarget::onLegAnswer(const QString& legKey, int ms)
{
    m_legCache.insert(legKey, {ms, now()});
    // Taken out before any run is finished, because finishRun can start the next candidate and
    // change m_inFlight while this loop is still going.
    const QList<LegWaiter> waiters = m_inFlight.take(legKey);
    for (const LegWaiter& waiter : waiters) {
        if (ms >= 0)
            waiter.run->legs.insert(waiter.relayId, ms);
        // Failed answers count down as well. With three legs pending, answers of 80, -1 and 120
        // leave two legs, and the third answer finishes the run.
        if (--waiter.run->pending == 0)
            finishRun(*waiter.run);
    }
}

void GameTarget::finishRun(const ProbeRun& run)
{
    if (run.generation != m_generation)
        return;
    // A single leg is enough to keep the target. If no relay could be asked, the target stays as
    // well, with no legs.
    if (run.asked > 0 && run.legs.isEmpty()) {
        failCandidate(run.candidate);
        return;
    }
    // The model must hold the legs before rebuildHint below, which computes the gain from the
    // model's timings.
    if (m_routes)
        m_routes->setLegs(run.legs);
    QJsonObject legs;
    for (auto leg = run.legs.constBegin(); leg != run.legs.constEnd(); ++leg)
        legs.insert(QString::number(leg.key()), leg.value());
    logDebugEvent(QStringLiteral("route.legs"), {{QStringLiteral("target"), m_address},
                                                 {QStringLiteral("source"), m_source},
                                                 {QStringLiteral("asked"), run.asked},
                                                 {QStringLiteral("legs"), legs}});
    setProbing(false);
    rebuildSummary();
    rebuildHint();
}

void GameTarget::clearLegs()
{
    m_legsAddress.clear();
    if (m_routes)
        m_routes->setLegs({});
}

void GameTarget::failCandidate(int index)
{
    const TargetCandidate candidate = m_candidates.at(index);
    logDebugEvent(QStringLiteral("route.legs_fail"),
                  {{QStringLiteral("target"), candidate.label}, {QStringLiteral("source"), candidate.source}});
    // Failures are kept in the order tried; summaryText relies on this, taking the first as the
    // preferred server and the last as the final attempt.
    m_failed.append(candidate);
    tryCandidate(index + 1);
}

void GameTarget::setTarget(const QString& source, const QString& address, const QString& label)
{
    if (source == m_source && address == m_address && label == m_label)
        return;
    m_source = source;
    m_address = address;
    m_label = label;
    Q_EMIT targetChanged();
}

void GameTarget::setProbing(bool probing)
{
    if (probing == m_probing)
        return;
    m_probing = probing;
    Q_EMIT probingChanged();
}

QString GameTarget::summaryText() const
{
    if (m_source == LiveSource)
        return tr("Servidor do jogo detectado: %1").arg(m_label);
    // Must come before the plain region case, which would otherwise hide that a known server was
    // tried first. If both the live and the last server failed, the live one is named.
    if (m_source == RegionSource && !m_failed.isEmpty())
        return tr("Os relays não conseguiram medir até %2: medindo até a região do relay mais próximo (%1).")
            .arg(m_label, m_failed.first().label);
    if (m_source == RegionSource)
        return tr("Servidor do jogo ainda não visto: medindo até a região do relay mais próximo (%1).").arg(m_label);
    if (m_source == LastSource)
        return tr("Último servidor visto neste jogo: %1").arg(m_label);
    if (!hasGame())
        return tr("Selecione um jogo para o app medir as rotas até o servidor dele.");
    if (!m_failed.isEmpty() && m_failed.last().source == RegionSource)
        return tr("Os relays não conseguiram medir até a região %1. Por enquanto vale o ping até o relay.")
            .arg(m_failed.last().label);
    if (!m_failed.isEmpty())
        return tr("Os relays não conseguiram medir até %1. Por enquanto vale o ping até o relay.")
            .arg(m_failed.last().label);
    // Reached when a game is selected but there was nothing to try, for example with no remembered
    // server and no relay ping that leads to a region.
    return tr("Servidor deste jogo ainda não visto. Conecte uma vez: o app guarda o endereço durante a partida.");
}

void GameTarget::rebuildSummary()
{
    const QString text = summaryText();
    if (text == m_summary)
        return;
    m_summary = text;
    Q_EMIT summaryChanged();
}

void GameTarget::rebuildHint()
{
    QString text;
    // If any condition fails the text stays empty, which also withdraws an earlier hint, for
    // instance after disconnecting.
    if (m_connected && m_routeId > 0 && m_routes && m_routes->isRankedByTotal()) {
        const int bestId = m_routes->bestId();
        const int gain = routeGainMs(m_routes->timings(), m_routeId, bestId);
        // A gain of 9 ms shows nothing and 10 ms shows the hint, so small differences do not
        // prompt a reconnect.
        if (gain >= HintMinGainMs)
            text = tr("A rota %1 ficaria cerca de %2 ms mais rápida até este servidor. Desconecte e conecte de novo "
                      "para trocar.")
                       .arg(m_routes->routeLabel(bestId), QString::number(gain));
    }
    if (text == m_hint)
        return;
    m_hint = text;
    Q_EMIT hintChanged();
}

/*
 * Turns the live state of ten controllers into the values the routes page reads. Any watched
 * signal queues one pass, which copies the controllers into a RoutesFacts, derives a Shown, the
 * ranked rows and the recent rows from that copy, stores them, and only then signals what differs.
 * The property getters read the stored result and never a controller, so between a source's change
 * and the queued pass they still give the old values. The page's actions go the other way,
 * straight to the connection or the scanner, and their effects come back through the watched
 * signals.
 */
#include "routesview/RoutesView.h"

#include "games/GameDetector.h"
#include "games/GameModel.h"
#include "gameserver/AutoConnect.h"
#include "gameserver/GameLink.h"
#include "gameserver/GameTarget.h"
#include "relays/RouteChoice.h"
#include "relays/RouteModel.h"
#include "relays/RouteScanner.h"
#include "session/ConnectionController.h"
#include "sluicer/CaptureController.h"


// Every source pointer is used here without a check, and the clock is held by reference, so all of
// them must be set before construction and the clock must outlive this object. The direct refresh
// fills the getters at once instead of leaving defaults until the event loop turns; its signals
// reach nobody, as nothing can be connected yet.
RoutesView::RoutesView(RoutesViewSources sources, const AppClock& clock, QObject* parent)
    : QObject(parent)
    , m_sources(sources)
    , m_clock(clock)
{
    watchSources();
    refresh();
}

RoutesView::~RoutesView() = default;

QVariantList RoutesView::sessionSeries() const
{
    QVariantList series;
    series.reserve(m_shown.match.series.size());
    for (const int value : m_shown.match.series)
        series.append(value);
    return series;
}

void RoutesView::watchSources()
{
    // The lambda takes no arguments, so it fits every signal below whatever that signal carries;
    // the values are read later, in facts(). A new fact read there needs its signal connected
    // here, or the page stays stale until some other source changes.
    const auto taken = [this] { scheduleRefresh(); };
    ConnectionController* connection = m_sources.connection;
    connect(connection, &ConnectionController::connectedChanged, this, taken);
    connect(connection, &ConnectionController::busyChanged, this, taken);
    connect(connection, &ConnectionController::serverChanged, this, taken);
    connect(connection, &ConnectionController::statsChanged, this, taken);
    connect(connection, &ConnectionController::gameChanged, this, taken);
    connect(connection, &ConnectionController::gameRunningChanged, this, taken);
    connect(connection, &ConnectionController::pathsChanged, this, taken);
    connect(connection, &ConnectionController::routeFailureChanged, this, taken);
    connect(connection, &ConnectionController::tunnelStartingChanged, this, taken);
    connect(connection, &ConnectionController::carryingChanged, this, taken);
    connect(m_sources.routes, &RouteModel::countChanged, this, taken);
    connect(m_sources.routes, &RouteModel::timingsChanged, this, taken);
    connect(m_sources.routes, &RouteModel::loadedChanged, this, taken);
    connect(m_sources.choice, &RouteChoice::changed, this, taken);
    connect(m_sources.scanner, &RouteScanner::scanningChanged, this, taken);
    connect(m_sources.gameLink, &GameLink::connectionsChanged, this, taken);
    connect(m_sources.gameLink, &GameLink::pingChanged, this, taken);
    GameTarget* target = m_sources.target;
    connect(target, &GameTarget::gameChanged, this, taken);
    connect(target, &GameTarget::summaryChanged, this, taken);
    connect(target, &GameTarget::probingChanged, this, taken);
    connect(target, &GameTarget::hintChanged, this, taken);
    connect(target, &GameTarget::liveChanged, this, taken);
    connect(target, &GameTarget::recentChanged, this, taken);
    connect(m_sources.capture, &CaptureController::tcpNoteChanged, this, taken);
    connect(m_sources.autoConnect, &AutoConnect::enabledChanged, this, taken);
    connect(m_sources.autoConnect, &AutoConnect::gamesChanged, this, taken);
    connect(m_sources.autoConnect, &AutoConnect::directNoteChanged, this, taken);
    connect(m_sources.games, &GameModel::countChanged, this, taken);
    connect(m_sources.games, &GameModel::quickAccessChanged, this, taken);
    connect(m_sources.games, &GameModel::modelReset, this, taken);
    connect(m_sources.detector, &GameDetector::runningGameChanged, this, taken);
}

void RoutesView::scheduleRefresh()
{
    // If connectedChanged, serverChanged and pathsChanged fire in one turn, the first sets the
    // flag and posts the call, the other two return here, and one refresh covers all three.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // With this object as the context, a call still waiting when the object is destroyed is
    // dropped, so the captured pointer is not used afterwards.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, not after: a source that signals while the refresh runs
            // then queues another pass, where a flag still set would swallow that change.
            m_refreshQueued = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void RoutesView::refresh()
{
    const RoutesFacts current = facts();
    const Shown shown = shownFor(current);
    // Both comparisons need the previous values, so they come before m_shown is overwritten.
    const bool seriesChanged = shown.match.series != m_shown.match.series;
    const bool shownChanged = !(shown == m_shown);
    m_shown = shown;

    std::optional<RankedRoutes::InUse> inUse;
    // A row is marked as in use only when the route is carrying and the connection's server was
    // also found among the relays; otherwise inUse stays empty and the rows are built without one.
    if (shown.selection.carrying && current.inUse)
        inUse = RankedRoutes::InUse{current.inUse->id, shown.legs};
    const QList<RankedRoutes::Row> routes = RankedRoutes::rows(rankedRoutes(), current.scanning, inUse);
    const bool routesMoved = routes != m_routes;
    m_routes = routes;

    // All three stores are updated before the first signal, so a slot that reads any property sees
    // values from one and the same pass.
    m_recentGames.setRows(recentRows(current));
    if (shownChanged)
        emit changed();
    if (seriesChanged)
        emit sessionSeriesChanged();
    if (routesMoved)
        emit routesChanged();
}

// The order matters: the selection comes first because most of the later values are decided from
// it, and the legs precede the match and the path, which take them as input.
RoutesView::Shown RoutesView::shownFor(const RoutesFacts& facts) const
{
    Shown shown;
    shown.gameCover = m_sources.games->find(facts.gameName).value(QStringLiteral("cover")).toString();
    shown.selection = RouteSelection::from(facts);
    shown.legs = RouteLegs::from(facts, shown.selection);
    shown.figure = RouteFigure::from(facts, shown.selection);
    shown.control = RouteControl::from(facts, shown.selection);
    shown.autoSwitch = GameAutoSwitch::from(facts);
    shown.match = MatchFigures::from(facts, shown.selection, shown.legs);
    shown.path = ConnectionPath::from(facts, shown.selection, shown.legs);
    // The wall clock is an input besides the facts, so this value can change with no source
    // signalling; refreshTimes exists for that case.
    shown.server = GameServerDetails::from(facts, shown.selection, m_clock.wallMs());
    shown.upcomingLine = RankedRoutes::upcomingLine(m_sources.routes->upcoming());
    return shown;
}

// Keeps the model's order but leaves out any map that RouteEntry::fromMap refuses: three relays
// with one refused give two entries, so the length can differ from facts.routeCount.
QList<RouteEntry> RoutesView::rankedRoutes() const
{
    QList<RouteEntry> ranked;
    for (const QVariant& relay : m_sources.routes->ranked()) {
        if (const std::optional<RouteEntry> entry = RouteEntry::fromMap(relay.toMap()))
            ranked.append(*entry);
    }
    return ranked;
}

QList<RecentGameRow> RoutesView::recentRows(const RoutesFacts& facts) const
{
    QList<RecentGameRow> rows;
    for (const QVariant& game : m_sources.games->recent(RecentCount)) {
        const QVariantMap entry = game.toMap();
        // Asked for each row's own name; facts.gameAuto answers only for the current game.
        const bool gameAuto = m_sources.autoConnect->gameEnabled(entry.value(QStringLiteral("name")).toString());
        rows.append(RecentGameRow::from(entry, facts, gameAuto));
    }
    return rows;
}

// readSession must run before readAutomatic, which looks up the automatic switch by the
// facts.gameName filled there.
RoutesFacts RoutesView::facts() const
{
    RoutesFacts facts;
    readSession(facts);
    readRelays(facts);
    readGameServer(facts);
    readAutomatic(facts);
    return facts;
}

void RoutesView::readSession(RoutesFacts& facts) const
{
    const ConnectionController& connection = *m_sources.connection;
    facts.connected = connection.isConnected();
    facts.busy = connection.isBusy();
    facts.gameName = connection.gameName();
    facts.sessionGame = connection.sessionGame();
    facts.routeOnSelectedGame = connection.isRouteOnSelectedGame();
    facts.gameRunning = connection.isGameRunning();
    facts.pingMs = connection.pingMs();
    facts.jitterMs = connection.jitterMs();
    facts.lossPct = connection.lossPct();
    facts.sessionAvgMs = connection.sessionAvgMs();
    facts.worstPingMs = connection.worstPingMs();
    for (const QVariant& point : connection.sessionHistory())
        facts.sessionHistory.append(point.toInt());
    facts.pathCount = int(connection.pathLabels().size());
    facts.routeFailure = connection.routeFailure();
    facts.tunnelStarting = connection.isTunnelStarting();
    facts.carrying = connection.isCarrying();
}

void RoutesView::readRelays(RoutesFacts& facts) const
{
    const RouteModel& routes = *m_sources.routes;
    facts.automatic = m_sources.choice->automatic();
    // Both the chosen relay and the one in use are looked up in the same model, by different ids,
    // and either may end up empty; readers must test them before use.
    facts.selected = RouteEntry::fromMap(routes.byId(m_sources.choice->selectedId()));
    facts.inUse = RouteEntry::fromMap(routes.byId(m_sources.connection->serverId()));
    facts.routeCount = routes.count();
    facts.routesLoaded = routes.isLoaded();
    facts.scanning = m_sources.scanner->isScanning();
    facts.tcpNote = m_sources.capture->tcpNote();
    facts.tcpNoteWarns = m_sources.capture->tcpNoteIsWarning();
}

void RoutesView::readGameServer(RoutesFacts& facts) const
{
    const GameLink& link = *m_sources.gameLink;
    facts.linkLegMs = link.legMs();
    facts.linkRemembered = link.mainRemembered();
    facts.linkGame = link.game();
    facts.linkGameMs = link.gameMs();
    facts.linkSource = link.gameSource();
    facts.linkViaRoute = link.viaRoute();
    facts.linkMainServer = link.mainServer();
    facts.linkDirectMs = link.directMs();
    const GameTarget& target = *m_sources.target;
    facts.targetHasGame = target.hasGame();
    facts.probing = target.isProbing();
    facts.liveServer = target.liveServer();
    facts.hint = target.hint();
    facts.summary = target.summary();
    // A map lacking a key does not fail: the address becomes an empty string and the time 0.
    for (const QVariant& server : target.recentServers()) {
        const QVariantMap map = server.toMap();
        facts.recentServers.append({map.value(QStringLiteral("address")).toString(),
                                    map.value(QStringLiteral("seenAt")).toLongLong()});
    }
}

void RoutesView::readAutomatic(RoutesFacts& facts) const
{
    const AutoConnect& automatic = *m_sources.autoConnect;
    facts.autoEnabled = automatic.isEnabled();
    facts.gameAuto = automatic.gameEnabled(facts.gameName);
    facts.directNote = automatic.directNote();
    facts.runningGame = m_sources.detector->runningGame();
}

// Takes fresh facts instead of m_shown, which may lag by one event loop turn, so a click acts on
// the state as it is now.
void RoutesView::toggleRoute()
{
    const RouteSelection selection = RouteSelection::from(facts());
    // Tested before the chosen route, so the route can be turned off even when none is chosen.
    if (selection.here) {
        m_sources.connection->disconnect();
        return;
    }
    if (!selection.selected)
        return;
    const RouteEntry& route = *selection.selected;
    m_sources.connection->connectTo(route.id, RouteControl::connectLabel(route), route.host, route.udpPort);
}

void RoutesView::pageShown()
{
    // Asks the connection itself, not the selection's here flag, so a route that is on for another
    // game also prevents the scan.
    if (!m_sources.connection->isConnected() && !m_sources.scanner->isScanning())
        m_sources.scanner->rescan();
}

// Runs at once, outside the queue; a pass already queued still follows, and signals nothing if no
// value differs by then.
void RoutesView::refreshTimes()
{
    refresh();
}

void RoutesView::retranslate()
{
    refresh();
    // The recent games live in their own model, outside Shown, so the refresh's comparison does
    // not cover them and the model is told separately.
    m_recentGames.retranslate();
}

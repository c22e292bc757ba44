#pragma once

#include "common/AppClock.h"
#include "routesview/ConnectionPath.h"
#include "routesview/GameAutoSwitch.h"
#include "routesview/GameServerDetails.h"
#include "routesview/MatchFigures.h"
#include "routesview/RankedRoutes.h"
#include "routesview/RecentGamesModel.h"
#include "routesview/RouteControl.h"
#include "routesview/RouteFigure.h"
#include "routesview/RouteLegs.h"
#include "routesview/RouteSelection.h"
#include "routesview/RoutesFacts.h"

#include <QObject>
#include <QString>
#include <QVariantList>


class AutoConnect;
class CaptureController;
class ConnectionController;
class GameDetector;
class GameLink;
class GameModel;
class GameTarget;
class RouteChoice;
class RouteModel;
class RouteScanner;

// The controllers the routes page reads; none may be null.
struct RoutesViewSources {
    ConnectionController* connection = nullptr;
    RouteModel* routes = nullptr;
    RouteChoice* choice = nullptr;
    RouteScanner* scanner = nullptr;
    GameTarget* target = nullptr;
    GameLink* gameLink = nullptr;
    AutoConnect* autoConnect = nullptr;
    CaptureController* capture = nullptr;
    GameModel* games = nullptr;
    GameDetector* detector = nullptr;
};

// What the routes page shows, decided from the controllers: the header's
// route control and status, the match's figures, the connection path, the
// ranked routes, the game server's details and the recent games; and the
// route's figure, which the dashboard shows too and both pages hand to their
// comparison with direct play as its estimate. The pages lay these out and
// decide nothing; the rules live in the value classes beside this one, over
// one RoutesFacts taken from the controllers.
//
// Every change of a source is taken on the next turn of the event loop, once
// for a burst of them: a page's own click (a switch on a recent game's row)
// then never sees its row rebuilt under it. Each property signals only when
// its value changed. GUI thread only.
class RoutesView : public QObject {
    Q_OBJECT
    Q_PROPERTY(RecentGamesModel* recentGames READ recentGames CONSTANT)
    // the header
    Q_PROPERTY(QString gameCover READ gameCover NOTIFY changed)
    // The route is on for the game on screen.
    Q_PROPERTY(bool here READ here NOTIFY changed)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY changed)
    // Why the button cannot act, for its tooltip; empty when it can. The
    // status line says it in the page.
    Q_PROPERTY(QString connectHint READ connectHint NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool statusWarns READ statusWarns NOTIFY changed)
    Q_PROPERTY(bool gameAuto READ gameAuto NOTIFY changed)
    Q_PROPERTY(bool gameAutoLit READ gameAutoLit NOTIFY changed)
    Q_PROPERTY(QString gameAutoNote READ gameAutoNote NOTIFY changed)
    // the match; figures in ms, -1 when not measured
    Q_PROPERTY(int averageMs READ averageMs NOTIFY changed)
    Q_PROPERTY(QString averageNote READ averageNote NOTIFY changed)
    Q_PROPERTY(int worstMs READ worstMs NOTIFY changed)
    // "unstable", "fair", "good", "excellent", or empty while unknown.
    Q_PROPERTY(QString stability READ stability NOTIFY changed)
    Q_PROPERTY(QString stabilityText READ stabilityText NOTIFY changed)
    Q_PROPERTY(QString stabilityNote READ stabilityNote NOTIFY changed)
    Q_PROPERTY(QVariantList sessionSeries READ sessionSeries NOTIFY sessionSeriesChanged)
    Q_PROPERTY(QString chartEmptyText READ chartEmptyText NOTIFY changed)
    // the connection path
    Q_PROPERTY(int relayLegMs READ relayLegMs NOTIFY changed)
    Q_PROPERTY(QString relayLegPending READ relayLegPending NOTIFY changed)
    Q_PROPERTY(int gameLegMs READ gameLegMs NOTIFY changed)
    Q_PROPERTY(QString gameLegPending READ gameLegPending NOTIFY changed)
    // The path's total: both legs added, only when both are measured.
    Q_PROPERTY(int legTotalMs READ legTotalMs NOTIFY changed)
    Q_PROPERTY(QString relayName READ relayName NOTIFY changed)
    Q_PROPERTY(QString relaySublabel READ relaySublabel NOTIFY changed)
    Q_PROPERTY(QString relayFlag READ relayFlag NOTIFY changed)
    Q_PROPERTY(QString serverSublabel READ serverSublabel NOTIFY changed)
    Q_PROPERTY(QString news READ news NOTIFY changed)
    // "good", "warning" or "quiet".
    Q_PROPERTY(QString newsTone READ newsTone NOTIFY changed)
    Q_PROPERTY(QString routesInUse READ routesInUse NOTIFY changed)
    // The route's latency to the game, the one figure the dashboard and both
    // comparisons with direct play show for the route (RouteFigure), and how
    // it was come by: "", "estimate", "sum", "game", "first" or "lastCall".
    Q_PROPERTY(int routeMs READ routeMs NOTIFY changed)
    Q_PROPERTY(QString routeBasis READ routeBasis NOTIFY changed)
    // the route list: maps of "id", "flag", "name", "detail", "value",
    // "measured" and "inUse", in rank order
    Q_PROPERTY(QVariantList routes READ routes NOTIFY routesChanged)
    Q_PROPERTY(QString upcomingLine READ upcomingLine NOTIFY changed)
    // the game server
    Q_PROPERTY(QString inUseServer READ inUseServer NOTIFY changed)
    Q_PROPERTY(bool inUseKnown READ inUseKnown NOTIFY changed)
    Q_PROPERTY(QString lastServer READ lastServer NOTIFY changed)
    Q_PROPERTY(bool lastServerKnown READ lastServerKnown NOTIFY changed)
    Q_PROPERTY(QString relayAddress READ relayAddress NOTIFY changed)
    Q_PROPERTY(bool relayKnown READ relayKnown NOTIFY changed)

public:
    // The recent games the column lists at most.
    static constexpr int RecentCount = 30;

    // clock: its wall reading says how long ago a server was seen.
    RoutesView(RoutesViewSources sources, const AppClock& clock, QObject* parent = nullptr);
    ~RoutesView() override;

    RecentGamesModel* recentGames() { return &m_recentGames; }
    QString gameCover() const { return m_shown.gameCover; }
    bool here() const { return m_shown.selection.here; }
    bool canConnect() const { return m_shown.control.canConnect; }
    QString connectHint() const { return m_shown.control.hint; }
    QString statusText() const { return m_shown.control.statusText; }
    bool statusWarns() const { return m_shown.control.statusWarns; }
    bool gameAuto() const { return m_shown.autoSwitch.on; }
    bool gameAutoLit() const { return m_shown.autoSwitch.lit; }
    QString gameAutoNote() const { return m_shown.autoSwitch.note; }
    int averageMs() const { return m_shown.match.averageMs; }
    QString averageNote() const { return m_shown.match.averageNote; }
    int worstMs() const { return m_shown.match.worstMs; }
    QString stability() const { return MatchFigures::stabilityWord(m_shown.match.stability); }
    QString stabilityText() const { return MatchFigures::stabilityText(m_shown.match.stability); }
    QString stabilityNote() const { return m_shown.match.stabilityNote; }
    QVariantList sessionSeries() const;
    QString chartEmptyText() const { return m_shown.match.chartEmptyText; }
    int relayLegMs() const { return m_shown.legs.relayMs; }
    QString relayLegPending() const { return m_shown.path.relayLegPending; }
    int gameLegMs() const { return m_shown.legs.gameMs; }
    QString gameLegPending() const { return m_shown.path.gameLegPending; }
    int legTotalMs() const { return m_shown.legs.totalMs; }
    QString relayName() const { return m_shown.path.relayName; }
    QString relaySublabel() const { return m_shown.path.relaySublabel; }
    QString relayFlag() const { return m_shown.path.relayFlag; }
    QString serverSublabel() const { return m_shown.path.serverSublabel; }
    QString news() const { return m_shown.path.news; }
    QString newsTone() const { return ConnectionPath::toneWord(m_shown.path.newsTone); }
    QString routesInUse() const { return m_shown.path.routesInUse; }
    int routeMs() const { return m_shown.figure.ms; }
    QString routeBasis() const { return RouteFigure::basisWord(m_shown.figure.basis); }
    QVariantList routes() const { return RankedRoutes::maps(m_routes); }
    QString upcomingLine() const { return m_shown.upcomingLine; }
    QString inUseServer() const { return m_shown.server.inUse.text; }
    bool inUseKnown() const { return m_shown.server.inUse.known; }
    QString lastServer() const { return m_shown.server.lastConnection.text; }
    bool lastServerKnown() const { return m_shown.server.lastConnection.known; }
    QString relayAddress() const { return m_shown.server.relay.text; }
    bool relayKnown() const { return m_shown.server.relay.known; }

    // The sources as they are now.
    RoutesFacts facts() const;

    // Turns the route off for the game that holds it; on any other game,
    // connects the chosen route (nothing while none is chosen).
    Q_INVOKABLE void toggleRoute();
    // The page came into view: every relay is measured again, unless a route
    // is on (its session measures) or a scan already runs.
    Q_INVOKABLE void pageShown();
    // Reads the clock again, for how long ago servers were seen.
    Q_INVOKABLE void refreshTimes();

public Q_SLOTS:
    // The texts again, in the language now installed.
    void retranslate();

Q_SIGNALS:
    void changed();
    void sessionSeriesChanged();
    void routesChanged();

private:
    // Every value the page shows but the lists.
    struct Shown {
        QString gameCover;
        RouteSelection selection;
        RouteLegs legs;
        RouteFigure figure;
        RouteControl control;
        GameAutoSwitch autoSwitch;
        MatchFigures match;
        ConnectionPath path;
        GameServerDetails server;
        QString upcomingLine;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    void watchSources();
    void scheduleRefresh();
    void refresh();
    Shown shownFor(const RoutesFacts& facts) const;
    QList<RouteEntry> rankedRoutes() const;
    QList<RecentGameRow> recentRows(const RoutesFacts& facts) const;
    void readSession(RoutesFacts& facts) const;
    void readRelays(RoutesFacts& facts) const;
    void readGameServer(RoutesFacts& facts) const;
    void readAutomatic(RoutesFacts& facts) const;

    RoutesViewSources m_sources;
    const AppClock& m_clock;
    RecentGamesModel m_recentGames;
    Shown m_shown;
    QList<RankedRoutes::Row> m_routes;
    bool m_refreshQueued = false;
};

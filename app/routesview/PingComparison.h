#pragma once

#include <QCoreApplication>
#include <QString>

struct RouteSelection;
struct RoutesFacts;

// The game's ping without the route beside its ping through the route, the
// difference between them and a short note on what the figures mean or why
// one is missing, for the game on screen. While the route is on here the
// with-route figure is the route's one figure (RouteFigure), so the
// comparison never tells another number than the rest of the window; before,
// it is the estimate of the chosen route that the caller hands in.
//
// Two paths whose pings differ by no more than the normal jitter of the
// measurements count as even (5 % of the larger figure, never under 5 ms),
// so that two equal paths do not flip between a small gain and a small loss.
//
// The direct ping to a server can stop answering once the route is on, while
// the comparison must still be made against the ping "before": the last
// direct ping measured with no route on stands in, but only for a server of
// the same address. Its texts keep the comparison component's translation
// context.
class PingComparison {
    Q_DECLARE_TR_FUNCTIONS(PingCompare)

public:
    // The last direct ping measured while no route was on, and the IPv4
    // address of the server it was measured to.
    struct Baseline {
        int ms = -1;
        QString ip;
        friend bool operator==(const Baseline&, const Baseline&) = default;
    };

    // Which way the difference goes; None while there is none to show.
    enum class Difference { None, Gain, Loss, Even };

    // Where the route is on: here, for the game on screen; elsewhere, for
    // another game.
    bool here = false;
    bool elsewhere = false;
    // The link's measurements belong to the game on screen.
    bool mine = false;
    // The IPv4 address of the link's server, without its port; empty when
    // the link has none, or its figures are another game's.
    QString serverIp;
    // What the with-route figure is while the route is on here: a live ping
    // through the route, taken on the game's own traffic, only the server's
    // first answer (a notion, no comparison), or an estimate to the server of
    // the last call.
    bool liveRoute = false;
    bool measuredInGame = false;
    bool roughRoute = false;
    bool rememberedRoute = false;

    // in ms, -1 when there is none
    int directMs = -1;
    int routeMs = -1;
    // The with-route figure is an estimate, not a ping measured live.
    bool routeEstimated = true;
    // Both figures are there and tell gain from loss; gain is directMs -
    // routeMs then (positive: the route is faster), else 0.
    bool hasGain = false;
    int gain = 0;
    int tolerance = 5;
    Difference difference = Difference::None;
    // How far apart the two figures are, without a sign; -1 with no difference.
    int differenceMs = -1;
    // Empty: no note.
    QString note;

    // estimateMs: the chosen route's estimate to the game, -1 for none; it
    // never stands in while the route is on here.
    static PingComparison from(const RoutesFacts& facts, const RouteSelection& selection, int estimateMs,
                               const Baseline& baseline);
    // The baseline once the game's link has measured again: taken only with
    // no route on, for the game on screen and a known server.
    static Baseline baselineAfter(const RoutesFacts& facts, const Baseline& baseline);
    // How far apart two figures may be and still count as even.
    static int toleranceFor(int directMs, int routeMs);
    // "gain", "loss", "even", or empty for none.
    static QString differenceWord(Difference difference);

    friend bool operator==(const PingComparison&, const PingComparison&) = default;

private:
    static QString serverIpOf(const RoutesFacts& facts, bool elsewhere);
    void readFigures(const RoutesFacts& facts, const RouteSelection& selection, int estimateMs,
                     const Baseline& baseline);
    void compareFigures();
    static QString noteFor(const RoutesFacts& facts, const PingComparison& shown);
    static QString missingFigureNote(const RoutesFacts& facts, const PingComparison& shown);
    static QString comparedNote(const RoutesFacts& facts, const PingComparison& shown);
};

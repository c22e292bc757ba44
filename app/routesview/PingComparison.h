#pragma once

#include "routesview/RouteFigure.h"

#include <QCoreApplication>
#include <QString>

struct RouteSelection;
struct RoutesFacts;

// The game's ping without the route beside its ping through the route, the
// difference between them and a short note on what the figures mean or why
// one is missing, for the game on screen. The with-route figure is the
// route's one figure (RouteFigure), so the comparison never tells another
// number than the rest of the window.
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

    // in ms, -1 when there is none
    int directMs = -1;
    int routeMs = -1;
    // The with-route figure is an estimate, not a ping measured live.
    bool routeEstimated = true;
    Difference difference = Difference::None;
    // How far apart the two figures are, without a sign; -1 with no difference.
    int differenceMs = -1;
    // Empty: no note.
    QString note;

    static PingComparison from(const RoutesFacts& facts, const RouteSelection& selection, const RouteFigure& figure,
                               const Baseline& baseline);
    // The baseline once the game's link has measured again: taken only with
    // no route on, for the game on screen and a known server.
    static Baseline baselineAfter(const RoutesFacts& facts, const Baseline& baseline);
    // How far apart two figures may be and still count as even.
    static int tolerance(int directMs, int routeMs);
    // "gain", "loss", "even", or empty for none.
    static QString differenceWord(Difference difference);

    friend bool operator==(const PingComparison&, const PingComparison&) = default;

private:
    // What the rules read beyond the figures.
    struct Reading {
        bool here = false;
        bool elsewhere = false;
        QString serverIp;
        RouteFigure::Basis basis = RouteFigure::Basis::None;
        bool hasGain = false;
        int gain = 0;
    };

    static QString serverIpOf(const RoutesFacts& facts, bool elsewhere);
    static QString noteFor(const RoutesFacts& facts, const Reading& reading, const PingComparison& shown);
    static QString missingFigureNote(const RoutesFacts& facts, const Reading& reading, const PingComparison& shown);
    static QString comparedNote(const RoutesFacts& facts, const Reading& reading, const PingComparison& shown);
};

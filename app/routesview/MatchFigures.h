#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

struct RouteLegs;
struct RouteSelection;
struct RoutesFacts;

// How the match goes, for the performance panel: figures only while the
// route is on here and its tunnel carries the game, -1 (and no notes)
// otherwise; the relay's pings of a route still starting, or on without a
// tunnel, are no match played through it.
//
// The session measures pings to the relay; a measured leg from the relay to
// the game is added to the average, the worst moments and the chart, so they
// read as pings to the game. Jitter and loss describe the recent samples and
// get nothing added.
class MatchFigures {
    Q_DECLARE_TR_FUNCTIONS(MatchFigures)

public:
    // Stability's grades, worst first; Unknown while off here or without jitter.
    enum class Stability { Unknown, Unstable, Fair, Good, Excellent };

    int averageMs = -1;
    QString averageNote;
    int worstMs = -1;
    Stability stability = Stability::Unknown;
    QString stabilityNote;
    // The whole session, -1 where a point has no valid sample; empty off here.
    QList<int> series;
    // What the chart says while it has nothing to draw.
    QString chartEmptyText;

    static MatchFigures from(const RoutesFacts& facts, const RouteSelection& selection, const RouteLegs& legs);
    // A loss of -1 is no loss.
    static Stability grade(int jitterMs, int lossPct);
    // "--" while unknown.
    static QString stabilityText(Stability stability);
    // "unstable", "fair", "good", "excellent", or empty while unknown.
    static QString stabilityWord(Stability stability);

    friend bool operator==(const MatchFigures&, const MatchFigures&) = default;

private:
    void setNotes(const RoutesFacts& facts, const RouteSelection& selection, const RouteLegs& legs);
};

#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVariantMap>

struct RoutesFacts;

// One game of the recent-games column: whether it is the game on screen, the
// one the route is on for, running, or set to connect when it opens, and the
// status line that follows (the first of those that holds).
class RecentGameRow {
    Q_DECLARE_TR_FUNCTIONS(RecentGameRow)

public:
    // The status, in the order it is decided.
    enum class Status { Live, Open, Automatic, Manual };

    QString name;
    QString cover;
    bool current = false;
    // The route is on for this game; the session belongs to it.
    bool live = false;
    // The route is on for this game but its tunnel is not up yet.
    bool starting = false;
    // The route is on for this game and its tunnel carries it.
    bool carrying = false;
    // The game's own automatic switch.
    bool gameAuto = false;
    Status status = Status::Manual;

    // entry: a GameInfo map; gameAuto: the game's own switch.
    static RecentGameRow from(const QVariantMap& entry, const RoutesFacts& facts, bool gameAuto);

    QString statusText() const;
    // "live", "open", "auto" or "manual".
    QString statusWord() const;

    friend bool operator==(const RecentGameRow&, const RecentGameRow&) = default;
};

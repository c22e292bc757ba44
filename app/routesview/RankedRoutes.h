#pragma once

#include "routesview/RouteEntry.h"
#include "routesview/RouteLegs.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The route list's rows, in the order of RouteModel::ranked, and the line of
// places that will get a relay.
//
// A row's value is the figure the ranking used for it: its total while the
// ranking uses totals, else (or when it has no leg) its relay ping. While a
// scan runs every ping has just been cleared, so an unmeasured row is being
// measured. The detail splits the figure only when both halves are measured;
// otherwise it says where the relay stands.
//
// Scans stop while the route is on, so the route in use's scanned figures
// grow old while the session measures it live: its row shows the legs the
// connection path shows and their total, and is marked as in use. The
// order stays the ranking's.
class RankedRoutes {
    Q_DECLARE_TR_FUNCTIONS(RankedRoutes)

public:
    struct Row {
        int id = -1;
        QString flag;
        QString name;
        QString detail;
        QString value;
        bool measured = false;
        bool inUse = false;

        // "id", "flag", "name", "detail", "value", "measured", "inUse".
        QVariantMap toMap() const;
        friend bool operator==(const Row&, const Row&) = default;
    };

    // The route the session uses while it is on here, with its live legs.
    struct InUse {
        int id = -1;
        RouteLegs legs;
    };

    static Row row(const RouteEntry& route, bool scanning);
    static Row inUseRow(const RouteEntry& route, const RouteLegs& legs);
    static QList<Row> rows(const QList<RouteEntry>& ranked, bool scanning, const std::optional<InUse>& inUse = {});
    static QVariantList maps(const QList<Row>& rows);
    // "Em breve: …" over the places' names (city, else country), from
    // RouteModel::upcoming's maps; empty without places.
    static QString upcomingLine(const QVariantList& places);

private:
    // A row showing ms, "--" when it is not measured.
    static Row rowOf(const RouteEntry& route, int relayMs, int gameMs, int ms);
    static QString detail(const RouteEntry& route, int relayMs, int gameMs);
};

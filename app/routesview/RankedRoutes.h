#pragma once

#include "routesview/RouteEntry.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The route list's rows, in the order of RouteModel::ranked, and the line of
// places that will get a relay.
//
// A row's value is the figure the ranking used for it: its total while the
// ranking uses totals, else (or when it has no leg) its relay ping. While a
// scan runs every ping has just been cleared, so an unmeasured row is being
// measured. The detail splits the figure only when both halves are measured;
// otherwise it says where the relay stands.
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

        // "id", "flag", "name", "detail", "value", "measured".
        QVariantMap toMap() const;
        friend bool operator==(const Row&, const Row&) = default;
    };

    static Row row(const RouteEntry& route, bool scanning);
    static QList<Row> rows(const QList<RouteEntry>& ranked, bool scanning);
    static QVariantList maps(const QList<Row>& rows);
    // "Em breve: …" over the places' names (city, else country), from
    // RouteModel::upcoming's maps; empty without places.
    static QString upcomingLine(const QVariantList& places);

private:
    static QString detail(const RouteEntry& route);
};

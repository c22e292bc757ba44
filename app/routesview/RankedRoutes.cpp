#include "routesview/RankedRoutes.h"

#include <QStringList>

QVariantMap RankedRoutes::Row::toMap() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("flag"), flag},
        {QStringLiteral("name"), name},
        {QStringLiteral("detail"), detail},
        {QStringLiteral("value"), value},
        {QStringLiteral("measured"), measured},
    };
}

RankedRoutes::Row RankedRoutes::row(const RouteEntry& route, bool scanning)
{
    const int ms = route.shownMs >= 0 ? route.shownMs : route.pingMs;
    Row row;
    row.id = route.id;
    row.flag = route.flag;
    row.name = route.placeName();
    row.detail = detail(route);
    row.measured = ms >= 0;
    if (row.measured)
        row.value = QString::number(ms) + QStringLiteral(" ms");
    else
        row.value = scanning ? tr("medindo") : QStringLiteral("--");
    return row;
}

QList<RankedRoutes::Row> RankedRoutes::rows(const QList<RouteEntry>& ranked, bool scanning)
{
    QList<Row> rows;
    rows.reserve(ranked.size());
    for (const RouteEntry& route : ranked)
        rows.append(row(route, scanning));
    return rows;
}

QVariantList RankedRoutes::maps(const QList<Row>& rows)
{
    QVariantList maps;
    maps.reserve(rows.size());
    for (const Row& row : rows)
        maps.append(row.toMap());
    return maps;
}

QString RankedRoutes::upcomingLine(const QVariantList& places)
{
    QStringList names;
    for (const QVariant& place : places) {
        if (place.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = place.toMap();
        const QString city = map.value(QStringLiteral("city")).toString();
        names.append(city.isEmpty() ? map.value(QStringLiteral("country")).toString() : city);
    }
    if (names.isEmpty())
        return {};
    return tr("Em breve: %1").arg(names.join(QStringLiteral(", ")));
}

QString RankedRoutes::detail(const RouteEntry& route)
{
    if (route.pingMs >= 0 && route.legMs >= 0)
        return tr("relay %1 ms + jogo %2 ms").arg(route.pingMs).arg(route.legMs);
    QStringList parts{route.country, route.regionLabel};
    parts.removeAll(QString());
    return parts.join(QStringLiteral("  ·  "));
}

/*
 * Turns ranked relays into display rows, and rows into variant maps. rows picks a builder per
 * route: the one matching the in-use id gets its live legs through inUseRow, the others their
 * scanned figures through row. Both go through rowOf, which fills the shared fields and takes the
 * split or place text from detail. Nothing here sorts or keeps state, so the output follows the
 * input order.
 */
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
        {QStringLiteral("inUse"), inUse},
    };
}

RankedRoutes::Row RankedRoutes::row(const RouteEntry& route, bool scanning)
{
    // shownMs wins when it is set, otherwise the relay ping stands in. With shownMs -1, pingMs 40
    // and legMs 12 the value reads "40 ms" while the detail still splits 40 and 12.
    const int ms = route.shownMs >= 0 ? route.shownMs : route.pingMs;
    Row row = rowOf(route, route.pingMs, route.legMs, ms);
    // rowOf has already written "--"; it does not know about scans, so the scanning text is put in
    // here. inUseRow has no such step and keeps "--" when unmeasured.
    if (!row.measured)
        row.value = scanning ? tr("medindo") : QStringLiteral("--");
    return row;
}

RankedRoutes::Row RankedRoutes::inUseRow(const RouteEntry& route, const RouteLegs& legs)
{
    // Like every other row: the whole path when both legs are measured, else
    // the ping to the relay.
    Row row = rowOf(route, legs.relayMs, legs.gameMs, legs.totalMs >= 0 ? legs.totalMs : legs.relayMs);
    row.inUse = true;
    return row;
}

RankedRoutes::Row RankedRoutes::rowOf(const RouteEntry& route, int relayMs, int gameMs, int ms)
{
    Row row;
    row.id = route.id;
    row.flag = route.flag;
    row.name = route.placeName();
    row.detail = detail(route, relayMs, gameMs);
    row.measured = ms >= 0;
    row.value = row.measured ? QString::number(ms) + QStringLiteral(" ms") : QStringLiteral("--");
    return row;
}

QList<RankedRoutes::Row> RankedRoutes::rows(const QList<RouteEntry>& ranked, bool scanning,
                                            const std::optional<InUse>& inUse)
{
    QList<Row> rows;
    rows.reserve(ranked.size());
    // Without an in-use route each entry takes the scanned path. An in-use id that is not in the
    // list adds no row.
    for (const RouteEntry& route : ranked)
        rows.append(inUse && inUse->id == route.id ? inUseRow(route, inUse->legs) : row(route, scanning));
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
        // Entries that are not maps are skipped, so a list holding only such entries gives an
        // empty line, not a bare prefix.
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

QString RankedRoutes::detail(const RouteEntry& route, int relayMs, int gameMs)
{
    // Zero counts as measured; a single -1 is enough to fall back to the place text.
    if (relayMs >= 0 && gameMs >= 0)
        return tr("relay %1 ms + jogo %2 ms").arg(relayMs).arg(gameMs);
    // The region in the app's own words, in the current language; the
    // service's country text, in its own language, only where the app has
    // no region for the relay (the flag names the country anyway).
    return route.regionLabel.isEmpty() ? route.country : route.regionLabel;
}

/*
 * Reads a relay from a loosely typed map into a RouteEntry. fromMap insists on a numeric id and
 * tolerates gaps elsewhere: figure turns unusable numbers into -1 and text turns missing keys into
 * empty strings.
 */
#include "routesview/RouteEntry.h"

namespace {

bool isNumber(const QVariant& value)
{
    // The stored type decides, not convertibility: the text "42" is refused even though toInt
    // could parse it.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Anything that is not a measured figure (missing, text, negative) is -1.
int figure(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QLatin1String(key));
    // Zero is kept as a real figure; only negatives and non-numbers become -1.
    return isNumber(value) && value.toInt() >= 0 ? value.toInt() : -1;
}

QString text(const QVariantMap& map, const char* key)
{
    return map.value(QLatin1String(key)).toString();
}

} // namespace

std::optional<RouteEntry> RouteEntry::fromMap(const QVariantMap& map)
{
    const QVariant id = map.value(QStringLiteral("id"));
    // A missing key gives an invalid QVariant, which isNumber refuses, so an empty map ends here.
    if (!isNumber(id))
        return std::nullopt;
    RouteEntry entry;
    entry.id = id.toInt();
    entry.city = text(map, "city");
    entry.country = text(map, "country");
    entry.host = text(map, "host");
    entry.udpPort = figure(map, "udpPort");
    entry.pingMs = figure(map, "pingMs");
    entry.legMs = figure(map, "legMs");
    entry.shownMs = figure(map, "shownMs");
    entry.flag = text(map, "flag");
    entry.regionLabel = text(map, "regionLabel");
    return entry;
}

QString RouteEntry::placeName() const
{
    return city.isEmpty() ? country : city;
}

/*
 * Keeps the relay rows behind a Qt list model and publishes the best relay as measurements change.
 * A good reply to reload replaces the rows; setPing, resetPings and setLegs then write
 * measurements into them in place. Each such change runs updateBest, which raises the revision and
 * compares best id and ranking mode with those last published. The ranking itself comes from the
 * RouteRules functions, fed with one RouteTiming per row. Views read by role through data, other
 * callers through the maps of info, and both work out total, flag and region label at the moment
 * of reading.
 */
#include "relays/RouteModel.h"

#include "games/CatalogueFile.h"
#include "games/Countries.h"
#include "relays/RouteRules.h"
#include "service/ApiClient.h"
#include "service/GuardedCallback.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace {

const QString ServersPath = QStringLiteral("/api/servers");
const QString LabelSeparator = QStringLiteral(" · ");

// A country where relays are planned, in the order the routes page lists them.
struct UpcomingPlace {
    // This text has two uses in upcoming: untranslated it goes to countryCode, translated it is
    // shown. A changed spelling must still suit both.
    const char* country;
    const char* city;
    const char* region;
};

// QT_TRANSLATE_NOOP only marks the texts for extraction; the lookup happens in upcoming through
// tr, which searches the class's own context. The context named here must therefore stay
// "RouteModel".
constexpr UpcomingPlace UpcomingPlaces[] = {
    {QT_TRANSLATE_NOOP("RouteModel", "Estados Unidos"), QT_TRANSLATE_NOOP("RouteModel", "Miami"), "NA"},
    {QT_TRANSLATE_NOOP("RouteModel", "Chile"), QT_TRANSLATE_NOOP("RouteModel", "Santiago"), "SA"},
    {QT_TRANSLATE_NOOP("RouteModel", "Argentina"), QT_TRANSLATE_NOOP("RouteModel", "Buenos Aires"), "SA"},
    {QT_TRANSLATE_NOOP("RouteModel", "Colômbia"), QT_TRANSLATE_NOOP("RouteModel", "Bogotá"), "SA"},
    {QT_TRANSLATE_NOOP("RouteModel", "Peru"), QT_TRANSLATE_NOOP("RouteModel", "Lima"), "SA"},
    {QT_TRANSLATE_NOOP("RouteModel", "México"), QT_TRANSLATE_NOOP("RouteModel", "Cidade do México"), "NA"},
    {QT_TRANSLATE_NOOP("RouteModel", "Canadá"), QT_TRANSLATE_NOOP("RouteModel", "Toronto"), "NA"},
    {QT_TRANSLATE_NOOP("RouteModel", "Portugal"), QT_TRANSLATE_NOOP("RouteModel", "Lisboa"), "EU"},
    {QT_TRANSLATE_NOOP("RouteModel", "Espanha"), QT_TRANSLATE_NOOP("RouteModel", "Madri"), "EU"},
    {QT_TRANSLATE_NOOP("RouteModel", "Alemanha"), QT_TRANSLATE_NOOP("RouteModel", "Frankfurt"), "EU"},
    {QT_TRANSLATE_NOOP("RouteModel", "Reino Unido"), QT_TRANSLATE_NOOP("RouteModel", "Londres"), "EU"},
    {QT_TRANSLATE_NOOP("RouteModel", "França"), QT_TRANSLATE_NOOP("RouteModel", "Paris"), "EU"},
    {QT_TRANSLATE_NOOP("RouteModel", "Japão"), QT_TRANSLATE_NOOP("RouteModel", "Tóquio"), "AS"},
    {QT_TRANSLATE_NOOP("RouteModel", "Singapura"), QT_TRANSLATE_NOOP("RouteModel", "Singapura"), "AS"},
    {QT_TRANSLATE_NOOP("RouteModel", "Austrália"), QT_TRANSLATE_NOOP("RouteModel", "Sydney"), "OC"},
    {QT_TRANSLATE_NOOP("RouteModel", "África do Sul"), QT_TRANSLATE_NOOP("RouteModel", "Joanesburgo"), "AF"},
    {QT_TRANSLATE_NOOP("RouteModel", "Emirados Árabes Unidos"), QT_TRANSLATE_NOOP("RouteModel", "Dubai"), "ME"},
};

int wholeMember(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    // Only a JSON number counts: a port sent as the string "7000" reads as 0, like a missing one.
    return value.isDouble() ? wholeNumberOrZero(value.toDouble()) : 0;
}

QString textMember(const QJsonObject& object, QLatin1String key)
{
    return object.value(key).toString();
}

// Leaves pingMs and legMs at their default of -1, so each row of a new list starts unmeasured.
RouteRecord recordFrom(const QJsonObject& server)
{
    RouteRecord row;
    row.id = wholeMember(server, QLatin1String("id"));
    row.city = textMember(server, QLatin1String("city"));
    row.country = textMember(server, QLatin1String("country"));
    row.region = textMember(server, QLatin1String("region"));
    row.host = textMember(server, QLatin1String("host"));
    row.udpPort = wholeMember(server, QLatin1String("udp_port"));
    row.httpPort = wholeMember(server, QLatin1String("http_port"));
    return row;
}

RouteTiming timingOf(const RouteRecord& row)
{
    return RouteTiming{row.id, row.pingMs, row.legMs};
}

} // namespace

RouteModel::RouteModel(ApiClient* api, QObject* parent)
    : QAbstractListModel(parent)
    , m_api(api)
{
}

RouteModel::~RouteModel() = default;

int RouteModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RouteModel::data(const QModelIndex& index, int role) const
{
    // An index is only a snapshot of a position, so one kept from before the list shrank can point
    // past the end. An invalid index has no model and fails the first test.
    if (index.model() != this || index.column() != 0 || index.row() < 0 || index.row() >= count())
        return QVariant();
    const RouteRecord& row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case CityRole:
        return row.city;
    case CountryRole:
        return row.country;
    case RegionRole:
        return row.region;
    case HostRole:
        return row.host;
    case UdpPortRole:
        return row.udpPort;
    case HttpPortRole:
        return row.httpPort;
    case PingRole:
        return row.pingMs;
    case LegRole:
        return row.legMs;
    case TotalRole:
        // Derived from ping and leg on each read, so whoever changes either must announce
        // TotalRole too, as setPing, resetPings and setLegs do.
        return routeTotalMs(timingOf(row));
    case FlagRole:
        return countryCode(row.country);
    case RegionLabelRole:
        return regionLabelFor(row.region);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> RouteModel::roleNames() const
{
    return {
        {IdRole, "routeId"},
        {CityRole, "city"},
        {CountryRole, "country"},
        {RegionRole, "region"},
        {HostRole, "host"},
        {UdpPortRole, "udpPort"},
        {HttpPortRole, "httpPort"},
        {PingRole, "pingMs"},
        {LegRole, "legMs"},
        {TotalRole, "totalMs"},
        {FlagRole, "flag"},
        {RegionLabelRole, "regionLabel"},
    };
}

void RouteModel::reload()
{
    if (!m_api)
        return;
    m_api->get(ServersPath, guardedCallback(this, [this](const ApiResponse& response) { parseServers(response); }));
}

void RouteModel::parseServers(const ApiResponse& response)
{
    // A failed request keeps the list the user already has.
    if (!response.ok)
        return;
    // A missing "servers" member, or one that is not an array, reads as an empty array, so a good
    // reply without it empties the list.
    const QJsonArray servers = response.doc.object().value(QLatin1String("servers")).toArray();

    // The rows may change only between the begin and end calls, since attached views drop their
    // old indexes and read everything anew at the end.
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(servers.size());
    for (const QJsonValue& server : servers)
        m_rows.append(recordFrom(server.toObject()));
    endResetModel();

    m_loaded = true;
    emit loadedChanged();
    emit countChanged();
    // Runs before refreshed is emitted, so a scan started by that signal finds a best id that
    // already belongs to the new rows.
    updateBest();
    emit refreshed();
}

QVariantMap RouteModel::get(int row) const
{
    return row >= 0 && row < count() ? info(m_rows.at(row)) : QVariantMap();
}

QVariantMap RouteModel::byId(int id) const
{
    const RouteRecord* row = recordOf(id);
    return row ? info(*row) : QVariantMap();
}

QVariantList RouteModel::ranked() const
{
    const QList<RouteTiming> all = timings();
    // The same mode that rankRoutes derives from these timings, so the numbers shown agree with
    // the order. With one relay at ping 20 and leg 30, it shows 50, and a relay with only a ping
    // of 10 shows -1 and comes after it.
    const bool useTotals = hasAnyTotal(all);
    QVariantList list;
    list.reserve(all.size());
    for (const std::int32_t id : rankRoutes(all)) {
        const RouteRecord* row = recordOf(id);
        // No null check is needed: the ids were taken from these same rows just above.
        QVariantMap relay = info(*row);
        relay.insert(QStringLiteral("shownMs"), routeShownMs(timingOf(*row), useTotals));
        list.append(relay);
    }
    return list;
}

void RouteModel::resetPings()
{
    // Without rows, index(count() - 1) below would be an invalid index.
    if (m_rows.isEmpty())
        return;
    for (RouteRecord& row : m_rows)
        row.pingMs = -1;
    emit dataChanged(index(0), index(count() - 1), {PingRole, TotalRole});
    // With no ping left there is no total either, so this publishes -1 as the best id and turns
    // ranking by totals off until results arrive.
    updateBest();
}

int RouteModel::rowOf(int id) const
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), [id](const RouteRecord& row) { return row.id == id; });
    return found == m_rows.cend() ? -1 : static_cast<int>(std::distance(m_rows.cbegin(), found));
}

QVariantList RouteModel::upcoming() const
{
    // Compares codes rather than names, because the service may send a country as either.
    QSet<QString> served;
    for (const RouteRecord& row : m_rows)
        served.insert(countryCode(row.country));
    QVariantList places;
    for (const UpcomingPlace& place : UpcomingPlaces) {
        // Names such as "México" hold accented letters and need UTF-8; the region codes are plain
        // ASCII, so Latin-1 is enough for them.
        const QString code = countryCode(QString::fromUtf8(place.country));
        if (served.contains(code))
            continue;
        places.append(QVariantMap{
            {QStringLiteral("country"), tr(place.country)},
            {QStringLiteral("city"), tr(place.city)},
            {QStringLiteral("flag"), code},
            {QStringLiteral("regionLabel"), regionLabelFor(QString::fromLatin1(place.region))},
        });
    }
    return places;
}

void RouteModel::setPing(int id, int rtt)
{
    // A reload can replace the rows while a scan is still running, so a result may name a relay
    // that is gone.
    const int row = rowOf(id);
    if (row < 0)
        return;
    m_rows[row].pingMs = rtt;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {PingRole, TotalRole});
    updateBest();
}

QString RouteModel::routeLabel(int id) const
{
    const RouteRecord* row = recordOf(id);
    if (!row)
        return QString();
    if (row->city.isEmpty())
        return row->country;
    if (row->country.isEmpty())
        return row->city;
    return row->city + LabelSeparator + row->country;
}

QHash<int, int> RouteModel::pingById() const
{
    QHash<int, int> pings;
    for (const RouteRecord& row : m_rows) {
        // A ping of 0 counts as measured; only negative values mean there is none.
        if (row.pingMs >= 0)
            pings.insert(row.id, row.pingMs);
    }
    return pings;
}

void RouteModel::setLegs(const QHash<int, int>& legs)
{
    bool anyChanged = false;
    for (RouteRecord& row : m_rows) {
        const int leg = legs.value(row.id, -1);
        // Only collects whether something changed; the loop must still visit each row to store its
        // leg.
        anyChanged = anyChanged || leg != row.legMs;
        row.legMs = leg;
    }
    // An empty list also leaves here, so the index range below has at least one row.
    if (!anyChanged)
        return;
    emit dataChanged(index(0), index(count() - 1), {LegRole, TotalRole});
    updateBest();
}

QList<RouteTiming> RouteModel::timings() const
{
    QList<RouteTiming> list;
    list.reserve(m_rows.size());
    // Row order matters to the callers: the rules settle ties in favour of the earlier entry.
    std::transform(m_rows.cbegin(), m_rows.cend(), std::back_inserter(list), timingOf);
    return list;
}

void RouteModel::updateBest()
{
    ++m_revision;
    // Goes out while m_bestId and m_rankedByTotal still hold the previous result; code that needs
    // the new ones should wait for bestChanged.
    emit timingsChanged();
    const QList<RouteTiming> all = timings();
    const int best = bestRouteId(all);
    const bool byTotal = hasAnyTotal(all);
    // The mode is compared as well because it can change alone. If relay 3 leads with ping 20 and
    // then gets a leg of 30, it can still lead with total 50, yet the number to show is another
    // one.
    if (best == m_bestId && byTotal == m_rankedByTotal)
        return;
    m_bestId = best;
    m_rankedByTotal = byTotal;
    emit bestChanged();
}

QVariantMap RouteModel::info(const RouteRecord& row) const
{
    // The keys match roleNames except that the id is "id" here and "routeId" there. A new field
    // has to be added here, in roleNames and in data.
    return {
        {QStringLiteral("id"), row.id},
        {QStringLiteral("city"), row.city},
        {QStringLiteral("country"), row.country},
        {QStringLiteral("region"), row.region},
        {QStringLiteral("host"), row.host},
        {QStringLiteral("udpPort"), row.udpPort},
        {QStringLiteral("httpPort"), row.httpPort},
        {QStringLiteral("pingMs"), row.pingMs},
        {QStringLiteral("legMs"), row.legMs},
        {QStringLiteral("totalMs"), routeTotalMs(timingOf(row))},
        {QStringLiteral("flag"), countryCode(row.country)},
        {QStringLiteral("regionLabel"), regionLabelFor(row.region)},
    };
}

// The pointer leads into m_rows and holds only until the list is next replaced, so use it at once
// and do not store it.
const RouteRecord* RouteModel::recordOf(int id) const
{
    const int row = rowOf(id);
    return row < 0 ? nullptr : &m_rows.at(row);
}

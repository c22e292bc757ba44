#pragma once

#include "relays/RouteRecord.h"
#include "relays/RouteTiming.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>

class ApiClient;
struct ApiResponse;

// The service's relays (the routes the user can choose) with the latency
// measured to each: the ping from this computer to the relay, written by the
// relay scanner, and the leg from the relay on to the game's server, written
// by the game-target controller. Their sum is the relay's total, by which the
// relays are ranked as soon as any relay has one.
//
// The pages get relays as RouteInfo maps ("id", "city", "country", "region",
// "host", "udpPort", "httpPort", "pingMs", "legMs", "totalMs", "flag",
// "regionLabel"); the maps are copies, so bindings read `revision` and
// `count` to take them again after every measurement.
//
// Every good reply of the service replaces all rows, measurements included;
// a failed one leaves the list as it was. Texts from the service are plain
// text. GUI thread only: the scanner hands its pings over by queued calls.
class RouteModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The relay with the lowest total, or the lowest ping while no relay has a
    // total; -1 while no relay has either.
    Q_PROPERTY(int bestId READ bestId NOTIFY bestChanged)
    // Whether the ranking uses totals (some relay has ping and leg) or pings.
    Q_PROPERTY(bool rankedByTotal READ isRankedByTotal NOTIFY bestChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    // Goes up with every recomputation and never resets.
    Q_PROPERTY(int revision READ revision NOTIFY timingsChanged)

public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        CityRole,
        CountryRole,
        RegionRole,
        HostRole,
        UdpPortRole,
        HttpPortRole,
        PingRole,
        LegRole,
        TotalRole,
        FlagRole,
        RegionLabelRole,
    };
    Q_ENUM(Roles)

    // Without a client reload asks nothing.
    explicit RouteModel(ApiClient* api, QObject* parent = nullptr);
    ~RouteModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    int bestId() const { return m_bestId; }
    bool isRankedByTotal() const { return m_rankedByTotal; }
    bool isLoaded() const { return m_loaded; }
    int revision() const { return m_revision; }

    Q_INVOKABLE void reload();
    // Empty maps for an unknown row or id.
    Q_INVOKABLE QVariantMap get(int row) const;
    Q_INVOKABLE QVariantMap byId(int id) const;
    // Every relay in rank order, each with "shownMs": its total while the
    // ranking uses totals, else its ping; -1 when that is not measured.
    Q_INVOKABLE QVariantList ranked() const;
    // Every relay unmeasured again, before a new scan; legs stay.
    Q_INVOKABLE void resetPings();
    // The first row of the relay, or -1.
    Q_INVOKABLE int rowOf(int id) const;
    // Countries where the service plans relays but has none in the list yet,
    // as maps of "country", "city" (both translated), "flag" and "regionLabel".
    Q_INVOKABLE QVariantList upcoming() const;
    // The newest ping of a relay, -1 for a failed one; an unknown id is ignored.
    Q_INVOKABLE void setPing(int id, int rtt);

    // "City · Country", or whichever of the two the relay has; empty for an
    // unknown id.
    QString routeLabel(int id) const;
    // The measured pings only: relays without one are absent.
    QHash<int, int> pingById() const;
    // Every relay's leg: a relay the hash leaves out has none. Nothing is
    // signalled when no leg changes.
    void setLegs(const QHash<int, int>& legs);
    // One per row, in row order.
    QList<RouteTiming> timings() const;
    // Publishes a new revision, and the best relay and ranking mode when
    // either changed.
    void updateBest();

Q_SIGNALS:
    void countChanged();
    void bestChanged();
    void loadedChanged();
    // A new list arrived: the relay scanner measures it.
    void refreshed();
    void timingsChanged();

private:
    void parseServers(const ApiResponse& response);
    QVariantMap info(const RouteRecord& row) const;
    const RouteRecord* recordOf(int id) const;

    ApiClient* m_api = nullptr;
    QList<RouteRecord> m_rows;
    bool m_loaded = false;
    bool m_rankedByTotal = false;
    int m_bestId = -1;
    int m_revision = 0;
};

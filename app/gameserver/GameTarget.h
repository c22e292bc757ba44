#pragma once

#include "common/AppClock.h"
#include "gameserver/GameRegion.h"
#include "gameserver/GameTargetSeams.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <memory>

class QNetworkAccessManager;
class RouteModel;
class TicketManager;

// Which game server the relays measure toward, so that relays are ranked by
// the whole path (to the relay, plus the relay's leg on to the server): the
// server seen live in the game's traffic, else the last one remembered for
// the game, else a public endpoint in the region of the nearest relay. Each
// relay is asked for its leg through its ticketed probe; the legs go to the
// route model.
//
// Candidates are tried in that order within one generation; every change of
// game, live server or relay list starts a new one, and lookups or probe runs
// of an older generation are dropped (their answers still fill the leg
// cache). A leg key (relay host:port>target) has at most one probe in flight:
// runs that need the same leg meanwhile wait for its answer.
//
// The remembered servers live in the settings under "gameTarget/servers/<key>"
// as "address|seenAt" texts, newest first, at most five. GUI thread only.
class GameTarget : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasGame READ hasGame NOTIFY gameChanged)
    // "live", "last", "region", or empty while there is no target.
    Q_PROPERTY(QString source READ source NOTIFY targetChanged)
    // The target as "ip:port"; empty while there is none, or while its name
    // is looked up.
    Q_PROPERTY(QString address READ address NOTIFY targetChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)
    Q_PROPERTY(bool probing READ isProbing NOTIFY probingChanged)
    // While a route is on: the relay that would be clearly faster; else empty.
    Q_PROPERTY(QString hint READ hint NOTIFY hintChanged)
    Q_PROPERTY(QString liveServer READ liveServer NOTIFY liveChanged)
    // Maps of "address" and "seenAt" (ms since the epoch), newest first.
    Q_PROPERTY(QVariantList recentServers READ recentServers NOTIFY recentChanged)

public:
    static constexpr qint64 GoodLegMaxAgeMs = 600000;
    static constexpr qint64 FailedLegMaxAgeMs = 120000;
    static constexpr int MaxRecentServers = 5;
    static constexpr int HintMinGainMs = 10;

    struct TargetCandidate {
        QString source;
        QString host; // dotted IPv4 or a host name
        int port = 0;
        QString label;
    };
    struct RecentServer {
        QString address;
        qint64 seenAt = 0;
    };

    // tickets: the manager whose probe channel the legs are asked through;
    // without one the relays are asked without tickets. clock: its wall time
    // stamps the remembered servers and ages the legs; it outlives the
    // target. regions: where the relays measure toward while the game's
    // server is unknown.
    GameTarget(RouteModel* routes, TicketManager* tickets, const AppClock& clock, QList<GameRegion> regions,
               GameTargetSeams seams = {}, QObject* parent = nullptr);
    ~GameTarget() override;

    bool hasGame() const { return !m_gameKey.isEmpty(); }
    QString source() const { return m_source; }
    QString address() const { return m_address; }
    QString summary() const { return m_summary; }
    bool isProbing() const { return m_probing; }
    QString hint() const { return m_hint; }
    QString liveServer() const { return m_liveServer; }
    QVariantList recentServers() const;
    QString gameKey() const { return m_gameKey; }

    // Forgets every cached leg and starts over.
    Q_INVOKABLE void refresh();
    // The texts again, in the language now installed.
    void retranslate();

    // The key a game is remembered under: its profile's key, else the name
    // trimmed and lower-cased with anything but ASCII letters and digits as "-".
    static QString gameKeyFor(const QString& name);

public Q_SLOTS:
    void setGame(const QString& name);
    void setLiveServer(const QString& endpoint);
    void setSession(bool connected, int routeId);

Q_SIGNALS:
    void gameChanged();
    void targetChanged();
    void summaryChanged();
    void probingChanged();
    void hintChanged();
    void liveChanged();
    void recentChanged();

private:
    struct ProbeRun {
        int generation = 0;
        int candidate = 0;
        int asked = 0;
        int pending = 0;
        QHash<int, int> legs;
    };
    struct LegRequest {
        int relayId = 0;
        QString legKey;
        QUrl url;
    };
    struct CachedLeg {
        int ms = -1;
        qint64 at = 0;
    };
    // A run waiting for the answer of a leg in flight, for one relay.
    struct LegWaiter {
        std::shared_ptr<ProbeRun> run;
        int relayId = 0;
    };

    void loadRecent();
    void remember(const QString& address);
    void rebuildCandidates();
    QString nearestRegionKey() const;
    const GameRegion* regionByKey(const QString& key) const;
    void checkRegion();
    void tryCandidate(int index);
    void probeTarget(int index, const QString& ip);
    void sendProbes(const QList<LegRequest>& requests);
    void onLegAnswer(const QString& legKey, int ms);
    void finishRun(const ProbeRun& run);
    void failCandidate(int index);
    void clearLegs();
    void setTarget(const QString& source, const QString& address, const QString& label);
    void setProbing(bool probing);
    void rebuildSummary();
    void rebuildHint();
    QString summaryText() const;
    qint64 now() const;

    RouteModel* m_routes = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    TicketManager* m_tickets = nullptr;
    QList<GameRegion> m_regions;
    const AppClock& m_clock;
    std::unique_ptr<HostResolver> m_resolver;
    int m_probeLimitMs = 4000;

    QString m_gameKey;
    QString m_regionKey;
    QString m_liveServer;
    QList<RecentServer> m_recent;
    bool m_connected = false;
    int m_routeId = -1;
    QList<TargetCandidate> m_candidates;
    QList<TargetCandidate> m_failed;
    QHash<QString, CachedLeg> m_legCache;
    QHash<QString, QList<LegWaiter>> m_inFlight;
    int m_generation = 0;
    QString m_source;
    QString m_address;
    // The address the route model's legs belong to; empty while it holds none.
    QString m_legsAddress;
    QString m_label;
    QString m_summary;
    QString m_hint;
    bool m_probing = false;
};

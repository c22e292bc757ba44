#pragma once

#include "common/AppClock.h"
#include "gameserver/AutoConnectSeams.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>

class ConnectionController;
class GameDetector;
class RouteChoice;
class RouteModel;

// Turns the route on by itself when a game runs, or keeps the game direct
// when the best route does not beat direct play, and ends or replaces a route
// that keeps a voice chat or browser clearly slower than direct.
//
// For one running game:
//
//   no wait ─► waiting (8 s for pings, 15 s at most) ─┬─► direct (note shown, rechecked every 30 s)
//                                                     └─► connecting ─► connected (watchdog) ─► ended
//
// A session that ends while its game keeps running leaves that game
// suppressed: it is not connected again until it restarts or the user turns
// the feature (or the game) on again. Game names are compared trimmed and in
// lower case.
//
// It measures nothing itself: the composition installs providers that read
// the latest measurements from GameFollow; any of them may be missing. GUI
// thread only.
class AutoConnect : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    // Goes up with every change of the games the feature is off for.
    Q_PROPERTY(int revision READ revision NOTIFY gamesChanged)
    // Why the running game plays direct, or why a route was turned off;
    // empty most of the time.
    Q_PROPERTY(QString directNote READ directNote NOTIFY directNoteChanged)

public:
    // A latency in ms, -1 while unknown.
    using PingProvider = std::function<int()>;
    using LiveProvider = std::function<bool()>;

    static constexpr std::chrono::milliseconds PingWait{8000};
    static constexpr std::chrono::milliseconds LongestWait{15000};
    // The wait's checks come just after its limits.
    static constexpr std::chrono::milliseconds PingWaitCheck{8050};
    static constexpr std::chrono::milliseconds LongestWaitCheck{15050};
    static constexpr std::chrono::milliseconds DirectRecheck{30000};
    static constexpr std::chrono::milliseconds SlowFor{60000};
    static constexpr std::chrono::milliseconds SlowCheck{60100};
    // How much a route must beat direct by: at first, and once direct won.
    static constexpr int FirstMarginMs = 3;
    static constexpr int DirectMarginMs = 8;

    // The waits are counted on the clock's wall time; the clock outlives this.
    AutoConnect(GameDetector* detector, ConnectionController* connection, RouteModel* routes, RouteChoice* choice,
                const AppClock& clock, AutoConnectSeams seams = {}, QObject* parent = nullptr);
    ~AutoConnect() override;

    // The running game's direct latency.
    void setDirectPing(PingProvider provider) { m_directPing = std::move(provider); }
    // The running game's latency through the current session's route.
    void setRouteGamePing(PingProvider provider) { m_routeGamePing = std::move(provider); }
    // Whether the game's server is known from its live traffic.
    void setTargetLive(LiveProvider provider) { m_targetLive = std::move(provider); }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int revision() const { return m_revision; }
    QString directNote() const { return m_directNote; }

    Q_INVOKABLE bool gameEnabled(const QString& name) const;
    Q_INVOKABLE void setGameEnabled(const QString& name, bool enabled);

    static QString gameKey(const QString& name) { return name.trimmed().toLower(); }

public Q_SLOTS:
    // Decides now: selects the running game, waits for the relays' latencies,
    // then connects or stays direct; while a route is on, watches it.
    void evaluate();

Q_SIGNALS:
    void enabledChanged();
    void gamesChanged();
    void directNoteChanged();

private:
    void decide();
    // True when the running game stays direct for now.
    bool stayDirect(const QString& game, int direct, int routeId, int routeTotal);
    void connectRoute(const QString& game, bool automatic, qint64 waited, int direct, const QVariantMap& route);
    void checkRouteFix();
    void onRunningGameChanged();
    void onConnectedChanged();
    void onBusyChanged();
    void setDirectNote(const QString& text);
    void storeOffGames() const;
    qint64 now() const;
    // A single shot that dies with this object.
    void runAfter(std::chrono::milliseconds delay, std::function<void()> expired);

    GameDetector* m_detector = nullptr;
    ConnectionController* m_connection = nullptr;
    RouteModel* m_routes = nullptr;
    RouteChoice* m_choice = nullptr;
    const AppClock& m_clock;
    AutoConnectSeams m_seams;
    PingProvider m_directPing;
    PingProvider m_routeGamePing;
    LiveProvider m_targetLive;

    bool m_enabled = true;
    QSet<QString> m_offGames;
    int m_revision = 0;
    QString m_autoGame;
    QString m_suppressedGame;
    qint64 m_waitStart = 0;
    bool m_directMode = false;
    bool m_recheckPending = false;
    qint64 m_slowSince = 0;
    QString m_lastFixedGame;
    QString m_directNote;
    // Selecting the game sets the route choice's signals off inside a
    // decision; the decision already reads what they announce, so a trigger
    // inside it is dropped rather than deciding (and connecting) twice.
    bool m_deciding = false;
};

#pragma once

#include "common/AppClock.h"
#include "gameserver/GameLinkSeams.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <optional>

class CaptureController;
class ConnectionController;
class GameDetector;
class QNetworkAccessManager;
class QTimer;
class RouteModel;
class TicketManager;
struct GameProfile;

// Follows the game the user plays: once a tick it finds the game's processes
// and the IPv4 connections they hold (their established TCP connections,
// plus the game server sluicer reports while a route is on), picks the one
// that is the game's server (the main endpoint) and measures three latencies
// to it: direct from this computer, the route's relay's leg to it, and what
// the game experiences (through the route when the route carries it).
//
// A tick never waits: direct measurements run on the thread pool, at most one
// per direct-probe key at a time (every host but a voice server shares one
// key per ip), and relay legs are asked through the ticketed relay probe and
// reused for 10 s (5 s after a failure). -1 is a failed or missing figure; a
// row's "pingMs" is -2 until its first result. GUI thread only.
class GameLink : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList connections READ connections NOTIFY connectionsChanged)
    Q_PROPERTY(QString mainServer READ mainServer NOTIFY connectionsChanged)
    Q_PROPERTY(bool viaRoute READ viaRoute NOTIFY connectionsChanged)
    Q_PROPERTY(bool gameRunning READ gameRunning NOTIFY connectionsChanged)
    Q_PROPERTY(QString game READ game NOTIFY connectionsChanged)
    Q_PROPERTY(bool mainRemembered READ mainRemembered NOTIFY connectionsChanged)
    Q_PROPERTY(int directMs READ directMs NOTIFY pingChanged)
    Q_PROPERTY(int gameMs READ gameMs NOTIFY pingChanged)
    Q_PROPERTY(int legMs READ legMs NOTIFY pingChanged)
    Q_PROPERTY(QString gameSource READ gameSource NOTIFY pingChanged)
    Q_PROPERTY(QVariantList directHistory READ directHistory NOTIFY pingChanged)
    Q_PROPERTY(QVariantList gameHistory READ gameHistory NOTIFY pingChanged)

public:
    static constexpr int HistoryLength = 60;
    static constexpr qint64 ProbeSpacingMs = 5000;
    static constexpr qint64 GoodLegReuseMs = 10000;
    static constexpr qint64 FailedLegRetryMs = 5000;
    static constexpr int RelayProbeLimitMs = 4000;

    // What a tick reads and asks, fixed for the link's life; any may be
    // missing. Without a detector a game without a profile has no
    // processes; without tickets the relays are asked without them.
    struct Peers {
        CaptureController* capture = nullptr;
        ConnectionController* connection = nullptr;
        RouteModel* routes = nullptr;
        GameDetector* detector = nullptr;
        TicketManager* tickets = nullptr;
    };

    // Probe spacing, the legs' reuse and the connections' first sight are
    // counted on the clock's wall time; the clock outlives the link.
    GameLink(const Peers& peers, const AppClock& clock, GameLinkSeams seams = {}, QObject* parent = nullptr);
    ~GameLink() override;

    // The server remembered for a game, "address:port": followed while the
    // game runs without a live connection when it is a voice server.
    void setRememberedGame(const QString& game) { m_rememberedGame = game; }
    void setRememberedServer(const QString& server) { m_rememberedServer = server; }
    QString rememberedGame() const { return m_rememberedGame; }
    QString rememberedServer() const { return m_rememberedServer; }

    // Ticks once now, then every intervalMs.
    void start(int intervalMs);
    // One tick; the timer's work.
    void tick();

    // The job's body on a pool thread: measures and hands the result back.
    static int directProbeTask(const DirectProbeJob& job);

    QVariantList connections() const { return m_connections; }
    QString mainServer() const { return m_mainServer; }
    bool viaRoute() const { return m_viaRoute; }
    bool gameRunning() const { return m_gameRunning; }
    QString game() const { return m_game; }
    bool mainRemembered() const { return m_mainRemembered; }
    int directMs() const { return m_directMs; }
    int gameMs() const { return m_gameMs; }
    int legMs() const { return m_legMs; }
    QString gameSource() const { return m_gameSource; }
    QVariantList directHistory() const { return m_directHistory; }
    QVariantList gameHistory() const { return m_gameHistory; }

signals:
    void connectionsChanged();
    void pingChanged();

public:
    struct Endpoint {
        QString ip;
        int port = 0;
        bool tcp = false;
        bool gamePort = false;
        bool viaRoute = false;
        QString address() const { return ip + QLatin1Char(':') + QString::number(port); }
    };

private:
    struct VoiceWindow {
        QList<int> samples;
        int failures = 0;
    };
    struct LegCacheEntry {
        int ms = -1;
        qint64 answeredAt = 0;
        bool inFlight = false;
    };
    struct LegRequest {
        QString key;
        int relayId = 0;
        QString host;
        int httpPort = 0;
        QString ip;
        QList<int> ports;
        bool voice = false;
    };
    struct Figures {
        int gameMs = -1;
        int legMs = -1;
        QString source;
    };
    // sluicer's game server; an empty address when there is none to use.
    struct CaptureServer {
        QString address;
        int port = 0;
        bool tcp = false;
    };
    // sluicer's round trip to the game's server; echo when an echo answered it.
    struct GameRtt {
        int ms = -1;
        bool echo = false;
    };

    void fillSeams(GameLinkSeams seams);
    GameLinkInputs readInputs() const;

    // The steps of a tick, in the order they run.
    static QString watchedGame(const GameLinkInputs& in);
    QSet<quint32> gamePids(const QString& game, const GameProfile* profile) const;
    QList<Endpoint> tcpEndpoints(const QSet<quint32>& pids) const;
    static CaptureServer captureServer(const GameLinkInputs& in, const GameProfile* profile);
    static void addCaptureServer(QList<Endpoint>& endpoints, const CaptureServer& server);
    static void markGamePorts(QList<Endpoint>& endpoints, const GameProfile* profile);
    static void markViaRoute(QList<Endpoint>& endpoints, const GameLinkInputs& in, const QString& server);
    static bool moveMainFirst(QList<Endpoint>& endpoints, const QString& server);
    static bool isVoiceAllowed(const GameLinkInputs& in);
    void probeEndpoints(const QList<Endpoint>& endpoints, bool hasMain, const GameProfile* profile,
                        bool voiceAllowed, qint64 now);
    QVariantList connectionRows(const QList<Endpoint>& endpoints, bool hasMain, const GameProfile* profile,
                                qint64 now);
    std::optional<Endpoint> rememberedVoiceServer(const QString& watched, const GameProfile* profile,
                                                  bool voiceAllowed, qint64 now);
    void publishConnections(const QVariantList& rows, const QString& mainServer, bool viaRoute, bool running,
                            const QString& watched, bool remembered);
    void publishFigures(const GameLinkInputs& in, const Endpoint* main, const std::optional<Endpoint>& remembered,
                        const GameProfile* profile, const QString& server, const QString& mainServer, qint64 now);
    int directResult(const Endpoint* main, bool mainVoice, const std::optional<Endpoint>& remembered) const;
    int legResult(const QVariantMap& relay, const Endpoint* main, bool mainVoice,
                  const std::optional<Endpoint>& remembered, qint64 now);
    static GameRtt sluicerGameRtt(const GameLinkInputs& in, const Endpoint* main, const QString& server);
    void keepEchoLeg(Figures& figures, const QString& mainServer);

    bool isProbeDue(const QString& key, qint64 now) const;
    void startDirectProbe(const Endpoint& endpoint, bool voice, qint64 now);
    void takeDirectResult(const QString& key, int ms, bool voice);
    int relayLeg(const QVariantMap& relay, const Endpoint& endpoint, bool voice, qint64 now);
    void askLeg(const LegRequest& request, int index);
    void takeLeg(const LegRequest& request, int index, int ms);
    void record(const Figures& figures, int directMs, const Endpoint* main, const GameLinkInputs& in,
                int relayValue);

    static bool isVoice(const GameProfile* profile, const Endpoint& endpoint);
    static QString directKey(const Endpoint& endpoint, bool voice);
    static int windowMedian(VoiceWindow& window, int sample);
    static Figures combine(bool viaRoute, int relayValue, int leg, int direct, int measured, bool echo,
                           int relayAvg, int sluicerRtt);
    static Figures rememberedEstimate(int relayValue, int relayAvg, int leg);

    CaptureController* m_capture = nullptr;
    ConnectionController* m_connection = nullptr;
    GameDetector* m_detector = nullptr;
    RouteModel* m_routes = nullptr;
    TicketManager* m_tickets = nullptr;
    const AppClock& m_clock;
    QTimer* m_timer = nullptr;
    QVariantList m_connections;
    QString m_mainServer;
    bool m_viaRoute = false;
    bool m_gameRunning = false;
    int m_directMs = -1;
    int m_gameMs = -1;
    int m_legMs = -1;
    QString m_gameSource;
    QString m_game;
    QString m_rememberedServer;
    QString m_rememberedGame;
    bool m_mainRemembered = false;
    int m_echoLegMs = -1;
    QString m_echoLegServer;
    QVariantList m_directHistory;
    QVariantList m_gameHistory;
    QHash<QString, int> m_directResults;
    QHash<QString, qint64> m_lastDirectProbe;
    QSet<QString> m_probesInFlight;
    QHash<QString, VoiceWindow> m_voiceWindows;
    QHash<QString, qint64> m_firstSeen;
    QNetworkAccessManager* m_network = nullptr;
    QHash<QString, LegCacheEntry> m_legCache;
    GameLinkSeams m_seams;
};

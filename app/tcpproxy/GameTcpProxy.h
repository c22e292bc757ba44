#pragma once

#include "tcpproxy/LoopbackPeerChecks.h"
#include "tickets/TunnelTicket.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdint>

// Carries the game's redirected TCP connections to the exit relay: sluicer
// sends each new connection of the game to our listener on 127.0.0.1, its
// query server tells where it was going, and each connection travels in its
// own encrypted relay stream.
//
// Threads: the GUI thread starts, stops, renews and reads the counters; the
// proxy thread ("GameTcpProxy", started by the first start() and kept until
// destruction) owns the listener, every session and all stream crypto. start()
// and stop() wait for the proxy thread; they are never called on it.
class GameTcpProxy : public QObject {
    Q_OBJECT

public:
    class Worker;
    class Session;

    struct Options {
        LoopbackPeerCheck isTrustedQueryServer = isRootQueryServer;
        // From the start of the destination query to its answer.
        std::chrono::milliseconds queryLimit{2000};
        // From the start of the relay connection to the end of the handshake,
        // and from a frame's first bytes to its last: a relay that stops
        // midway would otherwise hold the game's connection for ever.
        std::chrono::milliseconds relayLimit{8000};
        // Who may have a game connection carried; the others are reset unasked.
        LoopbackPeerCheck isTrustedGameClient = isSluicerClient;
    };

    explicit GameTcpProxy(QObject* parent = nullptr);
    GameTcpProxy(Options options, QObject* parent);
    ~GameTcpProxy() override;

    // Stops, then listens on 127.0.0.1 at `listenPort` (0: a port of the
    // system's choice) for connections to carry to the relay. False (idle)
    // for an empty host, a relay port outside 1..65535, an invalid ticket or a
    // port that cannot be bound. Zeroes the accepted, relayed and failed
    // counts.
    bool start(const QString& relayHost, int relayPort, const TunnelTicket& ticket, int listenPort, int queryPort);
    // Ends every session and the listener; idle afterwards.
    void stop();
    // The next sessions use a valid ticket; established sessions of the same
    // relay session pass its blob on to the relay. Ignored while the proxy
    // thread has never run.
    void renewTicket(const TunnelTicket& ticket);

    // "a.b.c.d:port" of each established session still alive, a destination
    // once per session, sorted.
    QStringList destinations() const;
    int listeningPort() const { return m_listeningPort.load(); }
    int acceptedCount() const { return m_accepted.load(); }
    int relayedCount() const { return m_relayed.load(); }
    int failedCount() const { return m_failed.load(); }
    int activeCount() const { return m_active.load(); }

private:
    friend class Worker;
    friend class Session;

    void addDestination(const QString& destination);
    void removeDestination(const QString& destination);

    const Options m_options;
    QThread* m_thread; // child of the proxy
    Worker* m_worker = nullptr;

    std::atomic<std::int32_t> m_listeningPort{0};
    std::atomic<std::int32_t> m_accepted{0};
    std::atomic<std::int32_t> m_relayed{0};
    std::atomic<std::int32_t> m_failed{0};
    std::atomic<std::int32_t> m_active{0};

    mutable QMutex m_destinationsLock;
    QHash<QString, std::int32_t> m_destinations; // guarded by m_destinationsLock
};

#pragma once

#include "games/ProcessInfo.h"
#include "gameserver/DirectProbes.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

// What one of GameLink's ticks reads of the route session, the relay and the
// capture, all at once.
struct GameLinkInputs {
    bool connected = false;
    QString sessionGame;
    QString selectedGame;
    int relayId = 0;
    int relayPingMs = -1;
    int relayAvgMs = -1;
    QVariantMap relay; // the session relay's RouteInfo while connected; empty otherwise
    bool captureActive = false;
    QString captureServer; // sluicer's game server, "address:port"
    QVariantMap stats;     // sluicer's last statistics line
    QStringList proxiedTcp; // "address:port" of the TCP connections the proxy carries
};

// One established TCP connection of the host with its owner.
struct GameTcpPeer {
    quint32 owner = 0;
    quint32 remoteAddress = 0; // host order
    quint16 remotePort = 0;
};

// Where GameLink reads the system and measures; tests and benchmarks put
// their own in. Every empty member takes the real one.
struct GameLinkSeams {
    // Every process with its program's name in lower case (pid and exe only).
    std::function<QList<ProcessInfo>()> programs;
    // The established TCP connections, owners among `pids` (others carry
    // another owner); nothing when the table cannot be read.
    std::function<std::optional<QList<GameTcpPeer>>(const QSet<quint32>& pids)> tcpPeers;
    std::function<GameLinkInputs()> inputs;
    // Runs one direct measurement off the GUI thread and calls `done` with
    // its result on the GUI thread.
    std::function<void(const DirectProbeJob& job, std::function<void(int ms)> done)> directProbe;
    // Asks the relay (by id) for its round trip to a game server at `url`;
    // `done` runs once on the GUI thread.
    std::function<void(int relayId, const QUrl& url, std::function<void(int ms)> done)> relayProbe;
};

#pragma once

#include "QueryServerStandIn.h"
#include "tcpproxy/GameTcpProxy.h"
#include "tickets/TunnelTicket.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>
#include <vector>

// The game TCP proxy with short time limits, a query server stand-in and game
// connections made on the test's thread, which serves the stand-ins while it
// waits.
class ProxyBench {
public:
    static constexpr std::chrono::milliseconds QueryLimit{300};
    static constexpr std::chrono::milliseconds RelayLimit{600};
    static constexpr int WaitMs = 10000;

    static bool trustEveryone(const QTcpSocket&) { return true; }

    // Every query server and game client trusted unless checks are given;
    // the stand-in runs as `queryOwnerUid`.
    explicit ProxyBench(LoopbackPeerCheck queryCheck = trustEveryone, std::uint32_t queryOwnerUid = 0,
                        LoopbackPeerCheck clientCheck = trustEveryone)
        : m_proxy(GameTcpProxy::Options{std::move(queryCheck), QueryLimit, RelayLimit, std::move(clientCheck)}, nullptr)
    {
        const bool isListening = m_query.listen(queryOwnerUid);
        Q_ASSERT(isListening);
    }

    // A ticket that passes isTicketValid, for `lifetimeMs` from now; its blob
    // carries the session id at bytes 8..15.
    static TunnelTicket ticket(const QByteArray& sessionId = QByteArray(8, '\x11'), qint64 lifetimeMs = 600000,
                               qsizetype blobSize = 56)
    {
        TunnelTicket ticket;
        ticket.host = QStringLiteral("127.0.0.1");
        ticket.sessionId = sessionId;
        ticket.ticket = QByteArray(blobSize, '\x22');
        ticket.ticket.replace(8, sessionId.size(), sessionId);
        ticket.ticket.truncate(blobSize);
        ticket.sessionKey = QByteArray(32, '\x33');
        ticket.deadline = QDeadlineTimer(lifetimeMs);
        return ticket;
    }

    GameTcpProxy& proxy() { return m_proxy; }
    QueryServerStandIn& query() { return m_query; }

    bool start(quint16 relayPort, const TunnelTicket& relayTicket = ticket())
    {
        return m_proxy.start(QStringLiteral("127.0.0.1"), relayPort, relayTicket, 0, m_query.port());
    }

    // A connected game connection to the proxy, owned by the bench. The
    // connect is a plain blocking one: the proxy may end the session before
    // a Qt socket had looked at its connect, which Qt would take for a
    // failed connect and retry.
    QTcpSocket* connectGame() { return connectGameAs(::getuid()); }

    // The same from a socket made under `uid` (another account than ours
    // takes root): the kernel stamps a new socket with the file-system uid.
    QTcpSocket* connectGameAs(std::uint32_t uid)
    {
        const auto previous = static_cast<uid_t>(::setfsuid(uid));
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::setfsuid(previous);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<quint16>(m_proxy.listeningPort()));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        auto socket = std::make_unique<QTcpSocket>();
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || !socket->setSocketDescriptor(fd)) {
            ::close(fd);
            return nullptr;
        }
        m_games.push_back(std::move(socket));
        return m_games.back().get();
    }

    static bool waitClosed(QTcpSocket& game)
    {
        return QTest::qWaitFor([&game] { return game.state() == QAbstractSocket::UnconnectedState; }, WaitMs);
    }

    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return m_proxy.activeCount() == 0; }, WaitMs);
    }

private:
    GameTcpProxy m_proxy;
    QueryServerStandIn m_query;
    std::vector<std::unique_ptr<QTcpSocket>> m_games;
};

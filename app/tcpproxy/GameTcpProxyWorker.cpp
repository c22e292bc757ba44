/*
 * Does the proxy's work on its thread: holds the listener, the current ticket, the relay's host
 * and port, and a holder object that parents the sessions. listen() first drops the previous run
 * through reset(), then each accepted socket becomes a session under a new holder. Ticket renewals
 * and the frame timer reach the sessions by walking the holder's children.
 */
#include "tcpproxy/GameTcpProxyWorker.h"

#include "tcpproxy/GameTcpProxySession.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

constexpr qint64 SocketReadBufferBytes = 524288;
// A frame's rest is looked for this many times per relay limit, so an overdue
// one ends at most a quarter of the limit late.
constexpr int FrameChecksPerLimit = 4;

} // namespace

GameTcpProxy::Worker::Worker(GameTcpProxy* proxy)
    : m_proxy(proxy)
{
}

GameTcpProxy::Worker::~Worker()
{
    reset();
}

bool GameTcpProxy::Worker::listen(const QString& relayHost, int relayPort, const TunnelTicket& ticket,
                                  int listenPort, int queryPort)
{
    reset();
    m_relayHost = relayHost;
    m_relayPort = relayPort;
    m_ticket = ticket;
    m_queryPort = queryPort;
    m_sessionHolder = new QObject(this);
    m_frameWatch = new QTimer(this);
    // A limit of 8000 ms gives a check every 2000 ms. Limits under 4 ms divide to 0, which would
    // fire the timer on every pass of the event loop, hence the floor of 1 ms.
    m_frameWatch->setInterval(std::max<std::chrono::milliseconds>(
        std::chrono::milliseconds(1), options().relayLimit / FrameChecksPerLimit));
    QObject::connect(m_frameWatch, &QTimer::timeout, this, [this] { checkOverdueFrames(); });
    m_frameWatch->start();
    m_server = new QTcpServer(this);
    QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { acceptPending(); });
    // The range is checked before the cast, which would turn 65536 into 0 and let the system
    // choose a port.
    if (listenPort < 0 || listenPort > 65535
        || !m_server->listen(QHostAddress::LocalHost, static_cast<quint16>(listenPort))) {
        reset();
        return false;
    }
    m_proxy->m_listeningPort = m_server->serverPort();
    return true;
}

void GameTcpProxy::Worker::reset()
{
    m_proxy->m_listeningPort = 0;
    m_ticket = TunnelTicket{};
    // The listener goes first, so nothing is accepted while sessions end. Deleting the holder
    // destroys them at once, and their destructors settle the proxy's counters.
    delete m_server;
    m_server = nullptr;
    delete m_frameWatch;
    m_frameWatch = nullptr;
    delete m_sessionHolder;
    m_sessionHolder = nullptr;
}

void GameTcpProxy::Worker::applyRenewedTicket(const TunnelTicket& ticket)
{
    if (!isTicketValid(ticket))
        return;
    m_ticket = ticket;
    if (m_sessionHolder == nullptr)
        return;
    // The holder parents sessions and nothing else. A session that aborts
    // here only schedules its deletion, so the list stays whole.
    const QObjectList sessions = m_sessionHolder->children();
    for (QObject* child : sessions)
        static_cast<Session*>(child)->offerRenewal(m_ticket);
}

void GameTcpProxy::Worker::checkOverdueFrames()
{
    if (m_sessionHolder == nullptr)
        return;
    // An aborting session only schedules its deletion: the list stays whole.
    const auto now = std::chrono::steady_clock::now();
    const QObjectList sessions = m_sessionHolder->children();
    for (QObject* child : sessions)
        static_cast<Session*>(child)->checkFrameOverdue(now);
}

void GameTcpProxy::Worker::tuneSocket(QTcpSocket& socket)
{
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The limit passes a stopped pump on to the sender: once the buffer is full, Qt reads no more
    // and TCP slows the other end.
    socket.setReadBufferSize(SocketReadBufferBytes);
}

void GameTcpProxy::Worker::acceptPending()
{
    while (m_server != nullptr && m_server->hasPendingConnections()) {
        QTcpSocket* gameSocket = m_server->nextPendingConnection();
        if (gameSocket == nullptr)
            break;
        auto* session = new Session(*this, gameSocket, m_sessionHolder);
        // A refusal may abort the session within this call, but its deletion waits for the event
        // loop.
        session->queryDestination();
    }
}

/*
 * Hands the proxy's work to a worker object living on a thread of its own. Starting and stopping
 * block until the worker's event loop has run the call, while a ticket renewal is queued and
 * returns at once. The worker and its sessions report back through atomic counters and a locked
 * count per destination, so reading those needs no call into the proxy thread.
 */
#include "tcpproxy/GameTcpProxy.h"

#include "tcpproxy/GameTcpProxyWorker.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

bool isPort(int port)
{
    return port >= 1 && port <= 65535;
}

} // namespace

GameTcpProxy::GameTcpProxy(QObject* parent)
    : GameTcpProxy(Options{}, parent)
{
}

GameTcpProxy::GameTcpProxy(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_thread(new QThread(this))
    , m_worker(new Worker(this))
{
    m_thread->setObjectName(QStringLiteral("GameTcpProxy"));
    // The worker has no QObject parent, since moveToThread() refuses an object that has one; the
    // destructor deletes it instead.
    m_worker->moveToThread(m_thread);
}

GameTcpProxy::~GameTcpProxy()
{
    stop();
    m_thread->quit();
    m_thread->wait();
    // Deleted only after the thread has ended, and while this proxy's members, which the worker's
    // destructor still writes to, are alive.
    delete m_worker;
}

bool GameTcpProxy::start(const QString& relayHost, int relayPort, const TunnelTicket& ticket, int listenPort,
                         int queryPort)
{
    if (QThread::currentThread() == m_thread)
        return false;
    stop();
    if (relayHost.isEmpty() || !isPort(relayPort) || !isTicketValid(ticket))
        return false;
    if (!m_thread->isRunning())
        m_thread->start();
    // Zeroed after stop(), because sessions that end there without being established still raise
    // m_failed.
    m_accepted = 0;
    m_relayed = 0;
    m_failed = 0;
    bool isListening = false;
    QMetaObject::invokeMethod(
        m_worker,
        [this, &relayHost, relayPort, &ticket, listenPort, queryPort] {
            return m_worker->listen(relayHost, relayPort, ticket, listenPort, queryPort);
        },
        Qt::BlockingQueuedConnection, &isListening);
    return isListening;
}

void GameTcpProxy::stop()
{
    if (!m_thread->isRunning() || QThread::currentThread() == m_thread)
        return;
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->reset(); }, Qt::BlockingQueuedConnection);
}

void GameTcpProxy::renewTicket(const TunnelTicket& ticket)
{
    if (!m_thread->isRunning())
        return;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, ticket] { worker->applyRenewedTicket(ticket); },
                              Qt::QueuedConnection);
}

QStringList GameTcpProxy::destinations() const
{
    QStringList list;
    {
        const QMutexLocker locker(&m_destinationsLock);
        for (auto it = m_destinations.cbegin(); it != m_destinations.cend(); ++it)
            for (std::int32_t n = 0; n < it.value(); ++n)
                list.append(it.key());
    }
    std::sort(list.begin(), list.end());
    return list;
}

void GameTcpProxy::addDestination(const QString& destination)
{
    const QMutexLocker locker(&m_destinationsLock);
    ++m_destinations[destination];
}

void GameTcpProxy::removeDestination(const QString& destination)
{
    const QMutexLocker locker(&m_destinationsLock);
    const auto it = m_destinations.find(destination);
    if (it == m_destinations.end())
        return;
    // With two sessions to one destination the count is 2, and the entry goes with the second
    // removal.
    if (--it.value() <= 0)
        m_destinations.erase(it);
}

/*
 * Serves a two-byte question and six-byte answer over loopback TCP. listen() makes the raw
 * listening socket and a notifier, which drives onConnection(); that wraps each accepted
 * descriptor in a QTcpSocket, and onReadable() records the question and replies. The file-system
 * uid is switched around both socket() and accept4() and put back straight after, so nothing else
 * on the thread runs under the other account.
 */
#include "QueryServerStandIn.h"

#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Backlog = 64;

// The kernel stamps a new socket with the thread's file-system uid.
int loopbackListener(std::uint32_t ownerUid)
{
    const auto previous = static_cast<uid_t>(::setfsuid(ownerUid));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ::setfsuid(previous);
    if (fd < 0)
        return -1;
    // The port stays zero, so the kernel picks a free one, which listen() reads back with
    // getsockname.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, Backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QueryServerStandIn::QueryServerStandIn(QObject* parent)
    : QObject(parent)
{
}

QueryServerStandIn::~QueryServerStandIn()
{
    // The notifier must go before its descriptor is closed; left to the QObject base, it would be
    // deleted only after this body.
    delete m_notifier;
    if (m_listener >= 0)
        ::close(m_listener);
}

bool QueryServerStandIn::listen(std::uint32_t ownerUid)
{
    m_ownerUid = ownerUid;
    m_listener = loopbackListener(ownerUid);
    if (m_listener < 0)
        return false;
    sockaddr_in at{};
    socklen_t size = sizeof at;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &size);
    m_port = ntohs(at.sin_port);
    m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QueryServerStandIn::onConnection);
    return true;
}

void QueryServerStandIn::setDestination(std::uint32_t address, std::uint16_t port)
{
    m_address = address;
    m_destinationPort = port;
}

void QueryServerStandIn::onConnection()
{
    for (;;) {
        const auto previous = static_cast<uid_t>(::setfsuid(m_ownerUid));
        // The listener is non-blocking, so an empty queue returns -1 and ends the loop instead of
        // hanging the event loop.
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        ::setfsuid(previous);
        if (fd < 0)
            return;
        auto* client = new QTcpSocket(this);
        // Until the socket adopts fd, closing it falls to this loop; afterwards the QTcpSocket
        // owns it.
        if (!client->setSocketDescriptor(fd)) {
            ::close(fd);
            delete client;
            continue;
        }
        if (m_behaviour == Behaviour::CloseAtOnce) {
            client->close();
            client->deleteLater();
            continue;
        }
        connect(client, &QTcpSocket::readyRead, this, [this, client] { onReadable(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        onReadable(client);
    }
}

void QueryServerStandIn::onReadable(QTcpSocket* client)
{
    // A lone first byte stays buffered until readyRead brings the second, so a split question is
    // still read whole.
    if (client->bytesAvailable() < 2)
        return;
    unsigned char question[2];
    client->read(reinterpret_cast<char*>(question), 2);
    // High byte first: 0x69 0x87 gives 0x6987, port 27015.
    m_questions.append(static_cast<quint16>((question[0] << 8) | question[1]));
    if (m_behaviour == Behaviour::Silent)
        return;
    unsigned char answer[6] = {};
    if (m_behaviour == Behaviour::Answer) {
        answer[0] = static_cast<unsigned char>(m_address >> 24);
        answer[1] = static_cast<unsigned char>(m_address >> 16);
        answer[2] = static_cast<unsigned char>(m_address >> 8);
        answer[3] = static_cast<unsigned char>(m_address);
        answer[4] = static_cast<unsigned char>(m_destinationPort >> 8);
        answer[5] = static_cast<unsigned char>(m_destinationPort);
    }
    client->write(reinterpret_cast<const char*>(answer), sizeof answer);
    // Closes only once the pending answer is written; the disconnected signal then frees the
    // client.
    client->disconnectFromHost();
}

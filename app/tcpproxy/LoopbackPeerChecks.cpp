/*
 * Decides from the kernel's records whether the far end of a loopback connection is one the proxy
 * accepts. Both checks first turn a connected IPv4 socket into the address and port pairs the
 * socket table is searched by, and refuse a socket that has none. The query check then wants root
 * as owner, while the game check also accepts a far end no socket holds.
 */
#include "tcpproxy/LoopbackPeerChecks.h"

#include "processes/LoopbackPeer.h"

#include <QTcpSocket>

#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

constexpr std::uint32_t RootUid = 0;

std::uint32_t networkOrder(const QHostAddress& address)
{
    return htonl(address.toIPv4Address());
}

std::optional<platform::TcpConnectionEnds> endsOf(const QTcpSocket& socket)
{
    if (socket.state() != QAbstractSocket::ConnectedState
        || socket.peerAddress().protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return platform::TcpConnectionEnds{networkOrder(socket.localAddress()), socket.localPort(),
                                       networkOrder(socket.peerAddress()), socket.peerPort()};
}

// The kernel's own view, not Qt's, which knows of a reset only once it reads.
bool isEstablished(const QTcpSocket& socket)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    // A failed call, as with the descriptor -1 of a closed socket, counts as not established.
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) == 0
        && info.tcpi_state == TCP_ESTABLISHED;
}

} // namespace

bool isRootQueryServer(const QTcpSocket& querySocket)
{
    const std::optional<platform::TcpConnectionEnds> ends = endsOf(querySocket);
    return ends && platform::peerSocketOwner(*ends) == RootUid;
}

bool isSluicerClient(const QTcpSocket& gameSocket)
{
    const std::optional<platform::TcpConnectionEnds> ends = endsOf(gameSocket);
    if (!ends)
        return false;
    const platform::PeerSocket peer = platform::peerSocketOf(*ends);
    switch (peer.kind) {
    case platform::PeerSocket::Kind::Held:
        return peer.uid == RootUid;
    case platform::PeerSocket::Kind::Absent:
        return isEstablished(gameSocket);
    case platform::PeerSocket::Kind::Unknown:
        break;
    }
    return false;
}

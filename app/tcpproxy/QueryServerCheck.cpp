/*
 * Accepts a query connection only when it is connected over IPv4 and the kernel's socket table
 * names root as the owner of its far end.
 */
#include "tcpproxy/QueryServerCheck.h"

#include "processes/LoopbackPeer.h"

#include <QTcpSocket>

#include <arpa/inet.h>

namespace {

constexpr std::uint32_t RootUid = 0;

std::uint32_t networkOrder(const QHostAddress& address)
{
    return htonl(address.toIPv4Address());
}

} // namespace

bool isRootQueryServer(const QTcpSocket& querySocket)
{
    // Checked before the lookup: without a connected IPv4 peer there are no address and port pairs
    // to search for.
    if (querySocket.state() != QAbstractSocket::ConnectedState
        || querySocket.peerAddress().protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const platform::TcpConnectionEnds ends{networkOrder(querySocket.localAddress()), querySocket.localPort(),
                                           networkOrder(querySocket.peerAddress()), querySocket.peerPort()};
    return platform::peerSocketOwner(ends) == RootUid;
}

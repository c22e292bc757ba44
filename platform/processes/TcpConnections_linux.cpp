#include "processes/TcpConnections.h"

#include "processes/SocketDiag_linux.h"

#include <algorithm>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/socket.h>

namespace platform {

namespace {

using socketdiag::stateBit;

// Listeners are not connections; TIME_WAIT and CLOSE have nothing left to
// reset. Named one by one so that pseudo-states the kernel may add to its
// dumps (bound but inactive sockets) stay out.
constexpr std::uint32_t ConnectionStates = stateBit(TCP_ESTABLISHED) | stateBit(TCP_SYN_SENT)
    | stateBit(TCP_SYN_RECV) | stateBit(TCP_FIN_WAIT1) | stateBit(TCP_FIN_WAIT2) | stateBit(TCP_CLOSE_WAIT)
    | stateBit(TCP_LAST_ACK) | stateBit(TCP_CLOSING);

// The word of an IPv6 address in network order that holds the IPv4 of an
// IPv4-mapped address (::ffff:a.b.c.d).
constexpr std::size_t MappedIpv4Word = 3;

bool isMapped(const std::uint32_t (&words)[4])
{
    in6_addr address{};
    std::memcpy(&address, words, sizeof address);
    return IN6_IS_ADDR_V4MAPPED(&address);
}

void setMapped(std::uint32_t (&words)[4], std::uint32_t ipv4)
{
    words[0] = 0;
    words[1] = 0;
    words[2] = htonl(0xFFFFU);
    words[MappedIpv4Word] = ipv4;
}

std::optional<TcpConnection> connectionOf(const inet_diag_msg& socket, const socketdiag::InodeOwners& owners)
{
    TcpConnection connection;
    if (socket.idiag_family == AF_INET) {
        connection.localAddress = socket.id.idiag_src[0];
        connection.remoteAddress = socket.id.idiag_dst[0];
    } else if (isMapped(socket.id.idiag_src) && isMapped(socket.id.idiag_dst)) {
        connection.localAddress = socket.id.idiag_src[MappedIpv4Word];
        connection.remoteAddress = socket.id.idiag_dst[MappedIpv4Word];
        connection.mappedIpv6 = true;
    } else {
        return std::nullopt;
    }
    connection.localPort = ntohs(socket.id.idiag_sport);
    connection.remotePort = ntohs(socket.id.idiag_dport);
    const auto owner = owners.find(socket.idiag_inode);
    connection.owner = owner == owners.end() ? OtherOwner : owner->second;
    connection.cookie = socketdiag::cookieOf(socket.id);
    return connection;
}

// The remote IPv4 address lies outside 127/8 and 0/8. Plain IPv6
// connections are never listed, so they need not be kept either.
bool reachesAnotherHost(const inet_diag_msg& socket)
{
    std::uint32_t remote = 0;
    if (socket.idiag_family == AF_INET)
        remote = socket.id.idiag_dst[0];
    else if (isMapped(socket.id.idiag_dst))
        remote = socket.id.idiag_dst[MappedIpv4Word];
    const std::uint32_t firstOctet = ntohl(remote) >> 24;
    return firstOctet != 0 && firstOctet != 127;
}

// The socket's own view: source is the local end.
inet_diag_sockid socketIdOf(const TcpConnection& connection)
{
    inet_diag_sockid id{};
    id.idiag_sport = htons(connection.localPort);
    id.idiag_dport = htons(connection.remotePort);
    if (connection.mappedIpv6) {
        setMapped(id.idiag_src, connection.localAddress);
        setMapped(id.idiag_dst, connection.remoteAddress);
    } else {
        id.idiag_src[0] = connection.localAddress;
        id.idiag_dst[0] = connection.remoteAddress;
    }
    socketdiag::setCookie(id, connection.cookie);
    return id;
}

// Every socket of the table in the states, both families; 0 or the errno.
// One dump for both where the kernel still takes the older request form,
// else one per family.
int dumpInStates(std::uint32_t states, std::vector<inet_diag_msg>& sockets)
{
    const auto keep = [&](const inet_diag_msg& socket) { sockets.push_back(socket); };
    socketdiag::Request both;
    both.family = AF_UNSPEC;
    both.protocol = IPPROTO_TCP;
    both.states = states;
    if (socketdiag::forEachSocket(both, keep) == 0)
        return 0;
    sockets.clear();
    for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
        socketdiag::Request request;
        request.family = family;
        request.protocol = IPPROTO_TCP;
        request.states = states;
        if (const int error = socketdiag::forEachSocket(request, keep); error != 0)
            return error;
    }
    return 0;
}

TcpConnectionTable tableOf(const std::vector<inet_diag_msg>& sockets, const socketdiag::InodeOwners& owners)
{
    TcpConnectionTable table;
    for (const inet_diag_msg& socket : sockets) {
        if (auto connection = connectionOf(socket, owners))
            table.connections.push_back(*connection);
    }
    return table;
}

TcpConnectionTable loadInStates(const std::vector<std::uint32_t>& pids, const std::string& procRoot,
    std::uint32_t states)
{
    const socketdiag::InodeOwners owners = socketdiag::socketOwners(pids, procRoot);
    std::vector<inet_diag_msg> sockets;
    if (const int error = dumpInStates(states, sockets); error != 0)
        return {{}, error};
    return tableOf(sockets, owners);
}

} // namespace

TcpConnectionTable loadTcpConnections(const std::vector<std::uint32_t>& pids, const std::string& procRoot)
{
    return loadInStates(pids, procRoot, ConnectionStates);
}

TcpConnectionTable loadEstablishedTcpConnections(const std::vector<std::uint32_t>& pids, const std::string& procRoot)
{
    return loadInStates(pids, procRoot, stateBit(TCP_ESTABLISHED));
}

EstablishedTcpReader::EstablishedTcpReader(std::string procRoot, ConnectionPeers peers)
    : m_procRoot(std::move(procRoot))
    , m_peers(peers)
{
}

TcpConnectionTable EstablishedTcpReader::read(const std::vector<std::uint32_t>& pids)
{
    if (pids != m_pids) {
        m_pids = pids;
        m_owners.clear();
    }
    std::vector<inet_diag_msg> sockets;
    if (const int error = dumpInStates(stateBit(TCP_ESTABLISHED), sockets); error != 0)
        return {{}, error};
    if (m_peers == ConnectionPeers::OtherHosts)
        std::erase_if(sockets, [](const inet_diag_msg& socket) { return !reachesAnotherHost(socket); });
    const bool unknown = std::any_of(sockets.begin(), sockets.end(),
        [&](const inet_diag_msg& socket) { return !m_owners.contains(socket.idiag_inode); });
    if (unknown) {
        const socketdiag::InodeOwners owners = socketdiag::socketOwners(pids, m_procRoot);
        // Only the sockets listed now: those that closed are forgotten.
        m_owners.clear();
        for (const inet_diag_msg& socket : sockets) {
            const auto owner = owners.find(socket.idiag_inode);
            m_owners.emplace(socket.idiag_inode, owner == owners.end() ? OtherOwner : owner->second);
        }
    }
    return tableOf(sockets, m_owners);
}

int destroyTcpConnection(const TcpConnection& connection)
{
    socketdiag::Request request;
    request.family = connection.mappedIpv6 ? AF_INET6 : AF_INET;
    request.protocol = IPPROTO_TCP;
    request.socket = socketIdOf(connection);
    return socketdiag::destroySocket(request);
}

} // namespace platform

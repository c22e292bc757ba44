#include "processes/SocketEndpoints.h"

#include "processes/SocketDiag_linux.h"

#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/socket.h>

namespace platform {

namespace {

// The IPv4 address a socket's address stands for: itself for AF_INET, the
// embedded one of ::ffff:a.b.c.d, 0 for the IPv6 wildcard (a dual-stack
// socket); nullopt for an IPv6 address that carries no IPv4.
std::optional<std::uint32_t> carriedIpv4(std::uint8_t family, const std::uint32_t (&words)[4])
{
    if (family == AF_INET)
        return words[0];
    in6_addr address{};
    std::memcpy(&address, words, sizeof address);
    if (IN6_IS_ADDR_UNSPECIFIED(&address))
        return 0;
    if (IN6_IS_ADDR_V4MAPPED(&address))
        return words[3];
    return std::nullopt;
}

std::optional<SocketEndpoint> endpointOf(PortProtocol protocol, const inet_diag_msg& socket,
    const socketdiag::InodeOwners& owners)
{
    const auto local = carriedIpv4(socket.idiag_family, socket.id.idiag_src);
    const auto remote = carriedIpv4(socket.idiag_family, socket.id.idiag_dst);
    if (!local || !remote)
        return std::nullopt;
    SocketEndpoint endpoint;
    endpoint.protocol = protocol;
    endpoint.localAddress = *local;
    endpoint.localPort = ntohs(socket.id.idiag_sport);
    endpoint.remoteAddress = *remote;
    endpoint.remotePort = ntohs(socket.id.idiag_dport);
    const auto owner = owners.find(socket.idiag_inode);
    endpoint.owner = owner == owners.end() ? OtherOwner : owner->second;
    return endpoint;
}

int readTable(PortProtocol protocol, const socketdiag::InodeOwners& owners, std::vector<SocketEndpoint>& into)
{
    std::vector<SocketEndpoint> found;
    const auto take = [&](const inet_diag_msg& socket) {
        if (auto endpoint = endpointOf(protocol, socket, owners))
            found.push_back(*endpoint);
    };
    for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
        socketdiag::Request request;
        request.family = family;
        request.protocol = protocol == PortProtocol::Tcp ? IPPROTO_TCP : IPPROTO_UDP;
        if (protocol == PortProtocol::Tcp)
            request.states = socketdiag::stateBit(TCP_ESTABLISHED);
        if (const int error = socketdiag::forEachSocket(request, take))
            return error;
    }
    into.insert(into.end(), found.begin(), found.end());
    return 0;
}

} // namespace

SocketEndpointTable loadSocketEndpoints(const std::vector<std::uint32_t>& pids, const std::string& procRoot)
{
    const socketdiag::InodeOwners owners = socketdiag::socketOwners(pids, procRoot);
    SocketEndpointTable table;
    table.tcpError = readTable(PortProtocol::Tcp, owners, table.sockets);
    table.udpError = readTable(PortProtocol::Udp, owners, table.sockets);
    return table;
}

} // namespace platform

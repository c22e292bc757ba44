/*
 * Maps local ports to the owners of their sockets. loadPortOwners collects inode owners for the
 * given pids, then lists the sockets of both address families and joins the two by inode; sockets
 * with no known owner become OtherOwner.
 */
#include "PortOwners.h"

#include "SocketDiag_linux.h"

#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

namespace {

bool carriesIpv4(const inet_diag_msg& message)
{
    if (message.idiag_family == AF_INET)
        return true;
    in6_addr local{};
    std::memcpy(&local, message.id.idiag_src, sizeof local);
    return IN6_IS_ADDR_UNSPECIFIED(&local) || IN6_IS_ADDR_V4MAPPED(&local);
}

} // namespace

std::optional<PortOwnerMap> loadPortOwners(PortProtocol protocol, const std::vector<std::uint32_t>& pids,
    const std::string& procRoot)
{
    const socketdiag::InodeOwners owners = socketdiag::socketOwners(pids, procRoot);
    PortOwnerMap ports;
    const auto take = [&](const inet_diag_msg& message) {
        if (!carriesIpv4(message))
            return;
        const auto owner = owners.find(message.idiag_inode);
        // A later socket on the same port wins, as in the system's own table.
        ports[ntohs(message.id.idiag_sport)] = owner == owners.end() ? OtherOwner : owner->second;
    };
    for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
        socketdiag::Request request;
        request.family = family;
        request.protocol = protocol == PortProtocol::Udp ? IPPROTO_UDP : IPPROTO_TCP;
        // A failure in either family discards the ports already gathered.
        if (socketdiag::forEachSocket(request, take) != 0)
            return std::nullopt;
    }
    return ports;
}

} // namespace platform

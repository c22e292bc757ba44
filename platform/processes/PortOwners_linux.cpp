#include "processes/PortOwners.h"

#include "processes/SocketDiag_linux.h"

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
        // A socket no process holds any more (TIME_WAIT) owns nothing; its
        // port may already carry a new connection of the game's.
        if (!carriesIpv4(message) || message.idiag_inode == 0)
            return;
        const auto owner = owners.find(message.idiag_inode);
        const PortOwner socket{owner == owners.end() ? OtherOwner : owner->second, message.idiag_uid};
        const auto [entry, inserted] = ports.try_emplace(ntohs(message.id.idiag_sport), socket);
        if (inserted)
            return;
        // Of several sockets on one port, one of the processes asked about
        // wins; otherwise the later one, as in the system's own table.
        if (socket.pid != OtherOwner)
            entry->second.pid = socket.pid;
        if (socket.uid != entry->second.uid)
            entry->second.sharedByAccounts = true;
    };
    for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
        socketdiag::Request request;
        request.family = family;
        request.protocol = protocol == PortProtocol::Udp ? IPPROTO_UDP : IPPROTO_TCP;
        if (socketdiag::forEachSocket(request, take) != 0)
            return std::nullopt;
    }
    return ports;
}

} // namespace platform

#include "PortOwners.h"

#include "ProcFiles_linux.h"
#include "UniqueFd.h"

#include <array>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

namespace {

constexpr std::string_view SocketLinkPrefix = "socket:[";
constexpr std::size_t ReceiveBufferSize = 32768;
constexpr std::uint32_t AllTcpStates = 0xFFFFFFFFU;

using InodeOwners = std::unordered_map<std::uint64_t, std::uint32_t>;

void addSocketsOf(std::uint32_t pid, const std::string& procRoot, InodeOwners& owners)
{
    const std::string folder = procfiles::entryPath(procRoot, pid, "fd");
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string target = procfiles::linkTarget(folder + "/" + entry->d_name);
        if (!target.starts_with(SocketLinkPrefix) || !target.ends_with(']'))
            continue;
        std::uint64_t inode = 0;
        const char* first = target.data() + SocketLinkPrefix.size();
        const char* last = target.data() + target.size() - 1;
        if (std::from_chars(first, last, inode).ptr == last)
            owners.try_emplace(inode, pid);
    }
    ::closedir(dir);
}

bool carriesIpv4(const inet_diag_msg& message)
{
    if (message.idiag_family == AF_INET)
        return true;
    in6_addr local{};
    std::memcpy(&local, message.id.idiag_src, sizeof local);
    return IN6_IS_ADDR_UNSPECIFIED(&local) || IN6_IS_ADDR_V4MAPPED(&local);
}

bool requestDump(int fd, std::uint8_t family, PortProtocol protocol)
{
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = family;
    message.request.sdiag_protocol = protocol == PortProtocol::Udp ? IPPROTO_UDP : IPPROTO_TCP;
    message.request.idiag_states = AllTcpStates;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return ::sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel)
        == static_cast<ssize_t>(sizeof message);
}

// Reads one family's dump into `ports`; false on any error of the exchange.
bool readDump(int fd, const InodeOwners& owners, PortOwnerMap& ports)
{
    std::array<unsigned char, ReceiveBufferSize> buffer{};
    for (;;) {
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got <= 0)
            return false;
        std::size_t offset = 0;
        const auto size = static_cast<std::size_t>(got);
        while (size - offset >= sizeof(nlmsghdr)) {
            nlmsghdr header{};
            std::memcpy(&header, buffer.data() + offset, sizeof header);
            if (header.nlmsg_len < sizeof header || header.nlmsg_len > size - offset)
                return false;
            if (header.nlmsg_type == NLMSG_DONE)
                return true;
            if (header.nlmsg_type == NLMSG_ERROR)
                return false;
            const std::size_t payload = NLMSG_ALIGN(sizeof(nlmsghdr));
            if (header.nlmsg_len >= payload + sizeof(inet_diag_msg)) {
                inet_diag_msg message{};
                std::memcpy(&message, buffer.data() + offset + payload, sizeof message);
                if (carriesIpv4(message)) {
                    const auto owner = owners.find(message.idiag_inode);
                    // A later socket on the same port wins, as in the system's own table.
                    ports[ntohs(message.id.idiag_sport)] = owner == owners.end() ? OtherOwner : owner->second;
                }
            }
            offset += NLMSG_ALIGN(header.nlmsg_len);
        }
    }
}

} // namespace

std::optional<PortOwnerMap> loadPortOwners(PortProtocol protocol, const std::vector<std::uint32_t>& pids,
    const std::string& procRoot)
{
    InodeOwners owners;
    for (const std::uint32_t pid : pids)
        addSocketsOf(pid, procRoot, owners);
    PortOwnerMap ports;
    for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
        const UniqueFd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
        if (!fd.isValid() || !requestDump(fd.get(), family, protocol) || !readDump(fd.get(), owners, ports))
            return std::nullopt;
    }
    return ports;
}

} // namespace platform

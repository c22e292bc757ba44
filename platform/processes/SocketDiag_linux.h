#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <linux/inet_diag.h>

// The kernel's table of IP sockets (NETLINK_SOCK_DIAG), shared by the readers
// of port owners, loopback peers and TCP connections, and the socket inodes
// that processes hold, which is how a socket of the table finds its owner.
// Every exchange uses a netlink socket of its own, so no reply of one can be
// taken for another's.
namespace platform::socketdiag {

constexpr std::uint32_t AllStates = 0xFFFFFFFFU;

constexpr std::uint32_t stateBit(int tcpState)
{
    return 1U << tcpState;
}

struct Request {
    // AF_INET or AF_INET6. AF_UNSPEC asks for the TCP sockets of both families
    // in one dump, through the kernel's older request form: it walks the
    // table of connections once where two requests walk it twice (on a large
    // host table the walk, not the sockets listed, is most of a dump's cost).
    // A dump of every socket only, never one socket.
    std::uint8_t family = 0;
    std::uint8_t protocol = 0; // IPPROTO_TCP or IPPROTO_UDP
    std::uint32_t states = AllStates; // TCP states as stateBit()s; a request for one socket ignores it
    // With an id: the one socket of exactly these addresses, ports, interface
    // and cookie (INET_DIAG_NOCOOKIE in both words matches any). Without: every
    // socket of the family and protocol in one of the states.
    std::optional<inet_diag_sockid> socket;
};

using SocketVisitor = std::function<void(const inet_diag_msg&)>;

// Hands every socket the kernel lists for the request to `visit`, in the
// kernel's order. 0 or an errno: the kernel's own when it refuses (ENOENT for
// a socket that is not there), EPROTO for a reply that makes no sense.
int forEachSocket(const Request& request, const SocketVisitor& visit);

// SOCK_DESTROY of the one socket of `request.socket`: the kernel aborts it as
// if the network had (a TCP peer gets an RST, the owner ECONNABORTED). 0 or
// the kernel's errno: ENOENT when no socket has the four-tuple and cookie,
// EPERM without CAP_NET_ADMIN, EOPNOTSUPP when the kernel was built without it.
int destroySocket(const Request& request);

// The kernel's socket cookie, from the two 32-bit words the id carries it in.
std::uint64_t cookieOf(const inet_diag_sockid& id);
void setCookie(inet_diag_sockid& id, std::uint64_t cookie);

// Socket inode -> pid, for the sockets among the /proc/<pid>/fd links of the
// processes given; a socket shared by several goes to the first of them. A
// process that is gone or may not be inspected adds nothing.
using InodeOwners = std::unordered_map<std::uint64_t, std::uint32_t>;
InodeOwners socketOwners(const std::vector<std::uint32_t>& pids, const std::string& procRoot);

} // namespace platform::socketdiag

#pragma once

#include "processes/PortOwners.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// The host's TCP connections, to close the game's old ones so that it
// reconnects through the redirect. Read from the kernel's socket table
// (NETLINK_SOCK_DIAG) with owners from /proc/<pid>/fd, as PortOwners.h does.

// One TCP connection of this host (not a listener): IPv4, or IPv6 carrying
// IPv4 (both addresses IPv4-mapped).
struct TcpConnection {
    std::uint32_t localAddress = 0;  // network order (the IPv4 of a mapped address)
    std::uint16_t localPort = 0;     // host order
    std::uint32_t remoteAddress = 0; // network order
    std::uint16_t remotePort = 0;    // host order
    std::uint32_t owner = OtherOwner; // pid among the pids asked about, else OtherOwner
    bool mappedIpv6 = false;         // the socket is AF_INET6 (needed to destroy it)
    std::uint64_t cookie = 0;        // the kernel's socket cookie, so destroy hits this very socket
};

struct TcpConnectionTable {
    std::vector<TcpConnection> connections;
    int error = 0; // errno, 0 = read fine
};

// Connections in any state but LISTEN, and not in TIME_WAIT or CLOSE (nothing
// left to reset there). Owners come from the /proc/<pid>/fd links of `pids`
// only. On an error the table holds no connections.
TcpConnectionTable loadTcpConnections(const std::vector<std::uint32_t>& pids, const std::string& procRoot = "/proc");

// The ESTABLISHED connections alone, as above: what a program talks over now,
// without the half-open and closing ones.
TcpConnectionTable loadEstablishedTcpConnections(const std::vector<std::uint32_t>& pids,
    const std::string& procRoot = "/proc");

// Which connections a reader lists.
enum class ConnectionPeers {
    AnyHost,
    // The remote address is neither this host's loopback (127/8) nor
    // "this network" (0/8): what a program talks to elsewhere.
    OtherHosts,
};

// The ESTABLISHED connections of the same few processes, read again and
// again (once a second): the owner of every socket listed is remembered, and
// the processes' descriptors are walked again only when the table lists a
// socket not seen at the last walk, or other pids are asked about. A socket
// handed to one of them from elsewhere after its last walk keeps the owner
// that walk gave it. A reader of other hosts' connections neither lists nor
// looks for the owners of loopback ones, so the host's own loopback traffic
// (which comes and goes often) never makes it walk the descriptors.
// Not thread-safe.
class EstablishedTcpReader {
public:
    explicit EstablishedTcpReader(std::string procRoot = "/proc", ConnectionPeers peers = ConnectionPeers::AnyHost);
    TcpConnectionTable read(const std::vector<std::uint32_t>& pids);

private:
    std::string m_procRoot;
    ConnectionPeers m_peers;
    std::vector<std::uint32_t> m_pids;
    std::unordered_map<std::uint64_t, std::uint32_t> m_owners; // socket inode -> pid or OtherOwner
};

// Ends the connection as the system's "delete TCB" does: the kernel sends an
// RST to the peer and the local socket's next call fails with ECONNABORTED.
// Only the very socket that was listed is hit: once its four addresses belong
// to a newer socket, the answer is ENOENT, as for one that is gone. 0 or the
// errno: ENOENT when it is gone, EOPNOTSUPP when the kernel lacks the means,
// EPERM without CAP_NET_ADMIN. The kernel finds the socket by its addresses
// and no device, so one bound to a device (SO_BINDTODEVICE) answers ENOENT.
int destroyTcpConnection(const TcpConnection& connection);

} // namespace platform

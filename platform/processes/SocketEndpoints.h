#pragma once

#include "processes/PortOwners.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Which processes talk on the network and with whom, for a problem report's
// process list: the established TCP connections and the UDP sockets of the
// kernel's socket table (NETLINK_SOCK_DIAG), IPv4 or IPv6 sockets carrying
// IPv4, with owners from the /proc/<pid>/fd links of the processes asked about.
struct SocketEndpoint {
    PortProtocol protocol = PortProtocol::Udp;
    std::uint32_t owner = OtherOwner; // pid among those asked about, else OtherOwner
    std::uint32_t localAddress = 0;   // network order; 0 for the wildcard
    std::uint16_t localPort = 0;      // host order
    std::uint32_t remoteAddress = 0;  // network order; 0 for an unconnected UDP socket
    std::uint16_t remotePort = 0;     // host order
};

struct SocketEndpointTable {
    std::vector<SocketEndpoint> sockets; // TCP first, then UDP, each in the kernel's order
    int tcpError = 0; // errno of the TCP read, 0 = read fine; then no TCP rows
    int udpError = 0; // the same for UDP
};

SocketEndpointTable loadSocketEndpoints(const std::vector<std::uint32_t>& pids,
    const std::string& procRoot = "/proc");

} // namespace platform

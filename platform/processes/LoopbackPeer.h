#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The two ends of an accepted IPv4 TCP connection: addresses in network order,
// ports in host order.
struct TcpConnectionEnds {
    std::uint32_t localAddress = 0;
    std::uint16_t localPort = 0;
    std::uint32_t peerAddress = 0;
    std::uint16_t peerPort = 0;
};

// Whether the far end of a connection we accepted on this host is a socket of
// process `pid`. A TCP socket carries no peer credentials, so the kernel's
// socket table (NETLINK_SOCK_DIAG) is asked for the peer's own socket by its
// exact four addresses: the socket must be one of the process's descriptors
// and have been made under the process's effective uid. Any failure to tell
// answers false.
bool isPeerOfProcess(const TcpConnectionEnds& ends, std::uint32_t pid, const std::string& procRoot = "/proc");

// The account behind the far end's socket of a connection of ours on this
// host, from the same table: the account that accepted it, or while it waits
// to be accepted, the one that made the listener. Only a full socket tells: the kernel lists half-open and
// time-wait entries under uid 0, so they, a socket that is not there and any
// failure to ask give nothing.
std::optional<std::uint32_t> peerSocketOwner(const TcpConnectionEnds& ends);

} // namespace platform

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

// What the kernel's socket table holds at the far end of a connection of
// ours on this host.
struct PeerSocket {
    enum class Kind {
        // A socket a process holds, or one waiting in its listener's accept
        // queue: `uid` made it (the acceptor, or the listener's maker).
        Held,
        // No connected socket has the far end's addresses: its packets were
        // made without one, which only a privileged process can do.
        Absent,
        // Anything else: the table could not be asked, or it lists remains
        // that name no owner (half-open, time-wait, a socket its owner closed,
        // which the kernel lists under uid 0).
        Unknown,
    };
    Kind kind = Kind::Unknown;
    std::uint32_t uid = 0;
};

PeerSocket peerSocketOf(const TcpConnectionEnds& ends);

// The uid of a held far-end socket (peerSocketOf); nothing otherwise.
std::optional<std::uint32_t> peerSocketOwner(const TcpConnectionEnds& ends);

} // namespace platform

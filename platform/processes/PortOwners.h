#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// Which process and which account hold each local port, for the capture's
// process matching.
//
// The sockets come from the kernel's socket table (NETLINK_SOCK_DIAG): IPv4
// sockets, and IPv6 sockets that can carry IPv4 (bound to the wildcard or to
// an IPv4-mapped address). Their owners come from the /proc/<pid>/fd links of
// the processes asked about only: reading every process's descriptors on each
// question would cost far more than the answer is worth. A port whose socket
// belongs to none of them is still listed, with the owner OtherOwner, so
// "some other program holds it" stays apart from "nobody holds it". The
// account comes with every socket of the table, whoever holds it.
enum class PortProtocol { Udp, Tcp };

constexpr std::uint32_t OtherOwner = 0;

struct PortOwner {
    std::uint32_t pid = OtherOwner; // among the pids asked about, else OtherOwner
    std::uint32_t uid = 0;          // the account of the port's sockets
    // Sockets of more than one account hold the port (each bound to an
    // address of its own): then no one account's program owns it alone.
    bool sharedByAccounts = false;
};

using PortOwnerMap = std::unordered_map<std::uint16_t, PortOwner>; // local port (host order) -> owner

// nullopt when the socket table cannot be read. TCP lists connections and
// listeners alike.
std::optional<PortOwnerMap> loadPortOwners(PortProtocol protocol, const std::vector<std::uint32_t>& pids,
    const std::string& procRoot = "/proc");

} // namespace platform

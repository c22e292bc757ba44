#pragma once

#include <string>
#include <vector>

namespace platform {

// The kind of link an interface has, as the network page tells wired from
// the rest: Ethernet framing on a device that is not a radio is Ethernet
// (bridges, veth and dummies included, as virtual adapters on other systems
// present themselves as Ethernet too).
enum class InterfaceKind { Ethernet, Wireless, Loopback, Other };

struct NetworkInterface {
    std::string name;
    // "AA:BB:CC:DD:EE:FF" style, upper-case hex pairs; empty when the link has
    // no hardware address (tunnels).
    std::string hardwareAddress;
    // Dotted, in the system's order.
    std::vector<std::string> ipv4Addresses;
    // Administratively up and operational (a carrier): a cable pulled out or a
    // peer gone down leaves an interface up but not running.
    bool running = false;
    bool loopback = false;
    bool pointToPoint = false;
    InterfaceKind kind = InterfaceKind::Other;
};

// Every interface of the calling thread's network namespace, in the order of
// their indexes. sysClassNet: where each interface's sysfs folder is (a
// "wireless" or "phy80211" entry in it marks a radio); tests pass their own.
// Empty when the system's list cannot be read.
std::vector<NetworkInterface> listNetworkInterfaces(const std::string& sysClassNet = "/sys/class/net");

} // namespace platform

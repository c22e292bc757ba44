/*
 * Folds the flat getifaddrs list, which holds an item for each address of an interface, into one
 * record per device, ordered by interface index. Each item passes through three steps: its record
 * is found or made by name, its flags are copied in, and its address, if any, is taken by family.
 * Packet-family items give the hardware address and kind, AF_INET items give the dotted addresses,
 * and other families add nothing. Sysfs is consulted only to tell whether a device is a radio.
 */
#include "network/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <cstdio>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

using AddressList = std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)>;

bool exists(const std::string& path)
{
    // lstat looks at the entry itself, so a link such as phy80211 counts even when its target does
    // not resolve.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool isRadio(const std::string& sysClassNet, const std::string& name)
{
    const std::string folder = sysClassNet + "/" + name;
    return exists(folder + "/wireless") || exists(folder + "/phy80211");
}

InterfaceKind kindOf(unsigned short hardwareType, bool radio)
{
    // Wi-Fi devices commonly report ARPHRD_ETHER as well, so the sysfs answer decides only that
    // case; the raw 802.11 types need no lookup.
    switch (hardwareType) {
    case ARPHRD_LOOPBACK:
        return InterfaceKind::Loopback;
    case ARPHRD_ETHER:
        return radio ? InterfaceKind::Wireless : InterfaceKind::Ethernet;
    case ARPHRD_IEEE80211:
    case ARPHRD_IEEE80211_PRISM:
    case ARPHRD_IEEE80211_RADIOTAP:
        return InterfaceKind::Wireless;
    default:
        return InterfaceKind::Other;
    }
}

std::string hardwareText(const sockaddr_ll& link)
{
    std::string text;
    // sll_halen is the link's own address length and can exceed the 8 bytes sll_addr holds, so the
    // loop stops at the smaller. A length of 0 leaves the text empty.
    const int length = std::min<int>(link.sll_halen, sizeof link.sll_addr);
    for (int i = 0; i < length; ++i) {
        // Room for a colon, two digits and the terminating NUL; bytes 02 and AB become "02" and
        // ":AB".
        char pair[4] = {};
        std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : ":%02X", link.sll_addr[i]);
        text += pair;
    }
    return text;
}

// A record under construction: the index is kept for the final sort, and sawLink lets only the
// first packet item set address and kind.
struct Found {
    unsigned index = 0;
    NetworkInterface entry;
    bool sawLink = false;
};

// An IPv4 address with a label ("eth0:1") names its device before the colon,
// which no device name may contain.
std::string deviceName(const char* name)
{
    const std::string text(name);
    return text.substr(0, text.find(':'));
}

// The reference points into the vector, so it holds only until the next call appends a record.
// Items for "eth0" and "eth0:1" both reach the record "eth0".
Found& entryFor(std::vector<Found>& found, const ifaddrs& item)
{
    const std::string name = deviceName(item.ifa_name);
    const auto same = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.entry.name == name; });
    if (same != found.end())
        return *same;
    Found fresh;
    // Yields 0 if the device has gone since the list was taken, which sorts it ahead of the real
    // indexes, as those start at 1.
    fresh.index = ::if_nametoindex(name.c_str());
    fresh.entry.name = name;
    found.push_back(fresh);
    return found.back();
}

// Assigns rather than accumulates, so the last item seen for a device decides its flags.
void takeFlags(NetworkInterface& entry, unsigned flags)
{
    entry.running = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0;
    entry.loopback = (flags & IFF_LOOPBACK) != 0;
    entry.pointToPoint = (flags & IFF_POINTOPOINT) != 0;
}

void takeAddress(Found& found, const ifaddrs& item, const std::string& sysClassNet)
{
    const int family = item.ifa_addr->sa_family;
    if (family == AF_PACKET && !found.sawLink) {
        const auto* link = reinterpret_cast<const sockaddr_ll*>(item.ifa_addr);
        found.sawLink = true;
        found.entry.hardwareAddress = hardwareText(*link);
        found.entry.kind = kindOf(link->sll_hatype, isRadio(sysClassNet, found.entry.name));
    } else if (family == AF_INET) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(item.ifa_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
            found.entry.ipv4Addresses.emplace_back(text);
    }
}

} // namespace

std::vector<NetworkInterface> listNetworkInterfaces(const std::string& sysClassNet)
{
    ifaddrs* head = nullptr;
    if (::getifaddrs(&head) != 0)
        return {};
    const AddressList owner(head, &::freeifaddrs);
    std::vector<Found> found;
    for (const ifaddrs* item = head; item != nullptr; item = item->ifa_next) {
        Found& entry = entryFor(found, *item);
        takeFlags(entry.entry, item->ifa_flags);
        // An item may carry no address; the interface is still listed, with its name and flags.
        if (item->ifa_addr != nullptr)
            takeAddress(entry, *item, sysClassNet);
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.index < b.index; });
    std::vector<NetworkInterface> interfaces;
    interfaces.reserve(found.size());
    for (Found& f : found)
        interfaces.push_back(std::move(f.entry));
    return interfaces;
}

} // namespace platform

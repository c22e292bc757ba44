/*
 * Builds the adapter list from getifaddrs(), which reports a device's link details and its IPv4
 * addresses as separate entries. One pass collects the links by index and the names that have
 * IPv4; a second joins the two by name. The join waits until the whole list is read, so the order
 * of the entries does not matter.
 */
#include "frame/FrameAdapters.h"

#include <algorithm>
#include <cerrno>
#include <ifaddrs.h>
#include <map>
#include <net/if.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <set>

namespace platform {

namespace {

constexpr std::uint32_t OtherMedium = 1;

} // namespace

int listFrameAdapters(std::string_view ownPrefix, std::vector<FrameAdapter>& adapters)
{
    adapters.clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return errno;
    std::map<unsigned, FrameAdapter> links;
    std::set<std::string> withIpv4;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An entry may come without an address, so the pointer is tested before its family is
        // read.
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        const std::string name = entry->ifa_name;
        if (name.starts_with(ownPrefix))
            continue;
        if (entry->ifa_addr->sa_family == AF_INET) {
            withIpv4.insert(name);
        } else if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            FrameAdapter adapter;
            adapter.index = static_cast<unsigned>(link->sll_ifindex);
            // Ethernet needs both the hardware type and a 6-byte address; anything else gets the
            // other medium.
            adapter.medium = link->sll_hatype == ARPHRD_ETHER && link->sll_halen == adapter.mac.size() ? 0 : OtherMedium;
            // The length is capped at 6 to stay within mac; a shorter address leaves the remaining
            // bytes 0.
            std::copy_n(link->sll_addr, std::min<std::size_t>(link->sll_halen, adapter.mac.size()), adapter.mac.begin());
            adapter.name = name;
            links[adapter.index] = adapter;
        }
    }
    ::freeifaddrs(list);
    // The map is sorted by index, which gives the promised order.
    for (const auto& [index, adapter] : links) {
        if (withIpv4.contains(adapter.name))
            adapters.push_back(adapter);
    }
    return 0;
}

} // namespace platform

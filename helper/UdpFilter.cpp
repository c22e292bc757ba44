/*
 * Builds one condition from address exclusions joined by "and" and a group of port tests joined by
 * "or".
 */
#include "UdpFilter.h"

namespace sluicer {

std::string buildUdpFilter(const RelayPlan& plan, const std::vector<PortRange>& ranges)
{
    std::string filter = "outbound and udp and ip.DstAddr != " + ipv4Text(plan.exitAddress);
    for (const std::uint32_t address : plan.excludedAddresses) {
        // The exit address is already excluded by the first clause.
        if (address != plan.exitAddress)
            filter += " and ip.DstAddr != " + ipv4Text(address);
    }
    // The parentheses keep a later "or" from bypassing the exclusions.
    filter += " and (";
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0)
            filter += " or ";
        const PortRange& range = ranges[i];
        // Ports 5000-5000 and 6000-6100 give "udp.DstPort == 5000 or (udp.DstPort >= 6000 and
        // udp.DstPort <= 6100)".
        if (range.first == range.last)
            filter += "udp.DstPort == " + std::to_string(range.first);
        else
            filter += "(udp.DstPort >= " + std::to_string(range.first) + " and udp.DstPort <= "
                + std::to_string(range.last) + ")";
    }
    filter += ")";
    return filter;
}

} // namespace sluicer

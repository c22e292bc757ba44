/*
 * Writes the two capture filters as plain text and touches no capture itself. Both functions put
 * the fixed conditions first and append one parenthesised group of port terms built by the shared
 * helper.
 */
#include "capture/CaptureFilters.h"

#include "packet/Ipv4Text.h"
#include <string_view>

namespace sluicer {

namespace {

// "(" one term per range joined by " or " ")", each comparing `field`.
std::string portTerms(std::string_view field, const std::vector<PortRange>& ranges)
{
    std::string terms = "(";
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0)
            terms += " or ";
        const PortRange& range = ranges[i];
        // The ranges 80-80 and 90-99 on udp.DstPort give "(udp.DstPort == 80 or (udp.DstPort >= 90
        // and udp.DstPort <= 99))".
        if (range.first == range.last)
            terms += std::string(field) + " == " + std::to_string(range.first);
        else
            terms += "(" + std::string(field) + " >= " + std::to_string(range.first) + " and " + std::string(field)
                + " <= " + std::to_string(range.last) + ")";
    }
    terms += ")";
    return terms;
}

} // namespace

std::string buildUdpFilter(const RelayPlan& plan, const std::vector<PortRange>& ranges)
{
    std::string filter = "outbound and udp and ip.DstAddr != " + ipv4Text(plan.exitAddress);
    for (const std::uint32_t address : plan.excludedAddresses) {
        // The exit address already has its term from the line that starts the filter, so a second
        // one is skipped.
        if (address != plan.exitAddress)
            filter += " and ip.DstAddr != " + ipv4Text(address);
    }
    return filter + " and " + portTerms("udp.DstPort", ranges);
}

std::string buildTcpFilter(std::uint32_t exitAddress, const std::vector<PortRange>& ranges, std::uint16_t proxyPort)
{
    // The outer parentheses make "ip and tcp" bind both alternatives, the game's packets and the
    // proxy's answers.
    return "ip and tcp and ((outbound and ip.SrcAddr != 127.0.0.1 and ip.DstAddr != 127.0.0.1 and ip.DstAddr != "
        + ipv4Text(exitAddress) + " and " + portTerms("tcp.DstPort", ranges)
        + ") or (outbound and loopback and ip.SrcAddr == 127.0.0.1 and tcp.SrcPort == " + std::to_string(proxyPort)
        + "))";
}

} // namespace sluicer

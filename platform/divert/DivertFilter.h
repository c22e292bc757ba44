#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The capture filter as the divert layer understands it. The layer accepts the
// small subset of the filter language that sluicer's two filter builders
// write: "outbound", "loopback", "ip", "udp", "tcp", ip.SrcAddr / ip.DstAddr
// compared with == or != to a dotted IPv4 address, udp./tcp. SrcPort and
// DstPort compared with ==, >= or <= to a decimal port, joined by "and", "or"
// and parentheses. Anything else is refused rather than guessed at: a filter
// the layer half understood would capture the wrong traffic.
//
// A parsed filter is a list of clauses, any of which selects a packet (the
// "or" of the text, multiplied out). Each clause holds what must be true
// together: the transport protocol, the loopback flag, addresses that must
// match, addresses that must not, and one port range.
struct DivertClause {
    enum class Protocol { Udp, Tcp };
    enum class Side { Source, Destination };

    struct Address {
        Side side = Side::Destination;
        std::uint32_t address = 0; // network order
        bool operator==(const Address&) const = default;
    };

    Protocol protocol = Protocol::Udp;
    bool loopback = false;
    std::vector<Address> required;
    std::vector<Address> excluded;
    bool hasPorts = false;
    Side portSide = Side::Destination;
    std::uint16_t firstPort = 0;
    std::uint16_t lastPort = 65535;
};

struct DivertFilter {
    std::vector<DivertClause> clauses;
};

// nullopt for anything outside the subset, for a clause without "outbound" (the
// layer sees only what the machine sends), without a transport protocol or with
// two, with ports compared on both sides, and for a filter that selects nothing.
std::optional<DivertFilter> parseDivertFilter(std::string_view text);

} // namespace platform

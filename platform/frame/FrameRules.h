#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// An inclusive port range in host order.
struct FramePorts {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
};

// One row of the frame layer's table: the first row that matches an outgoing
// IPv4 frame lets it go (pass) or sends it to the adapter's capture device
// (redirect). A field left at its default matches everything.
struct FrameRule {
    bool redirect = false;
    std::uint32_t destination = 0; // network order, a /32; 0: any
    std::uint8_t protocol = 0;     // 0: any
    std::optional<FramePorts> sourcePorts;
    std::optional<FramePorts> destinationPorts;
};

// A 32-bit word of the IPv4 packet, at `offset` from its header, that must
// equal `value` under `mask` (both in network order), as the u32 classifier
// compares.
struct U32Key {
    std::uint32_t value = 0;
    std::uint32_t mask = 0;
    std::int32_t offset = 0;

    bool operator==(const U32Key&) const = default;
};

// One u32 filter: every key must match.
struct U32Filter {
    std::vector<U32Key> keys;
    bool redirect = false;

    bool operator==(const U32Filter&) const = default;
};

// A set of ports that one value/mask pair names: port & mask == value.
struct PortBlock {
    std::uint16_t value = 0;
    std::uint16_t mask = 0;

    bool operator==(const PortBlock&) const = default;
};

// The fewest value/mask blocks that together hold exactly first..last; none
// when last lies below first.
std::vector<PortBlock> portBlocks(FramePorts ports);

// The rules as u32 filters, in order. A rule with a port range becomes one
// filter per block. Port matches assume an IPv4 header without options, and
// a rule that looks at the protocol or ports takes only whole datagrams:
// fragments, and packets with options, go by it (the game's large datagrams
// go direct, whole). A rule that matches everything gets the one key that
// matches every packet.
std::vector<U32Filter> compileFrameRules(std::span<const FrameRule> rules);

} // namespace platform

/*
 * Turns the frame layer's rules into filters that only compare masked 32-bit words, the form the
 * kernel's u32 classifier takes. The keys of a rule are collected in one filter; a port range is
 * split by portBlocks into aligned blocks, and each block yields a copy of that filter with one
 * port key added. Rule order is kept, since the first match decides.
 */
#include "frame/FrameRules.h"

#include <arpa/inet.h>

namespace platform {

namespace {

constexpr std::int32_t VersionWordAt = 0;
constexpr std::int32_t FragmentWordAt = 4;
constexpr std::int32_t ProtocolWordAt = 8;
constexpr std::int32_t DestinationAt = 16;
constexpr std::int32_t PortsWordAt = 20;
constexpr std::uint32_t HeaderLengthMask = 0x0F000000;
constexpr std::uint32_t PlainHeaderLength = 0x05000000;
// The don't-fragment bit, 0x4000, is left out, so a datagram that sets it still counts as whole.
constexpr std::uint32_t FragmentMask = 0x00003FFF; // more fragments, and the offset
constexpr std::uint32_t ProtocolMask = 0x00FF0000;
constexpr unsigned ProtocolShift = 16;
constexpr unsigned SourcePortShift = 16;
constexpr std::uint32_t PortSpace = 0x10000;

U32Key key(std::uint32_t value, std::uint32_t mask, std::int32_t offset)
{
    return {htonl(value), htonl(mask), offset};
}

// The source port fills the upper half of the word: source port 53 gives value 0x00350000 under
// mask 0xFFFF0000.
U32Key portKey(const PortBlock& block, bool source)
{
    const unsigned shift = source ? SourcePortShift : 0;
    return key(std::uint32_t{block.value} << shift, std::uint32_t{block.mask} << shift, PortsWordAt);
}

} // namespace

// Takes the largest power of two that divides first and still fits: 1000..1010 gives 1000/0xFFF8,
// 1008/0xFFFE and 1010/0xFFFF.
std::vector<PortBlock> portBlocks(FramePorts ports)
{
    std::vector<PortBlock> blocks;
    // Counted in 32 bits: a range ending at 65535 leaves first at 65536, where 16 bits would wrap
    // to 0 and never finish.
    std::uint32_t first = ports.first;
    const std::uint32_t last = ports.last;
    while (first <= last) {
        std::uint32_t size = PortSpace;
        while (size > 1 && (first % size != 0 || first + size - 1 > last))
            size /= 2;
        blocks.push_back({static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(~(size - 1) & 0xFFFF)});
        first += size;
    }
    return blocks;
}

std::vector<U32Filter> compileFrameRules(std::span<const FrameRule> rules)
{
    std::vector<U32Filter> filters;
    for (const FrameRule& rule : rules) {
        U32Filter filter;
        filter.redirect = rule.redirect;
        const bool looksInside = rule.protocol != 0 || rule.sourcePorts || rule.destinationPorts;
        if (looksInside)
            filter.keys.push_back(key(0, FragmentMask, FragmentWordAt));
        if (rule.sourcePorts || rule.destinationPorts)
            filter.keys.push_back(key(PlainHeaderLength, HeaderLengthMask, VersionWordAt));
        if (rule.protocol != 0)
            filter.keys.push_back(key(std::uint32_t{rule.protocol} << ProtocolShift, ProtocolMask, ProtocolWordAt));
        // Already in network order, so it goes round key(), which would swap it again.
        if (rule.destination != 0)
            filter.keys.push_back({rule.destination, 0xFFFFFFFF, DestinationAt});
        if (filter.keys.empty())
            filter.keys.push_back({});
        if (!rule.sourcePorts && !rule.destinationPorts) {
            filters.push_back(std::move(filter));
            continue;
        }
        const bool source = rule.sourcePorts.has_value();
        for (const PortBlock& block : portBlocks(source ? *rule.sourcePorts : *rule.destinationPorts)) {
            U32Filter ported = filter;
            ported.keys.push_back(portKey(block, source));
            filters.push_back(std::move(ported));
        }
    }
    return filters;
}

} // namespace platform

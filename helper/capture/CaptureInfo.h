#pragma once

#include <array>
#include <cstdint>

namespace sluicer {

// Where a packet was captured, kept with every flow so that answers go back
// the same way. Each engine fills its own fields and leaves the others zero.
struct CaptureOrigin {
    std::uint32_t interfaceIndex = 0;
    std::uint32_t subInterfaceIndex = 0;
    std::uint64_t adapterHandle = 0;
    std::array<std::uint8_t, 6> localMac{};
    std::array<std::uint8_t, 6> peerMac{};
    std::uint32_t vlanTag = 0;
};
static_assert(sizeof(CaptureOrigin) == 32, "the origin is saved by value in every flow");

// What a capture hands on with a packet. `packetId` is the engine's own record
// of it: the packet waits in the engine until it is passed on or consumed,
// exactly once, on the capture it came from.
struct CaptureInfo {
    bool outbound = false;
    bool loopback = false;
    std::uint32_t interfaceIndex = 0;
    std::uint32_t subInterfaceIndex = 0;
    std::uint32_t packetId = 0;
    CaptureOrigin origin;
};

} // namespace sluicer

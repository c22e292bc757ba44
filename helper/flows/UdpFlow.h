#pragma once

#include "capture/CaptureHandle.h"
#include "flows/GameRttTracker.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace sluicer {

// A UDP flow's identity: source address and port, destination address and
// port, twelve bytes exactly as they stand in the captured packet.
struct FlowKey {
    std::array<unsigned char, 12> bytes{};

    static FlowKey of(std::uint32_t localAddress, std::uint16_t localPort, std::uint32_t remoteAddress,
        std::uint16_t remotePort)
    {
        FlowKey key;
        std::memcpy(key.bytes.data(), &localAddress, 4);
        std::memcpy(key.bytes.data() + 4, &localPort, 2);
        std::memcpy(key.bytes.data() + 6, &remoteAddress, 4);
        std::memcpy(key.bytes.data() + 10, &remotePort, 2);
        return key;
    }

    bool operator==(const FlowKey&) const = default;
};

// FNV-1a 64 over the twelve bytes.
struct FlowKeyHash {
    std::size_t operator()(const FlowKey& key) const
    {
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        for (const unsigned char byte : key.bytes) {
            hash ^= byte;
            hash *= 0x100000001b3ULL;
        }
        return static_cast<std::size_t>(hash);
    }
};

// One tunnelled game flow. Addresses and ports in network order. Shared: the
// table, the reverse map and any thread working on it hold a reference, so a
// flow that expires while an answer is being injected stays whole.
struct UdpFlow {
    std::uint32_t localAddress = 0;
    std::uint16_t localPort = 0;
    std::uint32_t remoteAddress = 0;
    std::uint16_t remotePort = 0;
    CaptureOrigin origin;
    CaptureHandle* capture = nullptr; // the one it came from: its answers go back through it

    std::mutex lock; // guards tracker
    GameRttTracker tracker;

    std::atomic<std::int64_t> lastActivityMillis{0}; // steady ms
    std::atomic<std::uint64_t> packets{0};            // outbound packets tunnelled
    std::atomic<bool> voice{false};
    bool hasAnswers = false; // its server's answers come to it; the flow table's lock guards it
};

} // namespace sluicer

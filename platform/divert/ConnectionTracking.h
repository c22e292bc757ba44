#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {

// Entries in the kernel's connection tracking table, made through ctnetlink.
// Answers that the divert layer injects arrive on its own device with no
// outbound packet seen before them (the game's packets were taken off the
// stack), so the tracker would call them NEW and a stateful firewall would drop
// them. Creating the game-to-server entry first makes them ESTABLISHED.
class ConnectionTracking {
public:
    static std::unique_ptr<ConnectionTracking> open();
    ~ConnectionTracking();
    ConnectionTracking(const ConnectionTracking&) = delete;
    ConnectionTracking& operator=(const ConnectionTracking&) = delete;

    // 0 when the entry exists now (made here or before), else the errno.
    // Addresses and ports in network order.
    int expectUdpAnswers(std::uint32_t localAddress, std::uint16_t localPort, std::uint32_t remoteAddress,
        std::uint16_t remotePort);

    // The same for a TCP connection whose SYN was taken off the stack: the
    // entry starts as that SYN would have left it.
    int expectTcpAnswers(std::uint32_t localAddress, std::uint16_t localPort, std::uint32_t remoteAddress,
        std::uint16_t remotePort);

private:
    ConnectionTracking() = default;
    int create(std::uint8_t protocol, std::uint32_t localAddress, std::uint16_t localPort, std::uint32_t remoteAddress,
        std::uint16_t remotePort);
    struct Library;
    std::unique_ptr<Library> m_library;
    std::mutex m_lock;
};

} // namespace platform

#pragma once

#include "base/UniqueFd.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// How the divert layer puts new or rewritten IPv4 packets back:
// - outbound, through a raw socket whose packets carry sluicer's mark, so the
//   divert rules never queue them again; a packet larger than the route's MTU
//   is cut into fragments here (the raw socket refuses it with EMSGSIZE);
// - inbound, through a TUN device of its own (no packet information header),
//   as if the packet had arrived from the network. The device has a /32
//   address and loose reverse-path filtering, and accepts 127/8 sources, so
//   answers from a remote server and rewritten loopback packets both get in.
// The TUN device exists as long as the injector; nothing survives sluicer.
//
// Sends are safe from several threads at once (each is one system call).
class PacketInjector {
public:
    struct Options {
        std::string deviceName;        // at most 15 bytes
        std::uint32_t deviceAddress = 0; // network order
        std::uint32_t mark = 0;
    };

    struct Opened {
        std::unique_ptr<PacketInjector> injector;
        int error = 0;
        std::string what; // the step that failed
    };

    static Opened open(const Options& options);

    // 0, or the errno of the failure. The packet's checksums must be complete.
    int sendOutbound(std::span<const unsigned char> packet) const;
    int sendInbound(std::span<const unsigned char> packet) const;

    const std::string& deviceName() const { return m_deviceName; }
    unsigned deviceIndex() const { return m_deviceIndex; }

private:
    PacketInjector() = default;
    int sendFragments(std::span<const unsigned char> packet) const;

    mutable std::atomic<std::uint32_t> m_nextIdentification{1};
    UniqueFd m_raw;
    UniqueFd m_tun;
    std::string m_deviceName;
    unsigned m_deviceIndex = 0;
};

} // namespace platform

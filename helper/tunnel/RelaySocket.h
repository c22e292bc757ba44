#pragma once

#include "base/UniqueFd.h"

#include <cstdint>

namespace sluicer {

// The relay sockets: connected UDP, and marked as voice traffic so that
// routers that honour DSCP queue them first.
namespace RelaySocket {

// DSCP 46 (expedited forwarding) in the IPv4 TOS byte.
constexpr int VoiceTos = 0xB8;
// The highest socket priority an unprivileged socket may ask for.
constexpr int VoicePriority = 6;

enum class Marking {
    None = 0,     // not marked at all
    Priority = 1, // queued as voice locally, DSCP not set
    Dscp = 2,     // queued as voice and DSCP 46 set
};

// An invalid descriptor when the socket cannot be made or connected.
platform::UniqueFd openConnected(std::uint32_t address, std::uint16_t port);

// The voice marking; the QoS-on figure counts every socket that got at least
// the local priority.
Marking markAsVoice(int fd);

} // namespace RelaySocket

} // namespace sluicer

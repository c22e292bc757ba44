#pragma once

#include <cstdint>

namespace sluicer {

// The socket mark of sluicer's own traffic. Every capture engine lets packets
// carrying it pass untouched: the injector's, and those of any socket of ours
// that sets SO_MARK to it (the relay sockets), so our own traffic is never
// captured again.
inline constexpr std::uint32_t OwnTrafficMark = 0x51c1;

} // namespace sluicer

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The first IPv4 address (network order) the system resolver gives for a name
// or a dotted address; nothing when there is none. Blocks while it resolves.
std::optional<std::uint32_t> firstIpv4Address(const std::string& host);

} // namespace platform

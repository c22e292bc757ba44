#pragma once

#include <cstdint>
#include <string>

namespace sluicer {

// Dotted-decimal text of a network-order IPv4 address.
std::string ipv4Text(std::uint32_t address);

} // namespace sluicer

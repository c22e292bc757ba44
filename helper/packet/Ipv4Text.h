#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sluicer {

// Dotted-decimal text of a network-order IPv4 address.
std::string ipv4Text(std::uint32_t address);

// The network-order address of dotted-decimal text, as inet_pton reads it
// (four decimal parts, nothing around them). nullopt for anything else,
// including text with a NUL inside: C would stop reading there and take
// "127.0.0.1\0.9" for 127.0.0.1.
std::optional<std::uint32_t> parseIpv4(std::string_view text);

} // namespace sluicer

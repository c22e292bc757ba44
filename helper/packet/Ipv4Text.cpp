/*
 * Converts network-order IPv4 addresses to and from dotted text through inet_ntop and inet_pton.
 */
#include "packet/Ipv4Text.h"

#include <algorithm>
#include <arpa/inet.h>

namespace sluicer {

std::string ipv4Text(std::uint32_t address)
{
    in_addr value{};
    value.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &value, text, sizeof text))
        return "0.0.0.0";
    return text;
}

std::optional<std::uint32_t> parseIpv4(std::string_view text)
{
    char terminated[INET_ADDRSTRLEN] = {};
    if (text.size() >= sizeof terminated || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::copy(text.begin(), text.end(), terminated);
    in_addr address{};
    if (::inet_pton(AF_INET, terminated, &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

} // namespace sluicer

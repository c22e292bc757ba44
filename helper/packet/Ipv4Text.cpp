#include "packet/Ipv4Text.h"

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

} // namespace sluicer

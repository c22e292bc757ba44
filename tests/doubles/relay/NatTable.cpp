/*
 * Translates endpoints in both directions by scanning one list of seen and real pairs. The scan
 * runs in order of adding, so when two pairs share an endpoint the earlier one wins.
 */
#include "NatTable.h"

namespace {

sockaddr_in endpoint(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = address;
    // Stored in network order, as socket calls fill it in, so sameEndpoint() can compare without
    // converting.
    at.sin_port = htons(port);
    return at;
}

bool sameEndpoint(const sockaddr_in& a, const sockaddr_in& b)
{
    // Family and padding are left out, so leftover bytes in a caller's struct cannot spoil a
    // match.
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

} // namespace

void NatTable::add(std::uint32_t seenAddress, std::uint16_t seenPort, std::uint32_t realAddress,
    std::uint16_t realPort)
{
    m_entries.push_back({endpoint(seenAddress, seenPort), endpoint(realAddress, realPort)});
}

sockaddr_in NatTable::real(const sockaddr_in& seen) const
{
    for (const Entry& entry : m_entries) {
        if (sameEndpoint(entry.seen, seen))
            return entry.real;
    }
    return seen;
}

sockaddr_in NatTable::seen(const sockaddr_in& real) const
{
    for (const Entry& entry : m_entries) {
        if (sameEndpoint(entry.real, real))
            return entry.seen;
    }
    return real;
}

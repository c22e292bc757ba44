#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <vector>

// Game servers as the game knows them and where they really listen, as a NAT
// between a relay and the servers would map them. Not locked: its owner's
// lock guards it.
class NatTable {
public:
    // Addresses in network order, ports in host order.
    void add(std::uint32_t seenAddress, std::uint16_t seenPort, std::uint32_t realAddress, std::uint16_t realPort);
    // The real endpoint for a seen one; the endpoint itself when unmapped.
    sockaddr_in real(const sockaddr_in& seen) const;
    // The seen endpoint for a real one; the endpoint itself when unmapped.
    sockaddr_in seen(const sockaddr_in& real) const;

private:
    struct Entry {
        sockaddr_in seen;
        sockaddr_in real;
    };

    std::vector<Entry> m_entries;
};

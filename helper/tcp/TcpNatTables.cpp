/*
 * Holds the connection state that the packet path, the query server and the forwarder share. Every
 * method except the constructor and findLocked takes m_lock for its whole body and returns copies,
 * so no caller keeps a reference into a map. For a port without an entry, the packet path asks
 * existingConnectionPolicy first and calls recordGamePacket only on a Nat verdict. From then on
 * touchForAnswer and originalDestination find that entry and keep it from expiring.
 */
#include "tcp/TcpNatTables.h"

#include <arpa/inet.h>

namespace sluicer {

TcpNatTables::TcpNatTables()
{
    // Room for every connection the table admits, so that inserting never
    // rehashes while packets wait.
    m_entries.reserve(Limit);
}

void TcpNatTables::restart(std::span<const std::uint16_t> existingPorts)
{
    const std::lock_guard guard(m_lock);
    m_existing.reset();
    m_direct.clear();
    m_reset.reset();
    for (const std::uint16_t port : existingPorts)
        m_existing.set(port);
}

// The caller must hold m_lock, which is not recursive, and must be done with the pointer before
// releasing it.
const TcpNatEntry* TcpNatTables::findLocked(std::uint16_t port) const
{
    const auto found = m_entries.find(port);
    return found == m_entries.end() ? nullptr : &found->second;
}

std::optional<TcpNatEntry> TcpNatTables::entry(std::uint16_t gamePort) const
{
    const std::lock_guard guard(m_lock);
    if (const TcpNatEntry* found = findLocked(gamePort))
        return *found;
    return std::nullopt;
}

std::size_t TcpNatTables::size() const
{
    const std::lock_guard guard(m_lock);
    return m_entries.size();
}

ExistingPolicy TcpNatTables::existingConnectionPolicy(std::uint16_t port, bool pureSyn, bool finOrRst,
    std::int64_t now, bool resetAllowed)
{
    const std::lock_guard guard(m_lock);
    // A port that was idle at the start can be redirected only from its SYN; a later segment
    // without an entry belongs to a connection whose handshake was not redirected.
    if (!m_existing.test(port))
        return pureSyn ? ExistingPolicy::Nat : ExistingPolicy::Direct;
    // A SYN means the port's old connection is over, so the port loses its busy mark for good.
    if (pureSyn) {
        m_existing.reset(port);
        m_direct.erase(port);
        return ExistingPolicy::Nat;
    }
    if (finOrRst) {
        m_direct.erase(port);
        return ExistingPolicy::Direct;
    }
    // The busy mark stays set, so further segments of the old connection get Reset again until a
    // SYN arrives.
    if (resetAllowed) {
        m_direct.erase(port);
        return ExistingPolicy::Reset;
    }
    m_direct[port] = now;
    return ExistingPolicy::Direct;
}

NatRecord TcpNatTables::recordGamePacket(std::uint16_t gamePort, const TcpNatEntry& seen, bool pureSyn,
    std::int64_t now)
{
    const std::lock_guard guard(m_lock);
    const auto found = m_entries.find(gamePort);
    if (found == m_entries.end()) {
        // Only new ports are refused: with 8192 entries a known port still updates, while one more
        // port gets Full.
        if (m_entries.size() >= Limit)
            return NatRecord::Full;
        TcpNatEntry& created = m_entries[gamePort];
        created = seen;
        created.lastSeen = now;
        created.packets = 1;
        return NatRecord::Inserted;
    }
    TcpNatEntry& known = found->second;
    // Other segments leave the addresses and origin alone, since answers are rewritten from them.
    // The packet count runs on across a re-target.
    if (pureSyn) {
        known.serverAddress = seen.serverAddress;
        known.serverPort = seen.serverPort;
        known.gameAddress = seen.gameAddress;
        known.origin = seen.origin;
    }
    known.lastSeen = now;
    ++known.packets;
    return NatRecord::Updated;
}

std::optional<TcpNatEntry> TcpNatTables::touchForAnswer(std::uint16_t gamePort, std::int64_t now)
{
    const std::lock_guard guard(m_lock);
    const auto found = m_entries.find(gamePort);
    if (found == m_entries.end())
        return std::nullopt;
    found->second.lastSeen = now;
    return found->second;
}

std::optional<OriginalDestination> TcpNatTables::originalDestination(std::uint16_t port, std::int64_t now)
{
    const std::lock_guard guard(m_lock);
    auto found = m_entries.find(port);
    if (found == m_entries.end()) {
        // With alias 40000 for game port 5000, a query for 40000 ends at the entry of 5000. An
        // alias can outlive its entry, hence the second check.
        const auto alias = m_aliases.find(port);
        if (alias == m_aliases.end())
            return std::nullopt;
        found = m_entries.find(alias->second);
        if (found == m_entries.end())
            return std::nullopt;
    }
    found->second.lastSeen = now;
    return OriginalDestination{found->second.serverAddress, found->second.serverPort};
}

void TcpNatTables::remove(std::uint16_t gamePort)
{
    const std::lock_guard guard(m_lock);
    m_entries.erase(gamePort);
}

bool TcpNatTables::isRedirectedPeer(std::uint16_t peerPort, std::uint32_t peerAddress) const
{
    const std::lock_guard guard(m_lock);
    const TcpNatEntry* found = findLocked(peerPort);
    // Redirected packets carry the server's address but keep the game's port, so the server's port
    // plays no part here.
    return found != nullptr && found->serverAddress == peerAddress;
}

void TcpNatTables::addForwarderAlias(std::uint16_t forwarderPort, std::uint16_t gamePort)
{
    const std::lock_guard guard(m_lock);
    m_aliases[forwarderPort] = gamePort;
}

void TcpNatTables::removeForwarderAlias(std::uint16_t forwarderPort)
{
    const std::lock_guard guard(m_lock);
    m_aliases.erase(forwarderPort);
}

void TcpNatTables::addResetPort(std::uint16_t port)
{
    const std::lock_guard guard(m_lock);
    m_reset.set(port);
}

bool TcpNatTables::wasReset(std::uint16_t port) const
{
    const std::lock_guard guard(m_lock);
    return m_reset.test(port);
}

std::size_t TcpNatTables::resetCount() const
{
    const std::lock_guard guard(m_lock);
    // Counts distinct ports: resetting one port twice adds one.
    return m_reset.count();
}

std::vector<ServerTraffic> TcpNatTables::serverTraffic() const
{
    const std::lock_guard guard(m_lock);
    std::vector<ServerTraffic> traffic;
    traffic.reserve(m_entries.size());
    // The port turns to host order here, while the address stays in network order.
    for (const auto& [port, entry] : m_entries)
        traffic.push_back({entry.serverAddress, ntohs(entry.serverPort), entry.packets, false});
    return traffic;
}

bool TcpNatTables::isExisting(std::uint16_t port) const
{
    const std::lock_guard guard(m_lock);
    return m_existing.test(port);
}

bool TcpNatTables::isDirect(std::uint16_t port) const
{
    const std::lock_guard guard(m_lock);
    return m_direct.contains(port);
}

std::size_t TcpNatTables::expire(std::int64_t now)
{
    const std::lock_guard guard(m_lock);
    // An entry idle for exactly 120000 ms stays; at 120001 it goes.
    std::erase_if(m_entries, [now](const auto& item) { return now - item.second.lastSeen > IdleMillis; });
    return m_entries.size();
}

std::size_t TcpNatTables::pruneDirectTable(std::int64_t now)
{
    const std::lock_guard guard(m_lock);
    std::erase_if(m_direct, [now](const auto& item) { return now - item.second > DirectIdleMillis; });
    return m_direct.size();
}

} // namespace sluicer

#pragma once

#include "capture/CaptureEngine.h"
#include "report/TopServer.h"

#include <bitset>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace sluicer {

// One redirected game connection, keyed by the game's local port. Addresses
// and the server port stay in network order, as they are copied into packets.
struct TcpNatEntry {
    std::uint32_t serverAddress = 0;
    std::uint16_t serverPort = 0;
    std::uint32_t gameAddress = 0;
    CaptureOrigin origin;
    std::int64_t lastSeen = 0; // steady ms
    std::uint64_t packets = 0;
};

// Where a game connection was going, as the proxy asks for it (network order).
struct OriginalDestination {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

// The outcome of a game packet on a port with no entry.
enum class ExistingPolicy { Nat = 0, Direct = 1, Reset = 2 };

// The outcome of recording a game packet.
enum class NatRecord { Inserted, Updated, Full };

// Every table of the TCP redirect behind one lock: the redirected connections,
// the ports that were busy when the redirect started, those left direct and
// those reset, and the forwarder's own ports toward the proxy. The lock is
// never held by a caller while it injects or sends. Packets of a known
// connection only update an entry in place; memory is taken per connection.
// Every `now` is steady milliseconds.
class TcpNatTables {
public:
    static constexpr std::size_t Limit = 8192;
    static constexpr std::int64_t IdleMillis = 120000;
    static constexpr std::int64_t DirectIdleMillis = 60000;

    TcpNatTables();

    // Starts over with `existingPorts` as the ports busy at the start.
    void restart(std::span<const std::uint16_t> existingPorts);

    std::optional<TcpNatEntry> entry(std::uint16_t gamePort) const;
    std::size_t size() const;

    ExistingPolicy existingConnectionPolicy(std::uint16_t port, bool pureSyn, bool finOrRst, std::int64_t now,
        bool resetAllowed);

    // A game packet from `gamePort` to the server: a new entry, or a refresh of
    // the known one (which a pure SYN re-targets: a new connection on a reused
    // port). Nothing changes when the table is full.
    NatRecord recordGamePacket(std::uint16_t gamePort, const TcpNatEntry& seen, bool pureSyn, std::int64_t now);

    // An answer of the proxy toward `gamePort`: the entry as it stands, seen now.
    std::optional<TcpNatEntry> touchForAnswer(std::uint16_t gamePort, std::int64_t now);

    // The proxy's question for the port it sees: a game port, or the
    // forwarder's own port of a relayed connection.
    std::optional<OriginalDestination> originalDestination(std::uint16_t port, std::int64_t now);

    void remove(std::uint16_t gamePort);

    // Whether a connection reaching the forwarder from `peerAddress` (network
    // order) at `peerPort` is one the redirect produced.
    bool isRedirectedPeer(std::uint16_t peerPort, std::uint32_t peerAddress) const;
    void addForwarderAlias(std::uint16_t forwarderPort, std::uint16_t gamePort);
    void removeForwarderAlias(std::uint16_t forwarderPort);

    void addResetPort(std::uint16_t port);
    bool wasReset(std::uint16_t port) const;
    std::size_t resetCount() const;
    // Every connection's server and packet count, for the statistics' pick of
    // the game's server when it plays over TCP alone.
    std::vector<ServerTraffic> serverTraffic() const;
    bool isExisting(std::uint16_t port) const;
    bool isDirect(std::uint16_t port) const;

    // Removes connections idle for longer than IdleMillis; returns those left.
    std::size_t expire(std::int64_t now);
    // Drops direct ports idle for longer than DirectIdleMillis; returns those left.
    std::size_t pruneDirectTable(std::int64_t now);

private:
    const TcpNatEntry* findLocked(std::uint16_t port) const;

    mutable std::mutex m_lock;
    std::unordered_map<std::uint16_t, TcpNatEntry> m_entries;
    std::unordered_map<std::uint16_t, std::int64_t> m_direct;
    std::unordered_map<std::uint16_t, std::uint16_t> m_aliases;
    std::bitset<65536> m_existing;
    std::bitset<65536> m_reset;
};

} // namespace sluicer

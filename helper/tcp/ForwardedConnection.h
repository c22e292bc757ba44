#pragma once

#include "base/UniqueFd.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <poll.h>

namespace sluicer {

// One game connection relayed to the proxy, driven by the forwarder's poll
// loop: it says what it waits for and moves what is ready, never waiting
// itself. Both sockets are non-blocking.
//
//   connecting --(proxy connected)--> relaying --(both ways ended)--> ended
//        \--(refused, failed)-------------------(an error)----------/
//
// While relaying, each way holds what its sender has not taken yet and reads
// no more until that is gone, so a slow end slows only its own way. The end of
// one way's data shuts down sending on the other socket only: the other way
// carries on (a half-closed connection). A failure on either side, or the
// proxy refusing, resets both (the game hears what the proxy's reset said).
// Used by one thread only.
class ForwardedConnection {
public:
    static constexpr std::size_t CopyBufferBytes = 32768;

    enum class Progress { Going, Ended };

    // A socket toward the proxy on 127.0.0.1, bound but not yet connected, so
    // that its port is known (and can be made an alias) before the proxy
    // sees it connect. Null when no socket could be had.
    static std::unique_ptr<ForwardedConnection> open(platform::UniqueFd game);

    // The connection's own port toward the proxy.
    std::uint16_t aliasPort() const { return m_aliasPort; }

    // Starts connecting to the proxy at 127.0.0.1:`proxyPort`.
    Progress connect(std::uint16_t proxyPort);
    // The two poll entries this connection waits on; an entry with nothing to
    // wait for gets fd -1, so that a peer's hang-up cannot wake the loop
    // while nothing is to be done about it.
    void fillWaits(pollfd& game, pollfd& proxy) const;
    // What poll said of the two entries filled last.
    Progress onReady(short gameEvents, short proxyEvents);

private:
    // One way of the connection, from one socket to the other.
    struct Direction {
        int from = -1;
        int to = -1;
        std::array<unsigned char, CopyBufferBytes> buffer{};
        std::size_t begin = 0; // what `to` has not taken yet: [begin, end)
        std::size_t end = 0;
        bool isReading = true; // `from` has not ended its data
        bool isOver = false;   // ended, all delivered and `to` shut down for sending

        bool wantsRead() const { return isReading && begin == end; }
        bool wantsWrite() const { return begin != end; }
    };

    ForwardedConnection(platform::UniqueFd game, platform::UniqueFd proxy, std::uint16_t aliasPort);

    Progress onConnected(short proxyEvents);
    // Both sockets then close with a reset.
    Progress fail();
    // false when the connection has failed.
    static bool step(Direction& direction, bool readable, bool writable);
    static bool deliver(Direction& direction);
    static bool endIfDrained(Direction& direction);

    platform::UniqueFd m_game;
    platform::UniqueFd m_proxy;
    std::uint16_t m_aliasPort = 0;
    bool m_isConnected = false;
    // Large buffers: the connection lives on the heap, made once per connection.
    std::array<Direction, 2> m_directions; // game to proxy, proxy to game
};

} // namespace sluicer

#pragma once

#include "tcp/TcpNatTables.h"

#include "base/UniqueFd.h"
#include "common/Clock.h"
#include "base/WakeEvent.h"
#include "processes/LoopbackPeer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace sluicer {

// Tells the application's TCP proxy where each redirected connection was
// going: it writes the game-side port it sees (2 bytes, big-endian) and reads
// the server's IPv4 address and port (6 bytes, all zero when unknown).
//
// Only the application may ask: the server addresses of the game are its
// business alone, so a connection from any other process is closed unread.
// Clients are served side by side with a deadline each, so one that never
// writes delays nobody. The port is ours alone while we listen: address reuse
// only lets the next start bind over connections still closing, never a
// second listener in beside us (no port sharing is asked for). The clients
// belong to the server's own thread; start() and stop() are for the thread
// that owns the server.
class QueryServer {
public:
    static constexpr int Backlog = 64;
    static constexpr std::size_t MaxClients = 64;
    static constexpr std::int64_t DeadlineMillis = 1000;

    using PeerCheck = std::function<bool(const platform::TcpConnectionEnds&)>;

    QueryServer(TcpNatTables& tables, const Clock& clock, PeerCheck isAllowedPeer);
    ~QueryServer();
    QueryServer(const QueryServer&) = delete;
    QueryServer& operator=(const QueryServer&) = delete;

    // The check for the application, process `parentPid`.
    static PeerCheck parentProcess(std::uint32_t parentPid);

    // Listens on 127.0.0.1 at `port` (0: a port of the system's choice) and
    // starts serving; 0 or the errno of the failure (EALREADY when serving).
    int start(std::uint16_t port);
    std::uint16_t port() const { return m_port; }
    void stop();

private:
    struct Client {
        platform::UniqueFd fd;
        std::int64_t deadline = 0; // steady ms
        std::array<unsigned char, 2> request{};
        std::size_t received = 0;
    };

    void loop();
    void acceptClients();
    // false when the client is done with.
    bool serve(Client& client);
    void answer(Client& client);

    TcpNatTables& m_tables;
    const Clock& m_clock;
    PeerCheck m_isAllowedPeer;
    platform::UniqueFd m_listener;
    platform::WakeEvent m_stop;
    std::uint16_t m_port = 0;
    std::vector<Client> m_clients;
    std::thread m_thread;
};

} // namespace sluicer

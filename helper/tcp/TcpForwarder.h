#pragma once

#include "tcp/TcpNatTables.h"

#include "base/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace sluicer {

// Relays the game's redirected TCP connections to the application's proxy on
// 127.0.0.1, for the frame engine, which delivers them to this listener from
// the server's address instead of handing them to the proxy itself.
//
// The listener is bound to the injection device only: the redirect delivers
// there, and nothing from any other interface can reach it. It takes a
// connection only from a game port that the tables redirect, coming from that
// connection's server address; anything else is closed at once. While a
// connection is relayed, the forwarder's own port toward the proxy is an
// alias of the game port in the tables, so the proxy's query for the port it
// sees finds the game's server. Each connection has a thread of its own, at
// most maxConnections at once.
//
// Its functions are for the thread that owns the forwarder.
class TcpForwarder {
public:
    static constexpr std::size_t MaxConnections = 1024;
    static constexpr std::size_t CopyBufferBytes = 32768;
    static constexpr int WaitMillis = 250;
    static constexpr int DrainStepMillis = 25;
    static constexpr int DrainSteps = 40;

    TcpForwarder(TcpNatTables& tables, std::uint16_t proxyPort, std::size_t maxConnections = MaxConnections);
    ~TcpForwarder();
    TcpForwarder(const TcpForwarder&) = delete;
    TcpForwarder& operator=(const TcpForwarder&) = delete;

    // Listens at 0.0.0.0, a port of the system's choice, on `device` only, and
    // starts accepting; 0 or the errno of the failure (EINVAL for an empty or
    // too long device name, EALREADY when running).
    int start(const std::string& device);
    // The listening port; 0 when stopped.
    std::uint16_t port() const { return m_port; }
    // Connections being relayed now.
    std::size_t connections() const;
    // Stops accepting and ends the relayed connections: one event wakes all
    // their threads, which wait at most WaitMillis at a time anyway. Waits up
    // to DrainSteps * DrainStepMillis for them to finish.
    void stop();

private:
    struct Shared;

    void acceptLoop();
    void acceptConnections();
    void admit(platform::UniqueFd game, std::uint16_t gamePort);

    TcpNatTables& m_tables;
    const std::uint16_t m_proxyPort;
    const std::size_t m_maxConnections;
    platform::UniqueFd m_listener;
    std::uint16_t m_port = 0;
    std::shared_ptr<Shared> m_shared;
    std::thread m_accepter;
};

} // namespace sluicer

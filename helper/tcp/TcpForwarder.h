#pragma once

#include "tcp/ForwardedConnection.h"
#include "tcp/TcpNatTables.h"

#include "base/UniqueFd.h"
#include "base/WakeEvent.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
// sees finds the game's server. At most maxConnections are relayed at once;
// one more is closed as soon as it is taken.
//
// One thread runs it all: a poll loop over the stop event, the listener and
// every connection's two sockets. stop() wakes and joins it, so nothing of
// the forwarder runs once stop() has returned. Its functions are for the
// thread that owns the forwarder; connections() may be asked from any.
class TcpForwarder {
public:
    static constexpr std::size_t MaxConnections = 1024;

    TcpForwarder(TcpNatTables& tables, std::uint16_t proxyPort, std::size_t maxConnections = MaxConnections);
    ~TcpForwarder();
    TcpForwarder(const TcpForwarder&) = delete;
    TcpForwarder& operator=(const TcpForwarder&) = delete;

    // Listens at 0.0.0.0, a port of the system's choice, on `device` only, and
    // starts relaying; 0 or the errno of the failure (EINVAL for an empty or
    // too long device name, EALREADY when running).
    int start(const std::string& device);
    // The listening port; 0 when stopped.
    std::uint16_t port() const { return m_port; }
    // Connections being relayed now, those still connecting to the proxy
    // included.
    std::size_t connections() const { return m_active.load(); }
    // Stops listening and ends every relayed connection, their aliases gone
    // from the tables, once the loop's thread has ended.
    void stop();

private:
    void loop();
    void relay(const std::vector<pollfd>& waits);
    void acceptConnections();
    void admit(platform::UniqueFd game, std::uint16_t gamePort);
    void end(std::unique_ptr<ForwardedConnection>& connection);

    TcpNatTables& m_tables;
    const std::uint16_t m_proxyPort;
    const std::size_t m_maxConnections;
    platform::WakeEvent m_stop;
    platform::UniqueFd m_listener;
    std::uint16_t m_port = 0;
    std::vector<std::unique_ptr<ForwardedConnection>> m_connections; // the loop's while it runs
    std::atomic<std::size_t> m_active{0};
    std::thread m_thread;
};

} // namespace sluicer

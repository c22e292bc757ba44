#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <thread>

// The game's server for tunnel tests: a UDP echo on loopback that answers
// every datagram with "echo:" and the datagram, and counts what it got.
class GameServerStandIn {
public:
    GameServerStandIn();
    ~GameServerStandIn();
    GameServerStandIn(const GameServerStandIn&) = delete;
    GameServerStandIn& operator=(const GameServerStandIn&) = delete;

    std::uint32_t address() const { return htonl(INADDR_LOOPBACK); } // network order
    std::uint16_t port() const { return m_port; }

    // How often each payload arrived.
    std::map<std::string, int> received() const;

private:
    void serve();

    int m_socket = -1;
    int m_wake = -1;
    std::uint16_t m_port = 0;
    mutable std::mutex m_lock;
    std::map<std::string, int> m_received;
    std::thread m_thread;
};

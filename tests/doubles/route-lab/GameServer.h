#pragma once

#include "base/UniqueFd.h"
#include "EchoDatagrams.h"
#include "UdpTestSockets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

// The game's server on its remote address, made inside the server's network
// namespace: answers a latency echo request on its UDP ports with its echo
// reply and every other datagram with "re:" and the datagram (a datagram
// whose payload starts with "large" with that answer padded with dots to
// LargeAnswerBytes, more than one frame holds), answers every line on its TCP port with "server:" and the line,
// and keeps what arrived and from where, so a test can tell traffic that came
// through the exit relay from traffic that came straight from the game host.
//
// One thread serves everything; the accessors take the one lock.
class GameServer {
public:
    struct Arrival {
        std::string from;    // "address:port" as the server saw it
        std::string payload; // a datagram, or a line without its line feed
    };

    static constexpr std::size_t LargeAnswerBytes = 3000;

    GameServer(const char* address, const std::vector<std::uint16_t>& udpPorts, std::uint16_t tcpPort)
        : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        for (const std::uint16_t port : udpPorts) {
            platform::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
            // Room for a whole burst: the suite counts every datagram, so the
            // server's own socket must not be where one is lost.
            const int room = 4 * 1024 * 1024;
            ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room);
            const sockaddr_in at = udptest::endpoint(address, port);
            m_ok = m_ok && ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
            m_udp.push_back({std::move(fd), port});
        }
        m_listener.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const int on = 1;
        ::setsockopt(m_listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in at = udptest::endpoint(address, tcpPort);
        m_ok = m_ok && ::bind(m_listener.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0
            && ::listen(m_listener.get(), 16) == 0;
        m_thread = std::thread([this] { serve(); });
    }
    ~GameServer()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake.get(), &one, sizeof one);
        m_thread.join();
    }
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    bool isValid() const { return m_ok; }

    std::vector<Arrival> datagrams(std::uint16_t port) const
    {
        const std::lock_guard guard(m_lock);
        const auto found = m_datagrams.find(port);
        return found == m_datagrams.end() ? std::vector<Arrival>() : found->second;
    }
    std::vector<Arrival> lines() const
    {
        const std::lock_guard guard(m_lock);
        return m_lines;
    }
    // Every TCP peer that connected, in order.
    std::vector<std::string> connections() const
    {
        const std::lock_guard guard(m_lock);
        return m_peers;
    }

private:
    struct UdpPort {
        platform::UniqueFd fd;
        std::uint16_t port;
    };
    struct Connection {
        platform::UniqueFd fd;
        std::string peer;
        std::string received;
    };

    static std::string text(const sockaddr_in& at)
    {
        char address[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &at.sin_addr, address, sizeof address);
        return std::string(address) + ":" + std::to_string(ntohs(at.sin_port));
    }

    void serve()
    {
        for (;;) {
            std::vector<pollfd> watched = {{m_wake.get(), POLLIN, 0}, {m_listener.get(), POLLIN, 0}};
            for (const UdpPort& udp : m_udp)
                watched.push_back({udp.fd.get(), POLLIN, 0});
            for (const Connection& connection : m_connections)
                watched.push_back({connection.fd.get(), POLLIN, 0});
            ::poll(watched.data(), watched.size(), -1);
            if (watched[0].revents != 0)
                return;
            if (watched[1].revents != 0)
                accept();
            for (std::size_t i = 0; i < m_udp.size(); ++i) {
                if (watched[2 + i].revents != 0)
                    answerDatagram(m_udp[i]);
            }
            const std::size_t first = 2 + m_udp.size();
            std::vector<int> ended;
            for (std::size_t i = first; i < watched.size(); ++i) {
                if (watched[i].revents != 0 && !answerLines(m_connections[i - first]))
                    ended.push_back(watched[i].fd);
            }
            std::erase_if(m_connections, [&ended](const Connection& c) {
                return std::find(ended.begin(), ended.end(), c.fd.get()) != ended.end();
            });
        }
    }

    void accept()
    {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        platform::UniqueFd fd(::accept4(m_listener.get(), reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC));
        if (!fd.isValid())
            return;
        const std::lock_guard guard(m_lock);
        m_peers.push_back(text(peer));
        m_connections.push_back({std::move(fd), text(peer), {}});
    }

    void answerDatagram(const UdpPort& udp)
    {
        char buffer[65536];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t got
            = ::recvfrom(udp.fd.get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (got < 0)
            return;
        const std::string payload(buffer, static_cast<std::size_t>(got));
        {
            const std::lock_guard guard(m_lock);
            m_datagrams[udp.port].push_back({text(from), payload});
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
        if (const auto sequence = echodatagrams::requestSequence(bytes, payload.size())) {
            const echodatagrams::Datagram reply = echodatagrams::reply(*sequence);
            ::sendto(udp.fd.get(), reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), size);
            return;
        }
        std::string answer = "re:" + payload;
        if (payload.starts_with("large"))
            answer.resize(std::max(answer.size(), LargeAnswerBytes), '.');
        ::sendto(udp.fd.get(), answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&from), size);
    }

    // false once the connection has ended.
    bool answerLines(Connection& connection)
    {
        char buffer[4096];
        const ssize_t got = ::recv(connection.fd.get(), buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        connection.received.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = connection.received.find('\n')) != std::string::npos;) {
            const std::string line = connection.received.substr(0, end);
            connection.received.erase(0, end + 1);
            {
                const std::lock_guard guard(m_lock);
                m_lines.push_back({connection.peer, line});
            }
            const std::string answer = "server:" + line + "\n";
            ::send(connection.fd.get(), answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        return true;
    }

    platform::UniqueFd m_wake;
    platform::UniqueFd m_listener;
    std::vector<UdpPort> m_udp;
    std::vector<Connection> m_connections; // the server thread's own
    bool m_ok = true;

    mutable std::mutex m_lock;
    std::map<std::uint16_t, std::vector<Arrival>> m_datagrams;
    std::vector<Arrival> m_lines;
    std::vector<std::string> m_peers;
    std::thread m_thread;
};

#pragma once

#include "base/UniqueFd.h"
#include "UdpTestSockets.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>

// A game server's byte-echo TCP port, made inside the server's namespace:
// every byte is sent back as it came, in blocking writes, so a client that
// stops reading stops the echo and, behind it, the reading. Each connection
// has a thread of its own; the counts may be read from any thread.
class EchoServer {
public:
    struct Ends {
        int clean = 0; // the peer closed in order
        int reset = 0; // the connection failed
    };

    EchoServer(const char* address, std::uint16_t port)
        : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
        , m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const int on = 1;
        ::setsockopt(m_listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in at = udptest::endpoint(address, port);
        m_ok = ::bind(m_listener.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0
            && ::listen(m_listener.get(), 64) == 0;
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~EchoServer()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake.get(), &one, sizeof one);
        m_acceptor.join();
        // The echo threads take the lock as they end: join them without it.
        std::list<Connection> connections;
        {
            const std::lock_guard guard(m_lock);
            connections.swap(m_connections);
        }
        for (Connection& connection : connections) {
            ::shutdown(connection.fd.get(), SHUT_RDWR);
            connection.thread.join();
        }
    }
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    bool isValid() const { return m_ok; }
    // The port listened on, host order (the one given, or the system's choice for 0).
    std::uint16_t port() const
    {
        sockaddr_in at{};
        socklen_t size = sizeof at;
        ::getsockname(m_listener.get(), reinterpret_cast<sockaddr*>(&at), &size);
        return ntohs(at.sin_port);
    }
    int connections() const { return m_accepted.load(); }
    std::uint64_t echoedBytes() const { return m_echoed.load(); }
    Ends ends() const
    {
        const std::lock_guard guard(m_lock);
        return m_ends;
    }

private:
    struct Connection {
        platform::UniqueFd fd;
        std::thread thread;
    };

    void acceptLoop()
    {
        for (;;) {
            pollfd watched[2] = {{m_wake.get(), POLLIN, 0}, {m_listener.get(), POLLIN, 0}};
            ::poll(watched, 2, -1);
            if (watched[0].revents != 0)
                return;
            platform::UniqueFd fd(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!fd.isValid())
                continue;
            ++m_accepted;
            const std::lock_guard guard(m_lock);
            Connection& connection = m_connections.emplace_back();
            connection.fd = std::move(fd);
            const int socket = connection.fd.get();
            connection.thread = std::thread([this, socket] { echo(socket); });
        }
    }

    void echo(int socket)
    {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0) {
                const std::lock_guard guard(m_lock);
                ++(got == 0 ? m_ends.clean : m_ends.reset);
                return;
            }
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t n = ::send(socket, buffer + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
                if (n <= 0) {
                    const std::lock_guard guard(m_lock);
                    ++m_ends.reset;
                    return;
                }
                sent += n;
                m_echoed += static_cast<std::uint64_t>(n);
            }
        }
    }

    platform::UniqueFd m_wake;
    platform::UniqueFd m_listener;
    bool m_ok = false;
    std::thread m_acceptor;
    std::atomic<int> m_accepted{0};
    std::atomic<std::uint64_t> m_echoed{0};
    mutable std::mutex m_lock;
    std::list<Connection> m_connections; // the threads are joined at the end
    Ends m_ends;
};

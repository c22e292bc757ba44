#include "tcp/TcpForwarder.h"

#include "base/WakeEvent.h"

#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unordered_set>

namespace sluicer {

namespace {

constexpr int AcceptRetryMillis = 2;

using CopyBuffer = std::array<unsigned char, TcpForwarder::CopyBufferBytes>;

sockaddr_in ipv4(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = htonl(address);
    result.sin_port = htons(port);
    return result;
}

std::uint16_t localPort(int fd)
{
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    return ntohs(local.sin_port);
}

void setNoDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Waits, WaitMillis at a time, until `fd` has `events`; false once the stop
// event fires or polling fails.
bool waitFor(int fd, short events, int stopFd)
{
    for (;;) {
        pollfd waits[2] = {{stopFd, POLLIN, 0}, {fd, events, 0}};
        if (::poll(waits, 2, TcpForwarder::WaitMillis) < 0 && errno != EINTR)
            return false;
        if (waits[0].revents != 0)
            return false;
        if (waits[1].revents != 0)
            return true;
    }
}

bool sendAll(int fd, const unsigned char* data, std::size_t size, int stopFd)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= static_cast<std::size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, stopFd))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// A socket toward the proxy, bound first so that its port is known (and can
// be made an alias) before the proxy sees it connect.
platform::UniqueFd proxySocket(std::uint16_t& port)
{
    platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const sockaddr_in local = ipv4(INADDR_LOOPBACK, 0);
    if (!fd.isValid() || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return {};
    port = localPort(fd.get());
    if (port == 0)
        return {};
    return fd;
}

bool connectToProxy(int fd, std::uint16_t proxyPort, int stopFd)
{
    const sockaddr_in proxy = ipv4(INADDR_LOOPBACK, proxyPort);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&proxy), sizeof proxy) == 0)
        return true;
    if (errno != EINPROGRESS || !waitFor(fd, POLLOUT, stopFd))
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// One way of a relayed connection.
struct Direction {
    int from = -1;
    int to = -1;
    bool isOpen = true;
};

// Moves what `from` has to `to`; false when the connection has failed. The
// end of the data shuts down sending on `to` only, so that the other way
// carries on (a half-closed connection).
bool relay(Direction& direction, CopyBuffer& buffer, int stopFd)
{
    const ssize_t got = ::recv(direction.from, buffer.data(), buffer.size(), 0);
    if (got > 0)
        return sendAll(direction.to, buffer.data(), static_cast<std::size_t>(got), stopFd);
    if (got == 0) {
        direction.isOpen = false;
        return ::shutdown(direction.to, SHUT_WR) == 0;
    }
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

void copyBothWays(int game, int proxy, int stopFd)
{
    CopyBuffer buffer;
    std::array<Direction, 2> directions{Direction{game, proxy}, Direction{proxy, game}};
    while (directions[0].isOpen || directions[1].isOpen) {
        pollfd waits[3] = {{stopFd, POLLIN, 0}};
        for (std::size_t i = 0; i < directions.size(); ++i)
            waits[i + 1] = {directions[i].isOpen ? directions[i].from : -1, POLLIN, 0};
        if (::poll(waits, 3, TcpForwarder::WaitMillis) < 0 && errno != EINTR)
            return;
        if (waits[0].revents != 0)
            return;
        for (std::size_t i = 0; i < directions.size(); ++i) {
            if (waits[i + 1].revents != 0 && !relay(directions[i], buffer, stopFd))
                return;
        }
    }
}

} // namespace

// What the connection threads use. They are detached, and one may still be
// running when stop() has waited its time and returned, or even when the
// forwarder is gone: so each holds this by shared_ptr and never reaches the
// forwarder itself, and it reaches the tables only through `m_tables`, which
// stop() cuts off under `m_lock` (taking out the aliases of threads still
// running). A late thread then finds no tables and only closes its sockets.
// `m_lock` is taken before the tables' own lock, never the other way round.
struct TcpForwarder::Shared {
    Shared(TcpNatTables& tables, std::uint16_t proxyPort)
        : m_proxyPort(proxyPort)
        , m_tables(&tables)
    {
    }

    // A connection thread's whole life; the count goes down last.
    void run(platform::UniqueFd game, std::uint16_t gamePort)
    {
        forwardConnection(std::move(game), gamePort);
        m_active.fetch_sub(1);
    }

    void forwardConnection(platform::UniqueFd game, std::uint16_t gamePort)
    {
        std::uint16_t aliasPort = 0;
        const platform::UniqueFd proxy = proxySocket(aliasPort);
        if (!proxy.isValid() || !addAlias(aliasPort, gamePort))
            return;
        if (connectToProxy(proxy.get(), m_proxyPort, m_stopped.fd())) {
            setNoDelay(game.get());
            setNoDelay(proxy.get());
            copyBothWays(game.get(), proxy.get(), m_stopped.fd());
        }
        removeAlias(aliasPort);
    }

    // false once the forwarder has stopped.
    bool addAlias(std::uint16_t aliasPort, std::uint16_t gamePort)
    {
        const std::lock_guard guard(m_lock);
        if (m_tables == nullptr)
            return false;
        m_tables->addForwarderAlias(aliasPort, gamePort);
        m_aliases.insert(aliasPort);
        return true;
    }

    void removeAlias(std::uint16_t aliasPort)
    {
        const std::lock_guard guard(m_lock);
        if (m_aliases.erase(aliasPort) != 0 && m_tables != nullptr)
            m_tables->removeForwarderAlias(aliasPort);
    }

    void cutOffTables()
    {
        const std::lock_guard guard(m_lock);
        for (const std::uint16_t aliasPort : m_aliases)
            m_tables->removeForwarderAlias(aliasPort);
        m_aliases.clear();
        m_tables = nullptr;
    }

    const std::uint16_t m_proxyPort;
    platform::WakeEvent m_stopped; // readable from the start of stop() on
    std::atomic<std::size_t> m_active{0};
    std::mutex m_lock;
    TcpNatTables* m_tables; // null after stop()
    std::unordered_set<std::uint16_t> m_aliases;
};

TcpForwarder::TcpForwarder(TcpNatTables& tables, std::uint16_t proxyPort, std::size_t maxConnections)
    : m_tables(tables)
    , m_proxyPort(proxyPort)
    , m_maxConnections(maxConnections)
{
}

TcpForwarder::~TcpForwarder()
{
    stop();
}

int TcpForwarder::start(const std::string& device)
{
    if (m_accepter.joinable())
        return EALREADY;
    // An empty name would lift the binding: the listener would take
    // connections from every interface.
    if (device.empty() || device.size() >= IFNAMSIZ)
        return EINVAL;
    auto shared = std::make_shared<Shared>(m_tables, m_proxyPort);
    if (!shared->m_stopped.isValid())
        return EMFILE;
    platform::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener.isValid())
        return errno;
    sockaddr_in address = ipv4(INADDR_ANY, 0);
    socklen_t size = sizeof address;
    if (::setsockopt(listener.get(), SOL_SOCKET, SO_BINDTODEVICE, device.data(),
            static_cast<socklen_t>(device.size()))
            != 0
        || ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener.get(), SOMAXCONN) != 0
        || ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return errno;
    m_port = ntohs(address.sin_port);
    m_listener = std::move(listener);
    m_shared = std::move(shared);
    m_accepter = std::thread([this] { acceptLoop(); });
    return 0;
}

std::size_t TcpForwarder::connections() const
{
    return m_shared ? m_shared->m_active.load() : 0;
}

void TcpForwarder::stop()
{
    if (!m_accepter.joinable())
        return;
    m_shared->m_stopped.signal();
    m_accepter.join();
    m_listener.reset();
    for (int step = 0; step < DrainSteps && m_shared->m_active.load() > 0; ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(DrainStepMillis));
    m_shared->cutOffTables();
    m_shared.reset();
    m_port = 0;
}

void TcpForwarder::acceptLoop()
{
    for (;;) {
        pollfd waits[2] = {{m_shared->m_stopped.fd(), POLLIN, 0}, {m_listener.get(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno != EINTR)
            return;
        if (waits[0].revents != 0)
            return;
        if (waits[1].revents != 0)
            acceptConnections();
    }
}

void TcpForwarder::acceptConnections()
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        platform::UniqueFd game(
            ::accept4(m_listener.get(), reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!game.isValid()) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR)
                ::poll(nullptr, 0, AcceptRetryMillis); // out of descriptors: let some go first
            return;
        }
        // The redirect delivers a game connection from its server's address
        // and the game's own port; anything else is closed unread.
        const std::uint16_t gamePort = ntohs(peer.sin_port);
        if (peer.sin_family == AF_INET && m_tables.isRedirectedPeer(gamePort, peer.sin_addr.s_addr))
            admit(std::move(game), gamePort);
    }
}

void TcpForwarder::admit(platform::UniqueFd game, std::uint16_t gamePort)
{
    if (m_shared->m_active.fetch_add(1) >= m_maxConnections) {
        m_shared->m_active.fetch_sub(1);
        return; // refused: closed here
    }
    try {
        std::thread([shared = m_shared, game = std::move(game), gamePort]() mutable {
            shared->run(std::move(game), gamePort);
        }).detach();
    } catch (const std::system_error&) {
        m_shared->m_active.fetch_sub(1); // no thread to be had: refused like one too many
    }
}

} // namespace sluicer

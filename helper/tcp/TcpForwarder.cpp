#include "tcp/TcpForwarder.h"

#include <arpa/inet.h>
#include <cerrno>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace sluicer {

namespace {

constexpr int AcceptRetryMillis = 2;
constexpr std::size_t StopWait = 0;
constexpr std::size_t ListenerWait = 1;
constexpr std::size_t FirstConnectionWait = 2;

} // namespace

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
    if (m_thread.joinable())
        return EALREADY;
    // An empty name would lift the binding: the listener would take
    // connections from every interface.
    if (device.empty() || device.size() >= IFNAMSIZ)
        return EINVAL;
    if (!m_stop.isValid())
        return EMFILE;
    platform::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener.isValid())
        return errno;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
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
    m_stop.clear();
    m_thread = std::thread([this] { loop(); });
    return 0;
}

void TcpForwarder::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop.signal();
    m_thread.join();
    m_listener.reset();
    for (std::unique_ptr<ForwardedConnection>& connection : m_connections)
        end(connection);
    m_connections.clear();
    m_port = 0;
}

// The stop event, the listener, then two entries per connection in the order
// of m_connections, which changes only after the answers were read.
void TcpForwarder::loop()
{
    std::vector<pollfd> waits;
    for (;;) {
        waits.resize(FirstConnectionWait + 2 * m_connections.size());
        waits[StopWait] = {m_stop.fd(), POLLIN, 0};
        waits[ListenerWait] = {m_listener.get(), POLLIN, 0};
        for (std::size_t i = 0; i < m_connections.size(); ++i)
            m_connections[i]->fillWaits(waits[FirstConnectionWait + 2 * i], waits[FirstConnectionWait + 2 * i + 1]);
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[StopWait].revents != 0)
            return;
        relay(waits);
        if (waits[ListenerWait].revents != 0)
            acceptConnections();
    }
}

void TcpForwarder::relay(const std::vector<pollfd>& waits)
{
    for (std::size_t i = 0; i < m_connections.size(); ++i) {
        const pollfd& game = waits[FirstConnectionWait + 2 * i];
        const pollfd& proxy = waits[FirstConnectionWait + 2 * i + 1];
        if ((game.revents | proxy.revents) == 0)
            continue;
        if (m_connections[i]->onReady(game.revents, proxy.revents) == ForwardedConnection::Progress::Ended)
            end(m_connections[i]);
    }
    std::erase(m_connections, nullptr);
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

// The alias is in the tables before the proxy can see the connection, so that
// its query finds the game's server.
void TcpForwarder::admit(platform::UniqueFd game, std::uint16_t gamePort)
{
    if (m_connections.size() >= m_maxConnections)
        return; // refused: closed here
    std::unique_ptr<ForwardedConnection> connection = ForwardedConnection::open(std::move(game));
    if (!connection)
        return;
    m_tables.addForwarderAlias(connection->aliasPort(), gamePort);
    m_connections.push_back(std::move(connection));
    m_active.fetch_add(1);
    if (m_connections.back()->connect(m_proxyPort) == ForwardedConnection::Progress::Ended) {
        end(m_connections.back());
        m_connections.pop_back();
    }
}

// Closes both sockets; the slot stays, empty, until the caller sweeps it.
void TcpForwarder::end(std::unique_ptr<ForwardedConnection>& connection)
{
    m_tables.removeForwarderAlias(connection->aliasPort());
    connection.reset();
    m_active.fetch_sub(1);
}

} // namespace sluicer

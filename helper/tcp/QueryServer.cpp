/*
 * Serves a small loopback TCP service: a client sends a port number and gets back the original
 * destination the NAT tables hold for it. One thread polls the stop signal, the listener and the
 * connected clients, and drops a client once it has been answered, has closed or has run past its
 * deadline. While that thread runs, the client list is its own; stop signals it, joins it and only
 * then clears the list and the listener. A stopped server can be started again.
 */
#include "tcp/QueryServer.h"

#include "packet/ByteOrder.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace sluicer {

namespace {

constexpr int AcceptRetryMillis = 2;

// Addresses stay in network byte order while ports are turned into host order. A connection whose
// ends cannot be read is refused by the caller.
bool connectionEnds(int fd, platform::TcpConnectionEnds& ends)
{
    sockaddr_in local{};
    sockaddr_in peer{};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0
        || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 || peer.sin_family != AF_INET)
        return false;
    ends.localAddress = local.sin_addr.s_addr;
    ends.localPort = ntohs(local.sin_port);
    ends.peerAddress = peer.sin_addr.s_addr;
    ends.peerPort = ntohs(peer.sin_port);
    return true;
}

} // namespace

QueryServer::QueryServer(TcpNatTables& tables, const Clock& clock, PeerCheck isAllowedPeer)
    : m_tables(tables)
    , m_clock(clock)
    , m_isAllowedPeer(std::move(isAllowedPeer))
{
}

QueryServer::~QueryServer()
{
    // A std::thread destroyed while still joinable would end the whole program.
    stop();
}

QueryServer::PeerCheck QueryServer::parentProcess(std::uint32_t parentPid)
{
    // The process id is captured by value, so the check can outlive this call.
    return [parentPid](const platform::TcpConnectionEnds& ends) {
        return platform::isPeerOfProcess(ends, parentPid);
    };
}

// Gives 0 or an errno value. A loop that ended by itself leaves its thread joinable, so EALREADY
// is returned until stop has been called.
int QueryServer::start(std::uint16_t port)
{
    if (m_thread.joinable())
        return EALREADY;
    if (!m_stop.isValid())
        return EMFILE;
    platform::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener.isValid())
        return errno;
    // A listening socket with address reuse still refuses every other bind to
    // its port; what it allows is binding while connections of an earlier
    // run wait out their close, so a stop and a quick restart never fail.
    const int on = 1;
    ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener.get(), Backlog) != 0
        || ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return errno;
    // Read back from the socket, so that asking for port 0 leaves the port the kernel chose.
    m_port = ntohs(address.sin_port);
    // The listener becomes a member only after every step has succeeded; until then an early
    // return closes it.
    m_listener = std::move(listener);
    // A signal left from an earlier stop would end the new loop on its first turn, so it is
    // cleared before the thread starts.
    m_stop.clear();
    m_thread = std::thread([this] { loop(); });
    return 0;
}

void QueryServer::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop.signal();
    m_thread.join();
    m_clients.clear();
    m_listener.reset();
}

void QueryServer::loop()
{
    std::vector<pollfd> waits;
    for (;;) {
        waits.clear();
        waits.push_back({m_stop.fd(), POLLIN, 0});
        // With every place taken, new clients wait in the backlog until a
        // deadline frees one.
        const bool room = m_clients.size() < MaxClients;
        // The listener keeps its place at index 1 even when it is not waited for, as poll skips a
        // descriptor of -1.
        waits.push_back({room ? m_listener.get() : -1, POLLIN, 0});
        const std::int64_t now = m_clock.steadyMillis();
        std::int64_t wait = DeadlineMillis;
        for (const Client& client : m_clients) {
            waits.push_back({client.fd.get(), POLLIN, 0});
            // Sleeps no longer than the nearest deadline. One that has already passed counts as 0,
            // because a negative timeout would make poll wait without limit.
            wait = std::min(wait, std::max<std::int64_t>(client.deadline - now, 0));
        }
        // After an interrupted wait the entries still hold the zero revents they were made with,
        // so the turn goes on and merely checks the clients.
        if (::poll(waits.data(), waits.size(), static_cast<int>(wait)) < 0 && errno != EINTR)
            return;
        if (waits[0].revents != 0)
            return;
        if (waits[1].revents != 0)
            acceptClients();
        // Serves all clients, not just those poll named: this is also where deadlines are
        // enforced, and a client with nothing to read costs one recv that returns at once.
        std::erase_if(m_clients, [this](Client& client) { return !serve(client); });
    }
}

void QueryServer::acceptClients()
{
    while (m_clients.size() < MaxClients) {
        platform::UniqueFd fd(::accept4(m_listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.isValid()) {
            // The waiting connection would keep the listener readable, so without this short pause
            // the loop would spin. The other errors need none, since the next poll reports
            // whatever is still queued.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR)
                ::poll(nullptr, 0, AcceptRetryMillis); // out of descriptors: let some go first
            return;
        }
        platform::TcpConnectionEnds ends;
        if (!connectionEnds(fd.get(), ends) || !m_isAllowedPeer(ends))
            continue; // closed unread
        Client client;
        client.fd = std::move(fd);
        // Set once on acceptance; bytes arriving later do not extend it, so a slow sender cannot
        // hold its place.
        client.deadline = m_clock.steadyMillis() + DeadlineMillis;
        m_clients.push_back(std::move(client));
    }
}

// True keeps the client, false has the loop erase it. Requests may arrive in pieces, and received
// carries the count from one turn to the next.
bool QueryServer::serve(Client& client)
{
    if (m_clock.steadyMillis() >= client.deadline)
        return false;
    for (;;) {
        const ssize_t got
            = ::recv(client.fd.get(), client.request.data() + client.received, client.request.size() - client.received, 0);
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (got == 0)
            return false;
        client.received += static_cast<std::size_t>(got);
        // Must be tested before the next recv: with no room left the call would ask for 0 bytes,
        // and its 0 would look like a closed connection.
        if (client.received == client.request.size()) {
            answer(client);
            return false; // answered or failed: either way, done with
        }
    }
}

void QueryServer::answer(Client& client)
{
    const std::uint16_t port = ByteOrder::load16(client.request.data());
    // Stays all zero when the table has no entry for the port, so the client still gets six bytes:
    // four of address, then two of port, copied just as the table holds them.
    std::array<unsigned char, 6> reply{};
    if (const auto found = m_tables.originalDestination(port, m_clock.steadyMillis())) {
        std::memcpy(reply.data(), &found->address, 4);
        std::memcpy(reply.data() + 4, &found->port, 2);
    }
    // Six bytes always fit an empty send buffer; anything less is a failure.
    (void)::send(client.fd.get(), reply.data(), reply.size(), MSG_NOSIGNAL);
}

} // namespace sluicer

#include "processes/TcpConnections.h"

#include "base/UniqueFd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <grp.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// The host's TCP connections and their ending, on loopback connections the
// test makes itself. Ending one needs CAP_NET_ADMIN: run as root.
namespace {

using platform::destroyTcpConnection;
using platform::loadTcpConnections;
using platform::TcpConnection;
using platform::UniqueFd;

constexpr int SafetyMs = 2000;
constexpr std::uint32_t Nobody = 65534;

const std::uint32_t ThisPid = static_cast<std::uint32_t>(::getpid());
const std::uint32_t Loopback = htonl(INADDR_LOOPBACK);

std::uint16_t localPortOf(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    const in_port_t port = address.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                                                         : reinterpret_cast<const sockaddr_in&>(address).sin_port;
    return ntohs(port);
}

// A socket whose calls give up after the safety time, so a fault fails the test instead of hanging it.
UniqueFd tcpSocket(int family)
{
    UniqueFd fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const timeval safety{SafetyMs / 1000, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &safety, sizeof safety);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &safety, sizeof safety);
    return fd;
}

UniqueFd listener(const char* ipv6Address = nullptr)
{
    UniqueFd fd = tcpSocket(ipv6Address != nullptr ? AF_INET6 : AF_INET);
    int ok = -1;
    if (ipv6Address != nullptr) {
        sockaddr_in6 at{};
        at.sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, ipv6Address, &at.sin6_addr);
        ok = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at);
    } else {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = Loopback;
        ok = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at);
    }
    if (ok != 0 || ::listen(fd.get(), 8) != 0)
        fd.reset();
    return fd;
}

// 127.0.0.1:port (or the any-address) for a socket of the family: plain
// IPv4, or ::ffff:127.0.0.1 for a dual-stack IPv6 socket.
socklen_t socketAddress(int family, std::uint16_t port, bool loopback, sockaddr_storage& address)
{
    address = {};
    if (family == AF_INET6) {
        auto& ipv6 = reinterpret_cast<sockaddr_in6&>(address);
        ipv6.sin6_family = AF_INET6;
        ipv6.sin6_port = htons(port);
        if (loopback)
            ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &ipv6.sin6_addr);
        return sizeof(sockaddr_in6);
    }
    auto& ipv4 = reinterpret_cast<sockaddr_in&>(address);
    ipv4.sin_family = AF_INET;
    ipv4.sin_port = htons(port);
    if (loopback)
        ipv4.sin_addr.s_addr = Loopback;
    return sizeof(sockaddr_in);
}

// A client not yet connected: IPv4, or dual-stack IPv6 (family AF_INET6).
UniqueFd clientSocket(int family)
{
    UniqueFd fd = tcpSocket(family);
    const int on = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (family == AF_INET6) {
        const int dualStack = 0;
        ::setsockopt(fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &dualStack, sizeof dualStack);
    }
    return fd;
}

// A client bound to `port` before it connects, 0 = a free port of the
// kernel's choosing. The kernel never lends an explicitly bound port to
// another socket's connect(), as it does one that connect() picked (for any
// other destination), and a second client of this kind may bind it beside
// the first: so the port can be held from one connection to the next.
UniqueFd boundClient(int family, std::uint16_t port)
{
    UniqueFd fd = clientSocket(family);
    sockaddr_storage from{};
    const socklen_t size = socketAddress(family, port, false, from);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&from), size) != 0)
        fd.reset();
    return fd;
}

bool connectToLoopback(int fd, int family, std::uint16_t port)
{
    sockaddr_storage to{};
    const socklen_t size = socketAddress(family, port, true, to);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&to), size) == 0;
}

std::optional<TcpConnection> findConnection(
    const std::vector<std::uint32_t>& pids, std::uint16_t localPort, std::uint16_t remotePort)
{
    const platform::TcpConnectionTable table = loadTcpConnections(pids);
    EXPECT_EQ(table.error, 0);
    for (const TcpConnection& connection : table.connections) {
        if (connection.localPort == localPort && connection.remotePort == remotePort)
            return connection;
    }
    return std::nullopt;
}

bool listsLocalPort(std::uint16_t port)
{
    const platform::TcpConnectionTable table = loadTcpConnections({});
    EXPECT_EQ(table.error, 0);
    for (const TcpConnection& connection : table.connections) {
        if (connection.localPort == port)
            return true;
    }
    return false;
}

// The errno of the socket's next read (or write), 0 when it succeeded.
int nextCallError(int fd, bool write)
{
    char byte = 'x';
    const ssize_t done = write ? ::send(fd, &byte, 1, MSG_NOSIGNAL) : ::recv(fd, &byte, 1, 0);
    return done < 0 ? errno : 0;
}

bool carriesAByte(int from, int to)
{
    char byte = 'q';
    return ::send(from, &byte, 1, MSG_NOSIGNAL) == 1 && ::recv(to, &byte, 1, 0) == 1 && byte == 'q';
}

// Waits (at most the safety time) until something happened on the socket: data, an error or its end.
void awaitEvent(int fd)
{
    pollfd watched{fd, POLLIN, 0};
    ::poll(&watched, 1, SafetyMs);
}

// A loopback connection to a listener of the test's own: client and
// accepted end, over IPv4 or from a dual-stack IPv6 client.
class TcpConnectionsTest : public ::testing::Test {
protected:
    void connect(int family) { connectFrom(family, clientSocket(family)); }

    void connectFrom(int family, UniqueFd client)
    {
        m_client = std::move(client);
        ASSERT_TRUE(m_client.isValid());
        ASSERT_TRUE(connectToLoopback(m_client.get(), family, m_port));
        m_server = UniqueFd(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        ASSERT_TRUE(m_server.isValid());
        m_clientPort = localPortOf(m_client.get());
    }

    std::optional<TcpConnection> clientEnd(const std::vector<std::uint32_t>& pids = {ThisPid}) const
    {
        return findConnection(pids, m_clientPort, m_port);
    }

    std::optional<TcpConnection> serverEnd(const std::vector<std::uint32_t>& pids = {ThisPid}) const
    {
        return findConnection(pids, m_port, m_clientPort);
    }

    UniqueFd m_listener = listener();
    std::uint16_t m_port = localPortOf(m_listener.get());
    UniqueFd m_client;
    UniqueFd m_server;
    std::uint16_t m_clientPort = 0;
};

TEST_F(TcpConnectionsTest, ListsBothEndsOwnedOnlyByThePidsAskedAbout)
{
    ASSERT_NO_FATAL_FAILURE(connect(AF_INET));
    const auto client = clientEnd();
    const auto server = serverEnd();
    ASSERT_TRUE(client && server);
    EXPECT_EQ(client->localAddress, Loopback);
    EXPECT_EQ(client->remoteAddress, Loopback);
    EXPECT_EQ(server->localAddress, Loopback);
    EXPECT_EQ(client->owner, ThisPid);
    EXPECT_EQ(server->owner, ThisPid);
    EXPECT_FALSE(client->mappedIpv6);
    EXPECT_NE(client->cookie, server->cookie);

    for (const std::vector<std::uint32_t>& others : {std::vector<std::uint32_t>{}, {1}}) {
        EXPECT_EQ(clientEnd(others)->owner, platform::OtherOwner);
        EXPECT_EQ(serverEnd(others)->owner, platform::OtherOwner);
    }
}

TEST_F(TcpConnectionsTest, DualStackClientIsListedAsMappedIpv6)
{
    ASSERT_NO_FATAL_FAILURE(connect(AF_INET6));
    const auto client = clientEnd();
    const auto server = serverEnd();
    ASSERT_TRUE(client && server);
    EXPECT_TRUE(client->mappedIpv6);
    EXPECT_EQ(client->localAddress, Loopback);
    EXPECT_EQ(client->remoteAddress, Loopback);
    EXPECT_EQ(client->owner, ThisPid);
    EXPECT_FALSE(server->mappedIpv6) << "the listener is IPv4";
}

TEST_F(TcpConnectionsTest, ListenersPlainIpv6AndTimeWaitAreNotListed)
{
    const UniqueFd idle = listener();
    const UniqueFd ipv6 = listener("::1");
    ASSERT_TRUE(idle.isValid() && ipv6.isValid());
    EXPECT_FALSE(listsLocalPort(localPortOf(idle.get())));

    // ::1 is IPv6 proper, which the IPv4 table has no room for. The client is
    // bound first, so that no other connection of the host shares its port.
    UniqueFd ipv6Client = boundClient(AF_INET6, 0);
    ASSERT_TRUE(ipv6Client.isValid());
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_port = htons(localPortOf(ipv6.get()));
    to.sin6_addr = in6addr_loopback;
    ASSERT_EQ(::connect(ipv6Client.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    EXPECT_FALSE(listsLocalPort(localPortOf(ipv6Client.get())));

    // The client closes first and keeps the four-tuple in TIME_WAIT once the
    // server has closed too: nothing there to reset.
    ASSERT_NO_FATAL_FAILURE(connect(AF_INET));
    m_client.reset();
    awaitEvent(m_server.get());
    m_server.reset();
    bool serverGone = false;
    for (int attempt = 0; attempt < 100 && !serverGone; ++attempt) {
        serverGone = !serverEnd().has_value();
        if (!serverGone)
            ::usleep(10000);
    }
    EXPECT_TRUE(serverGone);
    EXPECT_FALSE(clientEnd().has_value());
}

// Each end of the destroyed socket sees what a deleted connection shows on
// the system it came from: ECONNABORTED here, a reset at the peer.
TEST_F(TcpConnectionsTest, DestroyAbortsTheSocketAndResetsThePeer)
{
    struct Case {
        const char* name;
        int family;
        bool write;
    };
    const Case cases[] = {
        {"IPv4, read", AF_INET, false},
        {"IPv4, write", AF_INET, true},
        {"mapped IPv6, read", AF_INET6, false},
        {"mapped IPv6, write", AF_INET6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(connect(c.family));
        const auto client = clientEnd();
        ASSERT_TRUE(client);
        ASSERT_EQ(destroyTcpConnection(*client), 0);
        EXPECT_EQ(nextCallError(m_client.get(), c.write), ECONNABORTED);
        awaitEvent(m_server.get());
        EXPECT_EQ(nextCallError(m_server.get(), false), ECONNRESET);
        EXPECT_FALSE(clientEnd().has_value());
        EXPECT_EQ(destroyTcpConnection(*client), ENOENT) << "destroyed once already";
    }
}

// A connection closed with a reset leaves nothing behind, and its four
// addresses may be taken again at once: the old listing must not end the new one.
TEST_F(TcpConnectionsTest, DestroyOfAClosedConnectionIsEnoentEvenWhenItsAddressesAreReused)
{
    ASSERT_NO_FATAL_FAILURE(connectFrom(AF_INET, boundClient(AF_INET, 0)));
    const auto oldClient = clientEnd();
    const auto oldServer = serverEnd();
    ASSERT_TRUE(oldClient && oldServer);
    // Bound while the old client still holds the port, so that no socket of
    // another test can take it between the close and the reconnect.
    UniqueFd successor = boundClient(AF_INET, m_clientPort);
    ASSERT_TRUE(successor.isValid());
    const linger abortive{1, 0};
    ASSERT_EQ(::setsockopt(m_client.get(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive), 0);
    m_client.reset();
    awaitEvent(m_server.get());
    EXPECT_EQ(nextCallError(m_server.get(), false), ECONNRESET);
    EXPECT_EQ(destroyTcpConnection(*oldClient), ENOENT);
    EXPECT_EQ(destroyTcpConnection(*oldServer), ENOENT);

    ASSERT_NO_FATAL_FAILURE(connectFrom(AF_INET, std::move(successor)));
    ASSERT_EQ(localPortOf(m_client.get()), oldClient->localPort);
    EXPECT_EQ(destroyTcpConnection(*oldClient), ENOENT);
    EXPECT_EQ(destroyTcpConnection(*oldServer), ENOENT);
    EXPECT_TRUE(carriesAByte(m_client.get(), m_server.get()));
    EXPECT_TRUE(carriesAByte(m_server.get(), m_client.get()));
}

TEST_F(TcpConnectionsTest, DestroyWithoutNetAdminIsEpermAndLeavesTheConnection)
{
    ASSERT_NO_FATAL_FAILURE(connect(AF_INET));
    const auto client = clientEnd();
    ASSERT_TRUE(client);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Leaving uid 0 drops every capability.
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0
            && ::setresuid(Nobody, Nobody, Nobody) == 0;
        ::_exit(dropped ? destroyTcpConnection(*client) : 255);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EPERM);
    EXPECT_TRUE(carriesAByte(m_client.get(), m_server.get()));
}

} // namespace

// The established-only table leaves out a connection its peer has closed
// (CLOSE_WAIT here), which the full table still lists.
TEST(EstablishedTcpConnectionsTest, LeavesOutAConnectionThePeerClosed)
{
    const UniqueFd server = listener();
    ASSERT_TRUE(server.isValid());
    const std::uint16_t serverPort = localPortOf(server.get());
    UniqueFd open = clientSocket(AF_INET);
    UniqueFd closing = clientSocket(AF_INET);
    ASSERT_TRUE(connectToLoopback(open.get(), AF_INET, serverPort));
    ASSERT_TRUE(connectToLoopback(closing.get(), AF_INET, serverPort));
    UniqueFd acceptedOpen(::accept(server.get(), nullptr, nullptr));
    UniqueFd acceptedClosing(::accept(server.get(), nullptr, nullptr));
    ASSERT_TRUE(acceptedOpen.isValid() && acceptedClosing.isValid());
    // The server side of the second connection is the one made second, so
    // close whichever accepted socket faces `closing`.
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    ::getpeername(acceptedClosing.get(), reinterpret_cast<sockaddr*>(&peer), &size);
    if (ntohs(peer.sin_port) != localPortOf(closing.get()))
        std::swap(acceptedOpen, acceptedClosing);
    acceptedClosing.reset();
    pollfd watch{closing.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&watch, 1, SafetyMs), 1);

    const auto localPorts = [](const platform::TcpConnectionTable& table) {
        EXPECT_EQ(table.error, 0);
        std::vector<std::uint16_t> ports;
        for (const TcpConnection& connection : table.connections) {
            if (connection.owner == ThisPid && connection.remotePort != 0)
                ports.push_back(connection.localPort);
        }
        return ports;
    };
    const auto established = localPorts(platform::loadEstablishedTcpConnections({ThisPid}));
    const auto all = localPorts(loadTcpConnections({ThisPid}));
    const auto holds = [](const std::vector<std::uint16_t>& ports, std::uint16_t port) {
        return std::find(ports.begin(), ports.end(), port) != ports.end();
    };
    EXPECT_TRUE(holds(established, localPortOf(open.get())));
    EXPECT_FALSE(holds(established, localPortOf(closing.get())));
    EXPECT_TRUE(holds(all, localPortOf(closing.get())));
}

// The reader that remembers owners finds a connection made after its first
// read as the process's own, and forgets nothing it should not.
TEST(EstablishedTcpConnectionsTest, ReaderFindsTheOwnerOfASocketMadeAfterItsFirstRead)
{
    const UniqueFd server = listener();
    ASSERT_TRUE(server.isValid());
    const std::uint16_t serverPort = localPortOf(server.get());
    platform::EstablishedTcpReader reader;
    const auto ownerOf = [&](std::uint16_t localPort) -> std::optional<std::uint32_t> {
        const platform::TcpConnectionTable table = reader.read({ThisPid});
        EXPECT_EQ(table.error, 0);
        for (const TcpConnection& connection : table.connections) {
            if (connection.localPort == localPort && connection.remotePort == serverPort)
                return connection.owner;
        }
        return std::nullopt;
    };
    UniqueFd first = clientSocket(AF_INET);
    ASSERT_TRUE(connectToLoopback(first.get(), AF_INET, serverPort));
    EXPECT_EQ(ownerOf(localPortOf(first.get())), ThisPid);
    UniqueFd second = clientSocket(AF_INET);
    ASSERT_TRUE(connectToLoopback(second.get(), AF_INET, serverPort));
    EXPECT_EQ(ownerOf(localPortOf(second.get())), ThisPid);
    EXPECT_EQ(ownerOf(localPortOf(first.get())), ThisPid);
    // Asked about another process, nothing of ours is its.
    const platform::TcpConnectionTable other = reader.read({Nobody});
    for (const TcpConnection& connection : other.connections)
        EXPECT_NE(connection.owner, ThisPid);
}

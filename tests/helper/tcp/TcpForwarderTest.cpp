#include "tcp/TcpForwarder.h"

#include "base/UniqueFd.h"
#include "common/Clocks.h"
#include "UdpTestSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace sluicer {
namespace {

using platform::UniqueFd;

constexpr std::uint16_t ServerPort = 27015;
constexpr const char* Device = "lo";

sockaddr_in loopback(std::uint16_t port)
{
    return udptest::endpoint("127.0.0.1", port);
}

std::uint16_t localPort(int fd)
{
    sockaddr_in local{};
    socklen_t size = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

// Every socket of the tests has a safety time-out, so that a broken forwarder
// fails a test instead of hanging it.
UniqueFd tcpSocket()
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const timeval safety{10, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &safety, sizeof safety);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &safety, sizeof safety);
    return fd;
}

void sendText(int fd, const std::string& text)
{
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

// Up to `size` bytes, fewer when the sender ends first.
std::string receiveText(int fd, std::size_t size)
{
    std::string text;
    char buffer[4096];
    while (text.size() < size) {
        const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, size - text.size()), 0);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Whether the other end has ended the connection: an end of data or a reset,
// not the safety time-out.
bool isEnded(int fd)
{
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, 0);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Everything until the sender ends.
std::string receiveAll(int fd)
{
    return receiveText(fd, std::string::npos);
}

// The threads of this process now.
std::size_t threadCount()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

std::string pattern(std::size_t size, unsigned seed)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 131 + seed) % 251);
    return text;
}

// The application's proxy: a plain listener on loopback.
class ProxyStandIn {
public:
    ProxyStandIn()
        : m_listener(tcpSocket())
    {
        const sockaddr_in address = loopback(0);
        if (::bind(m_listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            ::listen(m_listener.get(), 16);
        m_port = localPort(m_listener.get());
    }

    std::uint16_t port() const { return m_port; }

    // From now on connections wait in the middle of their handshake: the
    // queue of connections not yet accepted is made one long and filled.
    void stallNewConnections()
    {
        ::listen(m_listener.get(), 0);
        m_filler = tcpSocket();
        const sockaddr_in address = loopback(m_port);
        ::connect(m_filler.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }

    // The next relayed connection and the port it came from.
    UniqueFd accept(std::uint16_t& peerPort)
    {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        UniqueFd fd(::accept4(m_listener.get(), reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC));
        peerPort = ntohs(peer.sin_port);
        const timeval safety{10, 0};
        ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &safety, sizeof safety);
        return fd;
    }

private:
    UniqueFd m_listener;
    UniqueFd m_filler;
    std::uint16_t m_port = 0;
};

// A game connection carried through to the proxy.
struct Relayed {
    UniqueFd game;
    UniqueFd proxy;
    std::uint16_t gamePort = 0;
    std::uint16_t aliasPort = 0; // where the proxy sees it come from
};

// The test stands in for the game and for the redirect, which, on loopback,
// delivers a game connection from 127.0.0.1 as the server's address.
class TcpForwarderTest : public ::testing::Test {
protected:
    explicit TcpForwarderTest(std::size_t limit = TcpForwarder::MaxConnections)
        : m_forwarder(m_tables, m_proxy.port(), limit)
    {
    }

    void SetUp() override { ASSERT_EQ(m_forwarder.start(Device), 0); }

    // A game connection to the forwarder from a port that the tables redirect
    // to `serverAddress`, or not at all for nullptr.
    UniqueFd connectAsGame(const char* serverAddress, std::uint16_t& gamePort)
    {
        UniqueFd fd = tcpSocket();
        const sockaddr_in local = loopback(0);
        if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
            return {};
        gamePort = localPort(fd.get());
        if (serverAddress != nullptr) {
            TcpNatEntry seen;
            ::inet_pton(AF_INET, serverAddress, &seen.serverAddress);
            seen.serverPort = htons(ServerPort);
            m_tables.recordGamePacket(gamePort, seen, true, steadyMicros() / 1000);
        }
        const sockaddr_in to = loopback(m_forwarder.port());
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
            return {};
        return fd;
    }

    // A redirected game connection and its other end at the proxy (invalid
    // when it never arrives there).
    Relayed relayed()
    {
        Relayed connection;
        connection.game = connectAsGame("127.0.0.1", connection.gamePort);
        if (connection.game.isValid())
            connection.proxy = m_proxy.accept(connection.aliasPort);
        return connection;
    }

    // The server port the proxy's query finds for `port`, 0 when unknown.
    std::uint16_t serverPortFor(std::uint16_t port)
    {
        const auto found = m_tables.originalDestination(port, steadyMicros() / 1000);
        return found ? ntohs(found->port) : 0;
    }

    // Waits (with a safety limit) until `count` connections are relayed.
    bool awaitConnections(std::size_t count)
    {
        for (int i = 0; i < 1000 && m_forwarder.connections() != count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_forwarder.connections() == count;
    }

    bool awaitNoConnections() { return awaitConnections(0); }

    TcpNatTables m_tables;
    ProxyStandIn m_proxy;
    TcpForwarder m_forwarder;
};

class TcpForwarderLimitTest : public TcpForwarderTest {
protected:
    TcpForwarderLimitTest()
        : TcpForwarderTest(1)
    {
    }
};

TEST_F(TcpForwarderTest, CarriesBothWaysAndGoesOnAfterHalfClose)
{
    const Relayed connection = relayed();
    ASSERT_TRUE(connection.proxy.isValid());
    const int game = connection.game.get();
    const int proxy = connection.proxy.get();

    sendText(game, "hello");
    EXPECT_EQ(receiveText(proxy, 5), "hello");
    sendText(proxy, "world");
    EXPECT_EQ(receiveText(game, 5), "world");

    // The game is done sending; the proxy's answer still comes back.
    ASSERT_EQ(::shutdown(game, SHUT_WR), 0);
    EXPECT_EQ(receiveAll(proxy), "");
    sendText(proxy, "late answer");
    EXPECT_EQ(receiveText(game, 11), "late answer");

    ASSERT_EQ(::shutdown(proxy, SHUT_WR), 0);
    EXPECT_EQ(receiveAll(game), "");
    EXPECT_TRUE(awaitNoConnections());
}

TEST_F(TcpForwarderTest, LongStreamsBothWaysArriveWhole)
{
    // Far more than the copy buffer and what the sockets on the way hold, so
    // that the forwarder has to wait for room to write.
    const std::string up = pattern(16 << 20, 1);
    const std::string down = pattern(16 << 20, 2);
    const Relayed connection = relayed();
    ASSERT_TRUE(connection.proxy.isValid());
    const int game = connection.game.get();
    const int proxy = connection.proxy.get();

    const auto sendAndEnd = [](int fd, const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t sent = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            done += static_cast<std::size_t>(sent);
        }
        ::shutdown(fd, SHUT_WR);
    };
    std::thread gameSends(sendAndEnd, game, std::cref(up));
    std::thread proxySends(sendAndEnd, proxy, std::cref(down));
    // Both ends start reading late, so that the buffers fill up first.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto atProxy = std::async(std::launch::async, receiveAll, proxy);
    const std::string atGame = receiveAll(game);
    gameSends.join();
    proxySends.join();

    EXPECT_TRUE(atGame == down) << atGame.size() << " of " << down.size() << " bytes";
    const std::string received = atProxy.get();
    EXPECT_TRUE(received == up) << received.size() << " of " << up.size() << " bytes";
}

TEST_F(TcpForwarderTest, ProxySeesAnAliasOfTheGamePortWhileTheConnectionLasts)
{
    Relayed connection = relayed();
    ASSERT_TRUE(connection.proxy.isValid());

    EXPECT_NE(connection.aliasPort, connection.gamePort);
    EXPECT_EQ(serverPortFor(connection.aliasPort), ServerPort);

    connection.game.reset();
    EXPECT_EQ(receiveAll(connection.proxy.get()), "");
    ::shutdown(connection.proxy.get(), SHUT_WR);
    ASSERT_TRUE(awaitNoConnections());
    EXPECT_EQ(serverPortFor(connection.aliasPort), 0);
    // The game's own entry is the redirect's business.
    EXPECT_EQ(serverPortFor(connection.gamePort), ServerPort);
}

// The proxy resets a game connection whose relay stalled; a clean close in
// its place would tell the game that the server ended the match.
TEST_F(TcpForwarderTest, AResetOnEitherSideReachesTheOtherAsAReset)
{
    for (const bool proxyResets : {true, false}) {
        SCOPED_TRACE(proxyResets ? "the proxy resets" : "the game resets");
        Relayed connection = relayed();
        ASSERT_TRUE(connection.proxy.isValid());
        sendText(connection.game.get(), "hello");
        ASSERT_EQ(receiveText(connection.proxy.get(), 5), "hello");
        sendText(connection.proxy.get(), "world");
        ASSERT_EQ(receiveText(connection.game.get(), 5), "world");

        UniqueFd& resetting = proxyResets ? connection.proxy : connection.game;
        const UniqueFd& other = proxyResets ? connection.game : connection.proxy;
        const linger now{1, 0};
        ASSERT_EQ(::setsockopt(resetting.get(), SOL_SOCKET, SO_LINGER, &now, sizeof now), 0);
        resetting.reset();
        char byte = 0;
        errno = 0;
        EXPECT_EQ(::recv(other.get(), &byte, 1, 0), -1) << "a clean close";
        EXPECT_EQ(errno, ECONNRESET);
        EXPECT_TRUE(awaitNoConnections());
    }
}

TEST_F(TcpForwarderTest, ConnectionsTheRedirectDidNotMakeAreClosedAtOnce)
{
    struct Case {
        const char* name;
        const char* serverAddress; // nullptr: the port is not in the tables
    };
    const Case cases[] = {
        {"port not redirected", nullptr},
        {"redirected to another server", "198.18.0.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint16_t gamePort = 0;
        const UniqueFd stranger = connectAsGame(c.serverAddress, gamePort);
        ASSERT_TRUE(stranger.isValid());
        EXPECT_TRUE(isEnded(stranger.get()));
    }

    // None of them reached the proxy: the first it sees is the real one.
    const Relayed connection = relayed();
    ASSERT_TRUE(connection.proxy.isValid());
    sendText(connection.game.get(), "real");
    EXPECT_EQ(receiveText(connection.proxy.get(), 4), "real");
}

TEST_F(TcpForwarderTest, StopEndsOpenConnectionsAndForgetsTheirAliases)
{
    const Relayed connection = relayed();
    ASSERT_TRUE(connection.proxy.isValid());
    sendText(connection.game.get(), "ping");
    ASSERT_EQ(receiveText(connection.proxy.get(), 4), "ping");
    const std::uint16_t port = m_forwarder.port();

    m_forwarder.stop();

    EXPECT_TRUE(isEnded(connection.game.get()));
    EXPECT_TRUE(isEnded(connection.proxy.get()));
    EXPECT_EQ(serverPortFor(connection.aliasPort), 0);
    EXPECT_EQ(m_forwarder.port(), 0);
    const UniqueFd late = tcpSocket();
    const sockaddr_in old = loopback(port);
    EXPECT_NE(::connect(late.get(), reinterpret_cast<const sockaddr*>(&old), sizeof old), 0);

    // It starts again, once.
    ASSERT_EQ(m_forwarder.start(Device), 0);
    const Relayed again = relayed();
    ASSERT_TRUE(again.proxy.isValid());
    sendText(again.game.get(), "again");
    EXPECT_EQ(receiveText(again.proxy.get(), 5), "again");
    EXPECT_EQ(m_forwarder.start(Device), EALREADY);
}

// However many connections it carries, the forwarder has one thread, and none
// is left once stop() returns: not of a connection being relayed, nor of one
// half closed, nor of one still connecting to the proxy.
TEST_F(TcpForwarderTest, RunsOnOneThreadAndLeavesNoneBehindAfterStop)
{
    m_forwarder.stop();
    const std::size_t before = threadCount();
    ASSERT_EQ(m_forwarder.start(Device), 0);
    std::vector<Relayed> relaying(4);
    for (Relayed& connection : relaying) {
        connection = relayed();
        ASSERT_TRUE(connection.proxy.isValid());
        sendText(connection.game.get(), "up");
        ASSERT_EQ(receiveText(connection.proxy.get(), 2), "up");
    }
    ASSERT_EQ(::shutdown(relaying[0].game.get(), SHUT_WR), 0);
    ASSERT_EQ(receiveAll(relaying[0].proxy.get()), "");
    m_proxy.stallNewConnections();
    std::vector<UniqueFd> connecting;
    for (int i = 0; i < 3; ++i) {
        std::uint16_t gamePort = 0;
        connecting.push_back(connectAsGame("127.0.0.1", gamePort));
        ASSERT_TRUE(connecting.back().isValid());
    }
    ASSERT_TRUE(awaitConnections(relaying.size() + connecting.size()));
    EXPECT_EQ(threadCount(), before + 1);

    m_forwarder.stop();

    EXPECT_EQ(threadCount(), before);
    EXPECT_EQ(m_forwarder.connections(), 0u);
    for (const Relayed& connection : relaying)
        EXPECT_TRUE(isEnded(connection.game.get()));
    for (const UniqueFd& game : connecting)
        EXPECT_TRUE(isEnded(game.get()));
}

TEST_F(TcpForwarderLimitTest, OneTooManyIsClosedUntilAPlaceFrees)
{
    Relayed first = relayed();
    ASSERT_TRUE(first.proxy.isValid());

    std::uint16_t gamePort = 0;
    const UniqueFd second = connectAsGame("127.0.0.1", gamePort);
    EXPECT_TRUE(isEnded(second.get()));

    first = Relayed();
    ASSERT_TRUE(awaitNoConnections());
    const Relayed third = relayed();
    ASSERT_TRUE(third.proxy.isValid());
    sendText(third.game.get(), "third");
    EXPECT_EQ(receiveText(third.proxy.get(), 5), "third");
}

TEST(TcpForwarderDeviceTest, ListensOnlyOnANamedDevice)
{
    struct Case {
        const char* name;
        std::string device;
        int error;
    };
    const Case cases[] = {
        {"empty: would listen everywhere", "", EINVAL},
        {"longer than a device name", std::string(IFNAMSIZ, 'x'), EINVAL},
        {"no such device", "qvl-nodev0", ENODEV},
    };
    TcpNatTables tables;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TcpForwarder forwarder(tables, 51821);
        EXPECT_EQ(forwarder.start(c.device), c.error);
        EXPECT_EQ(forwarder.port(), 0);
    }
}

} // namespace
} // namespace sluicer

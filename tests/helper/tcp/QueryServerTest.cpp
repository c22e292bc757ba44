/*
 * Tests a loopback server that tells the application where a redirected connection was really
 * going. A client sends a port as two bytes, high byte first, and gets six back: the original IPv4
 * address and port, or zeros for an unknown port. Answers come from the shared tables, which the
 * fixture fills before starting the server. Only the configured process is answered, so the
 * fixture names the test's own process id and a forked child plays the outsider.
 */
#include "tcp/QueryServer.h"

#include "base/UniqueFd.h"
#include "common/SystemClock.h"
#include "UdpTestSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace sluicer {
namespace {

using platform::UniqueFd;


sockaddr_in loopback(std::uint16_t port)
{
    return udptest::endpoint("127.0.0.1", port);
}

// A connected client with a safety time-out, so a broken server fails the
// test instead of hanging it.
UniqueFd connectTo(std::uint16_t port)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const timeval safety{10, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &safety, sizeof safety);
    const sockaddr_in address = loopback(port);
    // A failed connection gives back an invalid descriptor, which callers check before sending.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        fd.reset();
    return fd;
}

// ASSERT macros need a function returning void, and a failure here ends only this function, not
// the calling test. Port 40000 goes out as 156, 64.
void sendPort(int fd, std::uint16_t asked)
{
    const unsigned char request[2] = {static_cast<unsigned char>(asked >> 8), static_cast<unsigned char>(asked)};
    ASSERT_EQ(::send(fd, request, sizeof request, MSG_NOSIGNAL), 2);
}

// Everything the server writes until it closes (or the safety time-out).
std::vector<unsigned char> readAnswer(int fd)
{
    std::vector<unsigned char> answer;
    unsigned char buffer[16];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        // An end of data and an error both finish the reading, so an empty result does not tell a
        // close from a time-out.
        if (got <= 0)
            return answer;
        answer.insert(answer.end(), buffer, buffer + got);
        // An answer is six bytes long, so there is no need to wait for the server to close.
        if (answer.size() >= 6)
            return answer;
    }
}

// One whole exchange on a connection of its own, closed on return. The result is also empty when
// connecting fails.
std::vector<unsigned char> ask(std::uint16_t serverPort, std::uint16_t asked)
{
    const UniqueFd fd = connectTo(serverPort);
    if (!fd.isValid())
        return {};
    sendPort(fd.get(), asked);
    return readAnswer(fd.get());
}

TcpNatEntry toServer(const char* address, std::uint16_t port)
{
    TcpNatEntry seen;
    ::inet_pton(AF_INET, address, &seen.serverAddress);
    // Address and port are both kept in network byte order; inet_pton already writes the address
    // that way.
    seen.serverPort = htons(port);
    return seen;
}

// The test process stands in for the application.
class QueryServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One millisecond in the past, so that a query within the same millisecond still moves
        // lastSeen to a strictly later value.
        m_start = m_clock.steadyMillis() - 1;
        m_tables.recordGamePacket(40000, toServer("198.18.0.7", 27015), true, m_start);
        // Port 0 lets the system choose a free one, which port() then tells.
        ASSERT_EQ(m_server.start(0), 0);
    }

    SystemClock m_clock;
    std::int64_t m_start = 0;
    TcpNatTables m_tables;
    // Declared last because it uses the tables and the clock: it is built after them and destroyed
    // before them.
    QueryServer m_server{m_tables, m_clock, QueryServer::parentProcess(static_cast<std::uint32_t>(::getpid()))};
};

TEST_F(QueryServerTest, AnswersTheParentWithOriginalDestinationOrZeros)
{
    // 27015 is 0x6987, so the port follows the address as 0x69, 0x87.
    const std::vector<unsigned char> known{198, 18, 0, 7, 0x69, 0x87};
    EXPECT_EQ(ask(m_server.port(), 40000), known);
    EXPECT_GT(m_tables.entry(40000)->lastSeen, m_start); // the query keeps the connection alive

    m_tables.addForwarderAlias(50000, 40000);
    EXPECT_EQ(ask(m_server.port(), 50000), known);

    // An unknown port still gets a full answer of zeros, unlike a refused client, which gets no
    // bytes.
    EXPECT_EQ(ask(m_server.port(), 40001), std::vector<unsigned char>(6, 0));
}

TEST_F(QueryServerTest, RequestInPiecesIsAnswered)
{
    // The two bytes may reach the server in separate reads, so it has to keep the first until the
    // second comes.
    const UniqueFd fd = connectTo(m_server.port());
    const unsigned char high = 40000 >> 8;
    const unsigned char low = 40000 & 0xFF;
    ASSERT_EQ(::send(fd.get(), &high, 1, MSG_NOSIGNAL), 1);
    ASSERT_EQ(::send(fd.get(), &low, 1, MSG_NOSIGNAL), 1);
    EXPECT_EQ(readAnswer(fd.get()), (std::vector<unsigned char>{198, 18, 0, 7, 0x69, 0x87}));
}

TEST_F(QueryServerTest, SilentClientDelaysNobody)
{
    const UniqueFd silent = connectTo(m_server.port());
    ASSERT_TRUE(silent.isValid());
    // Served one at a time, this answer would wait for the silent client's
    // time-out, which then closes it before it speaks.
    EXPECT_EQ(ask(m_server.port(), 40000).size(), 6u);
    sendPort(silent.get(), 40000);
    EXPECT_EQ(readAnswer(silent.get()).size(), 6u);
}

TEST_F(QueryServerTest, ClientThatNeverAsksIsClosedUnanswered)
{
    const UniqueFd silent = connectTo(m_server.port());
    unsigned char half = 40000 >> 8;
    ASSERT_EQ(::send(silent.get(), &half, 1, MSG_NOSIGNAL), 1);
    EXPECT_EQ(readAnswer(silent.get()), std::vector<unsigned char>());
}

TEST_F(QueryServerTest, OtherProcessGetsNothing)
{
    // Read before the fork, so that the child does not have to call into the server object.
    const std::uint16_t port = m_server.port();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, and _exit keeps it from running the test program's
    // own exit handlers.
    if (child == 0) {
        // Only plain system calls here: the child of a threaded process.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = loopback(port);
        const timeval safety{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &safety, sizeof safety);
        const unsigned char request[2] = {40000 >> 8, 40000 & 0xFF};
        unsigned char answer[6];
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(2);
        ::send(fd, request, sizeof request, MSG_NOSIGNAL);
        ::_exit(::recv(fd, answer, sizeof answer, 0) > 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered another process, 2: could not connect";
    // The application is still answered afterwards.
    EXPECT_EQ(ask(port, 40000).size(), 6u);
}

TEST_F(QueryServerTest, PortIsNotShared)
{
    QueryServer second(m_tables, m_clock, QueryServer::parentProcess(static_cast<std::uint32_t>(::getpid())));
    EXPECT_EQ(second.start(m_server.port()), EADDRINUSE);

    // On Linux, SO_REUSEADDR does not get past a listening socket, and SO_REUSEPORT shares a port
    // only if both sockets set it. The bind therefore fails as long as the server does not set it.
    const UniqueFd intruder(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    ::setsockopt(intruder.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(intruder.get(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    const sockaddr_in address = loopback(m_server.port());
    EXPECT_NE(::bind(intruder.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
}

TEST_F(QueryServerTest, RestartsOnSamePortAfterServingAndStopsWithClientWaiting)
{
    EXPECT_EQ(ask(m_server.port(), 40000).size(), 6u);
    const std::uint16_t port = m_server.port();
    // A client that got its answer and keeps the connection: the server
    // closes its end first at the stop, which leaves that end closing on
    // the port the next start binds.
    const UniqueFd lingering = connectTo(port);
    const unsigned char request[2] = {40000 >> 8, 40000 & 0xFF};
    ASSERT_EQ(::send(lingering.get(), request, 2, MSG_NOSIGNAL), 2);
    unsigned char answer[6] = {};
    // Waits for all six bytes, so the exchange is complete before the stop.
    ASSERT_EQ(::recv(lingering.get(), answer, 6, MSG_WAITALL), 6);
    // Connected but never asking: stop() has to return without waiting for its request.
    const UniqueFd silent = connectTo(port);
    m_server.stop();

    QueryServer next(m_tables, m_clock, QueryServer::parentProcess(static_cast<std::uint32_t>(::getpid())));
    ASSERT_EQ(next.start(port), 0);
    EXPECT_EQ(ask(port, 40000).size(), 6u);
}

TEST(QueryServerPeerTest, NoParentRefusesEveryone)
{
    const SystemClock clock;
    TcpNatTables tables;
    // The port is known, so an empty answer can come only from the refusal of the peer, not from a
    // failed lookup.
    tables.recordGamePacket(40000, toServer("198.18.0.7", 27015), true, clock.steadyMillis());
    QueryServer server(tables, clock, QueryServer::parentProcess(0));
    ASSERT_EQ(server.start(0), 0);
    EXPECT_EQ(ask(server.port(), 40000), std::vector<unsigned char>());
}

} // namespace
} // namespace sluicer

/*
 * Runs the redirect on real kernel sockets, with the game host and the game server in separate
 * network namespaces. SetUp opens the server's listener in the server's namespace and the proxy's
 * on loopback; a test then starts the redirect, connects to the server's address and sees which
 * listener gets the connection. connectDirectly has to come before startRedirect, because it
 * stands for a connection the redirect finds already open. The small socket helpers report failure
 * through an invalid descriptor or a text in brackets, which the tests compare.
 */
#include "base/UniqueFd.h"
#include "capture/DivertCaptureEngine.h"
#include "common/SystemClock.h"
#include "GameHostNamespaces.h"
#include "processes/ExecutableName.h"
#include "RecordingOutput.h"
#include "tcp/TcpRedirect.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>

using platform::UniqueFd;

namespace sluicer {
namespace {

constexpr const char* GameAddress = "198.18.0.2";
constexpr const char* ServerAddress = "198.18.0.1";
constexpr std::uint16_t ServerPort = 443;
constexpr std::uint16_t ProxyPort = 51821;
// Bounds each poll and each connect, so that a lost packet fails the test instead of hanging it.
// connectTo divides it by 1000 and keeps whole seconds: 3000 becomes 3.
constexpr int WaitMillis = 3000;

sockaddr_in endpoint(const char* address, std::uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &to.sin_addr);
    return to;
}

// Returns an empty descriptor when bind or listen fails, which SetUp catches with isValid.
// SO_REUSEADDR lets the next test bind the same port while connections of the last one are still
// in TIME_WAIT.
UniqueFd listener(const char* address, std::uint16_t port)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in at = endpoint(address, port);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(fd.get(), 8) != 0)
        return {};
    return fd;
}

bool readable(int fd)
{
    // poll also reports errors and hang-ups that were not asked for, so a reset connection counts
    // as readable and the recv that follows can fetch its error.
    pollfd wait{fd, POLLIN, 0};
    return ::poll(&wait, 1, WaitMillis) == 1;
}

UniqueFd acceptOne(const UniqueFd& from, sockaddr_in* peer = nullptr)
{
    if (!readable(from.get()))
        return {};
    sockaddr_in address{};
    socklen_t length = sizeof address;
    UniqueFd fd(::accept4(from.get(), reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC));
    if (peer)
        *peer = address;
    return fd;
}

UniqueFd connectTo(const char* address, std::uint16_t port)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // On Linux the send timeout also limits how long connect blocks.
    const timeval timeout{WaitMillis / 1000, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const sockaddr_in to = endpoint(address, port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
        return {};
    return fd;
}

// The kernel picks this port during connect. It is the key under which the proxy asks for the
// connection.
std::uint16_t localPortOf(const UniqueFd& fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// MSG_NOSIGNAL turns a write to a broken connection into a false result; otherwise SIGPIPE would
// end the test program. A partial send counts as failure too.
bool sendText(const UniqueFd& fd, const std::string& text)
{
    return ::send(fd.get(), text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// What arrives within the wait, or the error text when the connection failed.
std::string receiveText(const UniqueFd& fd)
{
    if (!readable(fd.get()))
        return "(nothing)";
    char buffer[256];
    const ssize_t got = ::recv(fd.get(), buffer, sizeof buffer, 0);
    if (got < 0)
        return std::string("(error ") + std::strerror(errno) + ")";
    // After a FIN recv returns 0, which gives an empty string here and so stays distinct from
    // "(nothing)" for a wait that ran out.
    return std::string(buffer, static_cast<std::size_t>(got));
}

// The game host (this test's main thread, the redirect and the local proxy)
// and a game server, one link apart.
class TcpRedirectNetnsTest : public GameHostNamespaces {
protected:
    TcpRedirectNetnsTest()
        : GameHostNamespaces(GameAddress, ServerAddress)
    {
    }

    void SetUp() override
    {
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked
        // before the namespaces are used.
        GameHostNamespaces::SetUp();
        if (HasFatalFailure())
            return;
        // A socket belongs to the namespace it was created in. Only its creation has to happen
        // inside; the main thread can accept from it afterwards.
        m_namespaces.inside("server", [&] { m_server = listener(ServerAddress, ServerPort); });
        m_proxy = listener("127.0.0.1", ProxyPort);
        ASSERT_TRUE(m_server.isValid() && m_proxy.isValid());
        m_engine = DivertCaptureEngine::forThisProcess();
    }

    // The redirect is stopped while its namespaces still exist. It is null when the test never got
    // as far as startRedirect.
    void TearDown() override
    {
        if (m_redirect)
            m_redirect->stop();
        GameHostNamespaces::TearDown();
    }

    // A game connection made before the redirect, and the server's end of it.
    void connectDirectly()
    {
        m_before = connectTo(ServerAddress, ServerPort);
        ASSERT_TRUE(m_before.isValid());
        m_beforeAtServer = acceptOne(m_server);
        ASSERT_TRUE(m_beforeAtServer.isValid());
    }

    // The test's own program plays the game when `asGame`.
    void startRedirect(bool resetExisting, bool asGame)
    {
        // With no names there are no process selectors, and every port counts as the game's.
        std::vector<std::string> names;
        if (asGame)
            names.push_back(ProcessMatcher::normalizeExeName(platform::executableNameOf(static_cast<std::uint32_t>(::getpid()))));
        m_matcher = std::make_unique<ProcessMatcher>(ProcessMatcher::Selectors{names, {}, false}, m_clock);
        // The matcher must know the game's processes before start, which looks for their open
        // connections when resetExisting is set.
        m_matcher->refreshGameProcesses();
        // The first 0 lets the system choose the query port, which ask reads back through
        // queryPort. The last 0 means that no exit relay is given.
        TcpRedirect::Settings settings{{{ServerPort, ServerPort}}, ProxyPort, 0, resetExisting, 0};
        m_redirect = std::make_unique<TcpRedirect>(*m_engine, *m_matcher, m_output, m_clock, settings,
            TcpRedirect::realSystem(static_cast<std::uint32_t>(::getpid())));
        ASSERT_TRUE(m_redirect->start());
    }

    // The proxy's question for the game port it sees.
    std::string ask(std::uint16_t port)
    {
        const UniqueFd fd = connectTo("127.0.0.1", m_redirect->queryPort());
        // The port goes out high byte first: 40000 is sent as 156, 64. The answer holds four
        // address bytes and then the port in the same order, so 1, 187 reads as 1 * 256 + 187 =
        // 443.
        const unsigned char request[2] = {static_cast<unsigned char>(port >> 8), static_cast<unsigned char>(port)};
        if (!fd.isValid() || ::send(fd.get(), request, 2, MSG_NOSIGNAL) != 2 || !readable(fd.get()))
            return "(no answer)";
        std::array<unsigned char, 6> answer{};
        if (::recv(fd.get(), answer.data(), answer.size(), MSG_WAITALL) != 6)
            return "(short answer)";
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, answer.data(), text, sizeof text);
        return std::string(text) + ":" + std::to_string((answer[4] << 8) | answer[5]);
    }

    UniqueFd m_server;
    UniqueFd m_before;
    UniqueFd m_beforeAtServer;
    UniqueFd m_proxy;
    RecordingOutput m_output;
    SystemClock m_clock;
    std::unique_ptr<DivertCaptureEngine> m_engine;
    std::unique_ptr<ProcessMatcher> m_matcher;
    // Declared last, so it is destroyed before the engine, matcher, output and clock it was built
    // with.
    std::unique_ptr<TcpRedirect> m_redirect;
};

TEST_F(TcpRedirectNetnsTest, NewConnectionsLandOnTheProxyAndOldOnesStayDirect)
{
    connectDirectly();

    startRedirect(false, false);
    const UniqueFd game = connectTo(ServerAddress, ServerPort);
    ASSERT_TRUE(game.isValid()) << "the handshake with the proxy completes as the server's";
    sockaddr_in peer{};
    const UniqueFd atProxy = acceptOne(m_proxy, &peer);
    ASSERT_TRUE(atProxy.isValid());
    // The game connected to the server's address, yet the proxy sees a loopback peer, because the
    // source address is rewritten along with the destination.
    EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(ntohs(peer.sin_port), localPortOf(game)) << "the proxy sees the game's own port";
    EXPECT_EQ(ask(localPortOf(game)), std::string(ServerAddress) + ":443");

    ASSERT_TRUE(sendText(game, "to server"));
    EXPECT_EQ(receiveText(atProxy), "to server");
    ASSERT_TRUE(sendText(atProxy, "from server"));
    EXPECT_EQ(receiveText(game), "from server");

    // The older connection has the same server and port as the redirected one and still reaches
    // the real server in both directions.
    ASSERT_TRUE(sendText(m_before, "still direct"));
    EXPECT_EQ(receiveText(m_beforeAtServer), "still direct");
    ASSERT_TRUE(sendText(m_beforeAtServer, "and back"));
    EXPECT_EQ(receiveText(m_before), "and back");

    ::shutdown(atProxy.get(), SHUT_WR);
    EXPECT_EQ(receiveText(game), "") << "the proxy's FIN reaches the game";

    m_redirect->stop();
    EXPECT_EQ(mangleTable().find("sluicer-"), std::string::npos) << "stop leaves no rule";
}

TEST_F(TcpRedirectNetnsTest, TheGamesOldConnectionIsResetAndItsNextOneIsRedirected)
{
    connectDirectly();

    startRedirect(true, true);
    // Linux gives ECONNABORTED to a socket that is destroyed from outside, while the far end
    // receives a RST and reads ECONNRESET. The two texts therefore show that both ends were told.
    EXPECT_EQ(receiveText(m_before), "(error Software caused connection abort)");
    EXPECT_EQ(receiveText(m_beforeAtServer), "(error Connection reset by peer)") << "the server hears of it too";
    StatFields fields;
    m_redirect->addStatistics(fields);
    EXPECT_EQ(fields.tcpReset, 1u);
    EXPECT_EQ(fields.tcpResetCode, 0u);

    const UniqueFd again = connectTo(ServerAddress, ServerPort);
    ASSERT_TRUE(again.isValid());
    EXPECT_TRUE(acceptOne(m_proxy).isValid()) << "the reconnection goes through the proxy";
}

// The server's answers arrive through the injection device with no packet
// of the game's seen before them: a firewall that lets in only what belongs
// to known connections must still let them in.
TEST_F(TcpRedirectNetnsTest, RedirectedConnectionsWorkBehindAStatefulFirewall)
{
    // The first matching rule decides: loopback gets in, then what conntrack already knows, and
    // other TCP is dropped.
    const std::string firewall = "*filter\n-A INPUT -i lo -j ACCEPT\n"
                                 "-A INPUT -m conntrack --ctstate ESTABLISHED,RELATED -j ACCEPT\n"
                                 "-A INPUT -p tcp -j DROP\nCOMMIT\n";
    // Loaded before the redirect starts, so the very first handshake has to get past these rules.
    ASSERT_EQ(m_namespaces.exec("game", {"/usr/sbin/iptables-restore"}, firewall).exitCode, 0);
    startRedirect(false, false);
    const UniqueFd game = connectTo(ServerAddress, ServerPort);
    ASSERT_TRUE(game.isValid()) << "the proxy's handshake answer got in";
    const UniqueFd atProxy = acceptOne(m_proxy);
    ASSERT_TRUE(atProxy.isValid());
    ASSERT_TRUE(sendText(atProxy, "from server"));
    EXPECT_EQ(receiveText(game), "from server");
}

} // namespace
} // namespace sluicer

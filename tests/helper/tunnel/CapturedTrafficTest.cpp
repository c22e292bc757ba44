// The game's datagrams from capture to server and back, in process: sluicer's
// run with an engine stand-in the test feeds, the real UDP flows and the real
// encrypted tunnel, the relay stand-ins and two UDP echo servers on loopback.
//
// The game's servers have remote addresses (the flows leave loopback alone);
// the exit relay reaches them as the loopback echo servers, through a NAT of
// its own. The game's two ports are held by sockets of the test's own, as the
// game's sockets would hold them: sluicer captures only its user's sockets.
#include "GameDatagrams.h"
#include "packet/IpPacket.h"
#include "TunnelStartUpFixture.h"
#include "UdpTestSockets.h"

#include <map>
#include <set>
#include <tuple>

using namespace TunnelStartUp;
using GameDatagrams::Bytes;

namespace {

constexpr const char* Game = "10.1.0.5";
constexpr std::uint32_t GameInterface = 7;

std::uint16_t portOf(const platform::UniqueFd& socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A game server as the game knows it, and the echo server that plays it.
struct ServerRoute {
    const char* address;
    std::uint16_t port;
    const GameServerStandIn* echo;
};

struct Datagram {
    std::uint16_t gamePort;
    const ServerRoute* server;
    std::string payload;
};

class CapturedTrafficTest : public TunnelStartUpFixture, public testing::WithParamInterface<std::size_t> {
protected:
    CapturedTrafficTest()
    {
        m_routes = {{"198.18.0.10", 27015, &m_game}, {"198.18.0.20", 27016, &m_otherGame}};
        for (const ServerRoute& route : m_routes)
            m_exit.natServer(GameDatagrams::ip(route.address), route.port, route.echo->address(), route.echo->port());
        m_services.makeEngine = [this](EngineKind) -> std::unique_ptr<CaptureEngine> {
            return std::make_unique<StandInCaptureEngine>(StandInCaptureEngine::Script{}, m_captured);
        };
    }

    // A run a failed assertion left behind ends before the echo server it uses.
    ~CapturedTrafficTest() override
    {
        if (m_run.valid()) {
            TemporaryHome::writeFile(m_statusPath, "STOP");
            m_run.wait();
        }
    }

    // Up to READY with every entry path acknowledged.
    void startWithEntries(std::size_t entries)
    {
        addEntries(entries);
        std::vector<RelayJson> relays = {exitRelay()};
        for (std::size_t i = 0; i < entries; ++i)
            relays.push_back(entryRelay(i));
        start(relays);
        ASSERT_TRUE(ready()) << testing::PrintToString(m_output.errors());
        ASSERT_TRUE(eventually([&] {
            for (std::size_t path = 1; path <= entries; ++path) {
                if (!m_tunnel->path(path).isAcknowledged())
                    return false;
            }
            return true;
        }));
    }

    // Fed a few at a time, each batch let through to its servers before the
    // next, so that no loopback buffer overflows and a loss means a fault.
    void feedInBatches(const std::vector<Datagram>& datagrams)
    {
        constexpr std::size_t Batch = 10;
        for (std::size_t first = 0; first < datagrams.size(); first += Batch) {
            const std::size_t end = std::min(first + Batch, datagrams.size());
            for (std::size_t i = first; i < end; ++i) {
                const Datagram& d = datagrams[i];
                m_captured->feed(GameDatagrams::udpPacket(Game, d.gamePort, d.server->address, d.server->port,
                                     Bytes(d.payload.begin(), d.payload.end())),
                    GameInterface);
            }
            ASSERT_TRUE(eventually([&] {
                for (std::size_t i = first; i < end; ++i) {
                    if (datagrams[i].server->echo->received()[datagrams[i].payload] == 0)
                        return false;
                }
                return true;
            })) << "batch from " << first;
        }
    }

    GameServerStandIn m_otherGame;
    std::vector<ServerRoute> m_routes;
    // The game's sockets, on ports of the system's choosing.
    platform::UniqueFd m_gameSocket = udptest::udpSocket("127.0.0.1", 0);
    platform::UniqueFd m_otherGameSocket = udptest::udpSocket("127.0.0.1", 0);
    std::shared_ptr<CaptureRecord> m_captured = std::make_shared<CaptureRecord>();
};

std::string addressText(std::uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// What an injected answer says: to which game port, from which server, what.
using AnswerKey = std::tuple<std::uint16_t, std::string, std::uint16_t, std::string>;

} // namespace

TEST_P(CapturedTrafficTest, EveryDatagramReachesItsServerOnceAndEveryAnswerIsInjectedBackToTheGame)
{
    ASSERT_TRUE(m_gameSocket.isValid() && m_otherGameSocket.isValid());
    startWithEntries(GetParam());
    ASSERT_FALSE(HasFatalFailure());

    // A hundred datagrams or more make the top server; the other's few do not.
    std::vector<Datagram> datagrams;
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < 110; ++i)
        datagrams.push_back({portOf(m_gameSocket), &m_routes[0], "top-" + std::to_string(i) + std::string(i % 37, 'x')});
    for (std::size_t i = 0; i < 7; ++i)
        datagrams.push_back({portOf(m_otherGameSocket), &m_routes[1], "other-" + std::to_string(i)});
    for (const Datagram& d : datagrams)
        bytes += d.payload.size();
    feedInBatches(datagrams);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(eventually([&] { return m_captured->injected().size() >= datagrams.size(); }))
        << m_captured->injected().size() << " of " << datagrams.size() << " answers injected";

    std::map<AnswerKey, int> expected;
    for (const Datagram& d : datagrams)
        expected[{d.gamePort, d.server->address, d.server->port, "echo:" + d.payload}] = 1;
    std::map<AnswerKey, int> answered;
    for (const CaptureRecord::Injected& injected : m_captured->injected()) {
        sluicer::IpPacket parsed;
        ASSERT_TRUE(sluicer::parseIpPacket(injected.packet.data(), injected.packet.size(), parsed));
        ASSERT_NE(parsed.udp, nullptr);
        EXPECT_FALSE(injected.info.outbound);
        EXPECT_EQ(injected.info.interfaceIndex, GameInterface);
        EXPECT_EQ(parsed.destination, GameDatagrams::ip(Game));
        ++answered[{ntohs(parsed.destinationPortRaw()), addressText(parsed.source), ntohs(parsed.sourcePortRaw()),
            std::string(reinterpret_cast<const char*>(parsed.payload), parsed.payloadLength)}];
    }
    EXPECT_EQ(answered, expected);
    const std::vector<std::uint32_t> consumed = m_captured->consumed();
    EXPECT_EQ(consumed.size(), datagrams.size());
    EXPECT_EQ(std::set<std::uint32_t>(consumed.begin(), consumed.end()).size(), datagrams.size());
    EXPECT_TRUE(m_captured->passed().empty());

    ASSERT_TRUE(eventually([&] {
        return statValue("packets") == std::to_string(datagrams.size()) && statValue("bytes") == std::to_string(bytes)
            && statValue("flows") == "2" && statValue("server") == "198.18.0.10:27015";
    })) << lastStatLine();
    EXPECT_EQ(statValue("rejected"), "0");
    // Copies by other paths, however late, never reach a server or the game twice.
    EXPECT_EQ(m_captured->injected().size(), datagrams.size());
    TemporaryHome::writeFile(m_statusPath, "STOP");
    EXPECT_EQ(finish(), 0);
    for (const Datagram& d : datagrams)
        EXPECT_EQ(d.server->echo->received()[d.payload], 1) << d.payload;
    EXPECT_EQ(m_game.received().size() + m_otherGame.received().size(), datagrams.size());
}

INSTANTIATE_TEST_SUITE_P(Paths, CapturedTrafficTest, testing::Values(std::size_t{0}, std::size_t{2}),
    [](const testing::TestParamInfo<std::size_t>& entries) {
        return entries.param == 0 ? std::string("ExitOnly") : "ExitAndTwoEntries";
    });

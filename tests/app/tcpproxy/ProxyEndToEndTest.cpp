// The game's TCP connections end to end in network namespaces of the test's
// own (root): the game connects to its server, sluicer's redirect hands the
// connection to the application's real proxy on 127.0.0.1:51821, which asks
// sluicer's query server where it was going and carries it in an encrypted
// stream to the exit relay stand-in, which connects to the server's byte-echo
// port. The echo comes back the same way. Under both capture engines: the
// proxy takes the divert engine's rewritten connections, which no socket
// sent, and the frame engine's from its forwarder, a socket of root's.
#include "DataPathFixture.h"
#include "EchoServer.h"

#include <fstream>

using namespace datapath;

namespace {

constexpr std::uint16_t EchoPort = 8443;
constexpr std::uint32_t ExitRelayId = 1;
constexpr std::uint64_t MiB = 1024 * 1024;
const std::string EchoDestination = endpointText(GameNetwork::Server, EchoPort);

struct ProxyCounts {
    int accepted = -1;
    int relayed = -1;
    int failed = -1;
    int active = -1;
    std::string destinations;
};

// Resident memory of a process in KiB, from its status file; -1 when unknown.
long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

class ProxyEndToEndTest : public DataPathFixture, public testing::WithParamInterface<std::string> {
protected:
    ProxyEndToEndTest()
        : DataPathFixture(GetParam())
    {
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DataPathFixture::SetUp());
        m_network.namespaces().inside("server", [this] {
            m_echo = std::make_unique<EchoServer>(GameNetwork::Server, EchoPort);
        });
        ASSERT_TRUE(m_echo && m_echo->isValid());
    }

    // The proxy with a channel-1 ticket for the exit relay, and sluicer
    // redirecting the game's connections to the echo port to it.
    void startProxyAndRedirect()
    {
        ASSERT_NO_FATAL_FAILURE(startApp());
        m_ticket = m_network.mint().issue(ExitRelayId, 0, 3600);
        m_app->tell(std::string("proxy ") + ProxyPort + " " + QueryPort + " " + GameNetwork::ExitRelay + " "
            + std::to_string(m_network.exitRelay().port()) + " " + ticketWords(m_ticket));
        ASSERT_EQ(m_app->lines().nextStartingWith("proxy "), "proxy listening");
        ASSERT_NO_FATAL_FAILURE(startSluicer(
            {"--tcp-ranges", std::to_string(EchoPort), "--process", processSelector()}));
        ASSERT_NO_FATAL_FAILURE(awaitTcpRedirectArmed());
    }

    static std::string ticketWords(const TicketMint::Issued& issued)
    {
        return issued.sessionIdHex() + " " + issued.ticketBase64() + " " + issued.keyHex();
    }

    // The game's connection `number` to the echo port.
    void connectToEcho(Program& game, int number)
    {
        game.tell(std::string("connect ") + GameNetwork::Server + " " + std::to_string(EchoPort));
        const std::string prefix = "tcp " + std::to_string(number) + " ";
        const std::optional<std::string> line = game.lines().nextStartingWith(prefix);
        ASSERT_TRUE(line && line->starts_with(prefix + "connected ")) << line.value_or("no answer");
    }

    ProxyCounts counts()
    {
        m_app->tell("counts");
        const std::optional<std::string> line = m_app->lines().nextStartingWith("counts ");
        ProxyCounts counts;
        if (line) {
            std::istringstream words(line->substr(7));
            words >> counts.accepted >> counts.relayed >> counts.failed >> counts.active >> counts.destinations;
        }
        return counts;
    }

    bool waitForCounts(const std::function<bool(const ProxyCounts&)>& condition)
    {
        return waitUntil([&] { return condition(counts()); });
    }

    std::unique_ptr<EchoServer> m_echo;
    TicketMint::Issued m_ticket;
};

} // namespace

TEST_P(ProxyEndToEndTest, MebibytesEachWayArriveIntactAndTheCloseIsClean)
{
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startProxyAndRedirect());
    ASSERT_NO_FATAL_FAILURE(connectToEcho(*game, 1));
    game->tell("bulk 1 " + std::to_string(8 * MiB));
    EXPECT_EQ(game->lines().nextStartingWith("tcp 1 sent "), "tcp 1 sent " + std::to_string(8 * MiB));
    EXPECT_EQ(game->lines().nextStartingWith("tcp 1 "), "tcp 1 echoed " + std::to_string(8 * MiB));

    const ProxyCounts during = counts();
    EXPECT_EQ(during.relayed, 1);
    EXPECT_EQ(during.active, 1);
    EXPECT_EQ(during.destinations, EchoDestination);
    EXPECT_EQ(m_echo->connections(), 1);

    game->tell("shut 1");
    EXPECT_TRUE(waitForCounts([](const ProxyCounts& c) { return c.active == 0; }));
    EXPECT_TRUE(waitUntil([this] { return m_echo->ends().clean == 1; }));
    EXPECT_EQ(m_echo->ends().reset, 0);
    const RelayStreamServer::Counters relay = m_network.exitRelay().stream().counters();
    EXPECT_EQ(relay.cleanCloses, 1);
    EXPECT_EQ(relay.brokenStreams, 0);
    EXPECT_EQ(relay.bytesUp, 8 * MiB);
    const ProxyCounts after = counts();
    EXPECT_EQ(after.failed, 0);
    EXPECT_EQ(after.destinations, "-");
}

TEST_P(ProxyEndToEndTest, ARenewalMidStreamReachesTheRelayAndTheStreamCarriesOn)
{
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startProxyAndRedirect());
    ASSERT_NO_FATAL_FAILURE(connectToEcho(*game, 1));
    game->tell("bulk 1 " + std::to_string(MiB));
    ASSERT_EQ(game->lines().nextStartingWith("tcp 1 echoed "), "tcp 1 echoed " + std::to_string(MiB));

    const TicketMint::Issued renewed = m_network.mint().issue(
        ExitRelayId, 0, 3600, m_ticket.sessionId);
    m_app->tell("renew " + ticketWords(renewed));
    EXPECT_TRUE(waitUntil([this] { return m_network.exitRelay().stream().counters().renewals == 1; }));
    game->tell("bulk 1 " + std::to_string(MiB));
    EXPECT_EQ(game->lines().nextStartingWith("tcp 1 echoed "), "tcp 1 echoed " + std::to_string(2 * MiB))
        << "the stream carries on after the renewal";
    ASSERT_NO_FATAL_FAILURE(connectToEcho(*game, 2));
    game->tell("bulk 2 " + std::to_string(2 * MiB));
    EXPECT_EQ(game->lines().nextStartingWith("tcp 2 echoed "), "tcp 2 echoed " + std::to_string(2 * MiB));
    EXPECT_TRUE(waitForCounts([](const ProxyCounts& c) { return c.relayed == 2 && c.failed == 0; }));
}

TEST_P(ProxyEndToEndTest, AGameThatStopsReadingStallsItsWritesWhileTheProxyStaysSmall)
{
    constexpr std::uint64_t Total = 64 * MiB;
    constexpr long MemoryAllowanceKiB = 16 * 1024;
    // Small kernel buffers on every host, so that what the programs on the
    // way hold, the proxy above all, is what shows.
    for (const char* role : {GameNetwork::GameRole, "relays", "server"}) {
        for (const char* key : {"net/ipv4/tcp_rmem", "net/ipv4/tcp_wmem"})
            ASSERT_TRUE(m_network.namespaces().setSetting(role, key, "4096 65536 262144"));
    }
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startProxyAndRedirect());
    ASSERT_NO_FATAL_FAILURE(connectToEcho(*game, 1));
    const long before = residentKiB(m_app->pid());
    ASSERT_GT(before, 0);

    game->tell("pause 1");
    game->tell("bulk 1 " + std::to_string(Total));
    const std::optional<std::string> stalled = game->lines().nextStartingWith("tcp 1 ");
    ASSERT_TRUE(stalled && stalled->starts_with("tcp 1 stalled ")) << stalled.value_or("no answer");
    const std::uint64_t sent = std::stoull(stalled->substr(stalled->rfind(' ') + 1));
    EXPECT_LT(sent, Total / 4) << "the writes went on far into the stream";
    EXPECT_LE(residentKiB(m_app->pid()), before + MemoryAllowanceKiB);

    game->tell("resume 1");
    EXPECT_EQ(game->lines().nextStartingWith("tcp 1 sent "), "tcp 1 sent " + std::to_string(Total));
    EXPECT_EQ(game->lines().nextStartingWith("tcp 1 "), "tcp 1 echoed " + std::to_string(Total));
    EXPECT_LE(residentKiB(m_app->pid()), before + MemoryAllowanceKiB);
}

INSTANTIATE_TEST_SUITE_P(Engine, ProxyEndToEndTest, engines(),
    [](const testing::TestParamInfo<std::string>& row) { return engineTitle(row.param); });

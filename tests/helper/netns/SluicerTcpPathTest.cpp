// The game's TCP connections under sluicer's redirect, end to end in network
// namespaces of the test's own (root): new ones land on the application's
// proxy, which learns from sluicer's query server where they were going;
// those from before the start stay direct, or are reset on request so that
// the game reconnects through the proxy.
#include "DataPathFixture.h"

using namespace datapath;

namespace {

constexpr int TopServerPackets = 110;

class SluicerTcpPathTest : public DataPathFixture, public testing::WithParamInterface<std::string> {
protected:
    SluicerTcpPathTest()
        : DataPathFixture(GetParam())
    {
    }

    // sluicer with the game's TCP port redirected, once the redirect is armed.
    void startRedirect(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> options = {"--tcp-ranges", std::to_string(GameNetwork::TcpPort), "--process",
            processSelector()};
        options.insert(options.end(), extra.begin(), extra.end());
        ASSERT_NO_FATAL_FAILURE(startSluicerWithRedirect(options));
    }

    // The game's connection from before sluicer's start, direct to the server.
    std::string connectBeforeTheStart(Program& game)
    {
        const std::string port = connect(game, 1);
        game.tell("write 1 before");
        EXPECT_EQ(game.lines().nextStartingWith("tcp 1 "), "tcp 1 got server:before");
        return port;
    }
};

} // namespace

TEST_P(SluicerTcpPathTest, TheGamesConnectionLandsOnTheProxyWhichLearnsWhereItWasGoing)
{
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startRedirect());
    expectThroughTheProxy(*game, 1);
    // Lines one at a time, each after the last one's echo: enough packets for
    // the connection's server to count as the game's top server.
    for (int i = 0; i < TopServerPackets; ++i) {
        const std::string line = "tick-" + std::to_string(i);
        game->tell("write 1 " + line);
        ASSERT_EQ(game->lines().nextStartingWith("tcp 1 "), "tcp 1 got " + line);
    }
    EXPECT_TRUE(m_network.server().connections().empty());

    // The last lines' packets, which make the connection's server the top
    // one, were counted only just before their echoes came back.
    StatFields stat = statLineFromNow([](StatFields& line) { return line["server"] == ServerTcpPort; });
    EXPECT_EQ(stat["tcp_nat"], "1");
    EXPECT_EQ(stat["server"], ServerTcpPort);
    EXPECT_EQ(stat["server_tcp"], "1");
    EXPECT_NE(stat["tcp_pkts"], "0");
}

TEST_P(SluicerTcpPathTest, AConnectionFromBeforeTheStartStaysDirect)
{
    const auto game = startGame();
    const std::string port = connectBeforeTheStart(*game);
    ASSERT_NO_FATAL_FAILURE(startRedirect());

    game->tell("write 1 after");
    EXPECT_EQ(game->lines().nextStartingWith("tcp 1 "), "tcp 1 got server:after");
    EXPECT_EQ(sourcesOfLine("after"), std::vector<std::string>{gameHostPort(port)});
    expectThroughTheProxy(*game, 2);

    StatFields stat = statLineFromNow();
    EXPECT_EQ(stat["tcp_direct"], "1");
    EXPECT_EQ(stat["tcp_reset"], "0");
}

// The proxy resets a game connection whose relay stalled mid-frame; under
// either engine the game hears that reset, not a clean close, which it would
// take for the server ending the match.
TEST_P(SluicerTcpPathTest, TheProxysResetReachesTheGameAsAReset)
{
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startRedirect());
    expectThroughTheProxy(*game, 1);
    m_app->tell("reset-proxied");
    EXPECT_EQ(game->lines().nextStartingWith("tcp 1 "), "tcp 1 ended " + std::to_string(ECONNRESET))
        << sluicerErrors();
}

TEST_P(SluicerTcpPathTest, ResetExistingEndsAConnectionFromBeforeTheStartAndTheGameReconnectsThroughTheProxy)
{
    const auto game = startGame();
    connectBeforeTheStart(*game);
    ASSERT_NO_FATAL_FAILURE(startRedirect({"--tcp-reset-existing"}));

    // Reset at the start, or at its next segment at the latest.
    game->tell("write 1 after");
    const std::optional<std::string> ended = game->lines().nextStartingWith("tcp 1 ");
    EXPECT_TRUE(ended && ended->starts_with("tcp 1 ended ")) << ended.value_or("no end") << "\n" << sluicerErrors();
    EXPECT_TRUE(sourcesOfLine("after").empty()) << "the old connection carried on";
    expectThroughTheProxy(*game, 2);

    // The reset is counted as it goes to the game, which may be after a line
    // was gathered.
    StatFields stat = statLineFromNow([](StatFields& line) { return line["tcp_reset"] == "1"; });
    EXPECT_EQ(stat["tcp_reset"], "1");
}

INSTANTIATE_TEST_SUITE_P(Engine, SluicerTcpPathTest, engines(),
    [](const testing::TestParamInfo<std::string>& row) { return engineTitle(row.param); });

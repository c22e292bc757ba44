// Only the player's own sockets are captured. Another account's traffic on
// the captured ports, a datagram and a TCP connection from a copy of the
// game, goes straight to the server and never to the application's proxy,
// whatever state process matching is in, under each capture engine; the
// player's own is captured beside it, fallback included. The real sluicer
// in network namespaces of the test's own (root).
#include "DataPathFixture.h"

#include <ostream>
#include <tuple>

using namespace datapath;

namespace {

struct MatchingState {
    const char* title;
    bool namesTheGame; // --process is given
    bool gameRuns;     // the player's game runs
    const char* proc;  // the StatLine's word for the state
};

void PrintTo(const MatchingState& state, std::ostream* out)
{
    *out << state.title;
}

const MatchingState States[] = {
    {"WithoutProcessOption", false, false, "off"},
    {"GameNotRunningFallback", true, false, "fallback"},
    {"GameRunning", true, true, "on"},
};

class SluicerOtherAccountTest : public DataPathFixture,
                                public testing::WithParamInterface<std::tuple<std::string, MatchingState>> {
protected:
    static constexpr std::uint16_t OtherAccountUdpPort = 40002;

    SluicerOtherAccountTest()
        : DataPathFixture(std::get<0>(GetParam()))
    {
    }

    // An account of the machine's other than the player's.
    TestUser m_otherAccount{"other"};
};

} // namespace

TEST_P(SluicerOtherAccountTest, AnotherAccountsTrafficGoesDirectWhileThePlayersIsCaptured)
{
    const MatchingState& state = std::get<1>(GetParam());
    ASSERT_TRUE(m_otherAccount.exists()) << "useradd failed";
    // Without the game, any program of the player's stands for it: fallback
    // captures the player's own sockets.
    const auto players = state.gameRuns ? startGame() : startStranger();
    // Named like the game: by its name alone it would be.
    const auto others = startGameProgram(m_gameProgram, OtherAccountUdpPort, &m_otherAccount);
    std::vector<std::string> options = {"--ranges", UdpRanges, "--tcp-ranges", std::to_string(GameNetwork::TcpPort)};
    if (state.namesTheGame)
        options.insert(options.end(), {"--process", processSelector()});
    ASSERT_NO_FATAL_FAILURE(startSluicerWithRedirect(options));

    others->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 theirs");
    players->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 mine");
    EXPECT_EQ(awaitDatagram(GameNetwork::GamePort, "theirs-0"), endpointText(GameNetwork::GameHost, OtherAccountUdpPort))
        << sluicerErrors();
    const std::string mine = awaitDatagram(GameNetwork::GamePort, "mine-0");
    EXPECT_TRUE(fromExitRelay(mine)) << "mine-0 came from " << mine;

    // The server itself answers the other account's line; the proxy would
    // echo it bare.
    const std::string theirPort = connect(*others, 1);
    others->tell("write 1 theirs");
    EXPECT_EQ(others->lines().nextStartingWith("tcp 1 "), "tcp 1 got server:theirs") << sluicerErrors();
    EXPECT_EQ(sourcesOfLine("theirs"), std::vector<std::string>{gameHostPort(theirPort)});
    // The first connection the proxy sees is the player's.
    expectThroughTheProxy(*players, 1);

    StatFields stat = statLineFromNow([](StatFields& line) { return line["packets"] == "1"; });
    EXPECT_EQ(stat["proc"], state.proc);
    EXPECT_EQ(stat["packets"], "1") << "the player's datagram alone went through the tunnel";
}

INSTANTIATE_TEST_SUITE_P(EngineAndState, SluicerOtherAccountTest, testing::Combine(engines(), testing::ValuesIn(States)),
    [](const testing::TestParamInfo<std::tuple<std::string, MatchingState>>& row) {
        return engineTitle(std::get<0>(row.param)) + std::get<1>(row.param).title;
    });

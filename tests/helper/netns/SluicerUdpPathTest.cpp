// The game's UDP through the real sluicer, the tunnel and the relays to the
// server and back, what stays direct, and what a stop or a crash of sluicer
// leaves behind, all in network namespaces of the test's own (root), under
// each capture engine.
#include "DataPathFixture.h"
#include "divert/DivertQueue.h"

#include <csignal>
#include <dirent.h>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

using namespace datapath;

namespace {

// Enough for the flow's server to count as the game's top server.
constexpr int Datagrams = 120;
constexpr int Round = 20;

class SluicerUdpPathTest : public DataPathFixture, public testing::WithParamInterface<std::string> {
protected:
    SluicerUdpPathTest()
        : DataPathFixture(GetParam())
    {
    }
};

const std::string ServerGamePort = endpointText(GameNetwork::Server, GameNetwork::GamePort);

// The StatLine's paths: "first/repeats" items, comma-separated.
std::vector<std::pair<std::uint64_t, std::uint64_t>> pathCounts(const std::string& text)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> counts;
    std::istringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        const std::size_t slash = item.find('/');
        if (slash != std::string::npos)
            counts.emplace_back(std::stoull(item.substr(0, slash)), std::stoull(item.substr(slash + 1)));
    }
    return counts;
}

// Every thread of pid onto one processor.
bool pinThreads(pid_t pid, int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(static_cast<std::size_t>(cpu), &set);
    DIR* tasks = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (!tasks)
        return false;
    int pinned = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.' && ::sched_setaffinity(std::atoi(entry->d_name), sizeof set, &set) == 0)
            ++pinned;
    }
    ::closedir(tasks);
    return pinned > 0;
}

// An ordinary process on that processor that wants it all for `wall`: the
// processor time it got.
std::chrono::microseconds witnessTime(int cpu, std::chrono::milliseconds wall)
{
    const pid_t child = ::fork();
    if (child == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(static_cast<std::size_t>(cpu), &set);
        ::sched_setaffinity(0, sizeof set, &set);
        const auto end = std::chrono::steady_clock::now() + wall;
        while (std::chrono::steady_clock::now() < end) {
        }
        ::_exit(0);
    }
    int status = 0;
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const auto micros = [](const timeval& t) { return std::int64_t{t.tv_sec} * 1000000 + t.tv_usec; };
    return std::chrono::microseconds(micros(usage.ru_utime) + micros(usage.ru_stime));
}

bool isAlive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

} // namespace

TEST_P(SluicerUdpPathTest, TheGamesDatagramsReachTheServerOnceFromTheExitRelayAndTheAnswersComeBack)
{
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    // In rounds, as a game's ticks come, each once the last one's answers are back.
    std::map<std::string, int> answers;
    for (int first = 0; first < Datagrams; first += Round) {
        game->tell(std::string("send ") + GameNetwork::Server + " 27015 " + std::to_string(first) + " "
            + std::to_string(Round) + " game");
        for (int i = 0; i < Round; ++i) {
            const std::optional<std::string> line = game->lines().next();
            ASSERT_TRUE(line) << "only " << first + i << " answers came back; sluicer wrote: " << sluicerErrors();
            ++answers[*line];
        }
    }
    std::size_t bytes = 0;
    for (int n = 0; n < Datagrams; ++n)
        bytes += ("game-" + std::to_string(n)).size();
    const auto firstsOf = [](StatFields& stat) {
        std::uint64_t firsts = 0;
        for (const auto& [first, repeats] : pathCounts(stat["paths"]))
            firsts += first;
        return firsts;
    };
    // A StatLine comes up to a second later; copies that came late would be
    // here by then. The last datagrams and answers were counted just before
    // the game saw its answers: the line waited for holds them.
    StatFields stat = statLineFromNow([&](StatFields& line) {
        return line["packets"] == std::to_string(Datagrams) && firstsOf(line) == static_cast<std::uint64_t>(Datagrams);
    });
    EXPECT_EQ(stat["packets"], std::to_string(Datagrams));
    EXPECT_EQ(stat["bytes"], std::to_string(bytes));
    EXPECT_EQ(stat["flows"], "1");
    EXPECT_EQ(stat["server"], ServerGamePort);
    EXPECT_EQ(stat["proc"], "on");
    // One "first/repeats" item per path: every answer came first on one of
    // the three, and its copies on the others were refused.
    EXPECT_EQ(pathCounts(stat["paths"]).size(), 3U) << stat["paths"];
    EXPECT_EQ(firstsOf(stat), static_cast<std::uint64_t>(Datagrams)) << stat["paths"];

    for (int n = 0; n < Datagrams; ++n) {
        const std::string payload = "game-" + std::to_string(n);
        const std::vector<std::string> sources = sourcesOf(GameNetwork::GamePort, payload);
        ASSERT_EQ(sources.size(), 1U) << payload << " reached the server " << sources.size() << " times";
        EXPECT_TRUE(fromExitRelay(sources.front())) << payload << " came from " << sources.front();
        EXPECT_EQ(answers["udp " + ServerGamePort + " re:" + payload], 1) << "the answer to " << payload;
    }
    EXPECT_EQ(game->lines().next(0ms), std::nullopt) << "an answer came twice";
}

// A game that sends many datagrams at once at the start of a flow, while
// sluicer still asks who owns the port, must not leak any of them past the
// tunnel: the server would see the player's own address.
TEST_P(SluicerUdpPathTest, ABurstAtTheStartOfAFlowStaysInTheTunnel)
{
    constexpr int Burst = 200;
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 " + std::to_string(Burst) + " burst");
    waitUntil([this] { return m_network.server().datagrams(GameNetwork::GamePort).size() >= Burst; }, 5s);

    int tunnelled = 0;
    int direct = 0;
    for (const GameServer::Arrival& arrival : m_network.server().datagrams(GameNetwork::GamePort))
        ++(fromExitRelay(arrival.from) ? tunnelled : direct);
    EXPECT_EQ(direct, 0) << "datagrams of the game went past the tunnel";
    EXPECT_EQ(tunnelled, Burst);
    // The burst's last datagrams were counted only just before they reached
    // the server, while a line may have been gathered before them.
    StatFields stat
        = statLineFromNow([&](StatFields& line) { return line["packets"] == std::to_string(tunnelled); });
    EXPECT_EQ(stat["packets"], std::to_string(tunnelled));
}

// A burst that meets sluicer held up (here stopped outright) waits in its
// capture and goes through the tunnel once sluicer runs on: as long as the
// capture has room, none of it is dropped or let past the tunnel. It is more
// than a capture adapter holds unless told otherwise (about a thousand
// frames, with the queue in front of it).
TEST_P(SluicerUdpPathTest, ABurstThatMeetsAStoppedSluicerWaitsForItAndGoesThroughTheTunnel)
{
    constexpr int Burst = 3000;
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 first");
    ASSERT_TRUE(fromExitRelay(awaitDatagram(GameNetwork::GamePort, "first-0")));

    m_sluicer->process().signal(SIGSTOP);
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 " + std::to_string(Burst) + " held");
    std::this_thread::sleep_for(300ms);
    m_sluicer->process().signal(SIGCONT);
    const auto held = [this] {
        std::vector<GameServer::Arrival> arrivals = m_network.server().datagrams(GameNetwork::GamePort);
        std::erase_if(arrivals, [](const GameServer::Arrival& a) { return !a.payload.starts_with("held-"); });
        return arrivals;
    };
    waitUntil([&] { return held().size() >= Burst; }, 5s);

    int tunnelled = 0;
    int direct = 0;
    for (const GameServer::Arrival& arrival : held())
        ++(fromExitRelay(arrival.from) ? tunnelled : direct);
    EXPECT_EQ(direct, 0) << "datagrams of the game went past the tunnel";
    EXPECT_EQ(tunnelled, Burst) << "the capture dropped some of the burst";
}

// Traffic to a port outside the ranges, and a stranger's traffic to the
// game's server port, go straight from the game host; the game's own goes
// through the exit relay beside them, and only it is counted.
// Another account's copy of the game (root's here, while the application is
// the test user's) is no game of the player's: its datagrams go direct while
// the player's own game is tunnelled.
TEST_P(SluicerUdpPathTest, AnotherAccountsCopyOfTheGameGoesDirect)
{
    const auto game = startGame();
    auto othersCopy = std::make_unique<Program>(
        std::vector<std::string>{m_gameProgram, std::to_string(StrangerUdpPort)},
        Placement{m_network.gameHost(), std::nullopt, m_programs.path() + "/others-copy-errors"});
    ASSERT_EQ(othersCopy->lines().next(), "ready");
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    othersCopy->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 theirs");
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 mine");
    EXPECT_EQ(awaitDatagram(GameNetwork::GamePort, "theirs-0"), endpointText(GameNetwork::GameHost, StrangerUdpPort));
    const std::string mine = awaitDatagram(GameNetwork::GamePort, "mine-0");
    EXPECT_TRUE(fromExitRelay(mine)) << "mine-0 came from " << mine;
}

TEST_P(SluicerUdpPathTest, OtherPortsAndOtherProgramsGoDirect)
{
    const auto game = startGame();
    const auto stranger = startStranger();
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    game->tell(std::string("send ") + GameNetwork::Server + " 28000 0 1 other-port");
    stranger->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 stranger");
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 game");

    struct Case {
        std::uint16_t port;
        const char* payload;
        std::string expectedSource; // empty: the exit relay
        Program* sender;
    };
    const Case cases[] = {
        {GameNetwork::OtherPort, "other-port-0", endpointText(GameNetwork::GameHost, GameUdpPort), game.get()},
        {GameNetwork::GamePort, "stranger-0", endpointText(GameNetwork::GameHost, StrangerUdpPort), stranger.get()},
        {GameNetwork::GamePort, "game-0", "", game.get()},
    };
    std::map<Program*, std::set<std::string>> expectedAnswers;
    for (const Case& c : cases) {
        const std::string source = awaitDatagram(c.port, c.payload);
        if (c.expectedSource.empty())
            EXPECT_TRUE(fromExitRelay(source)) << c.payload << " came from " << source;
        else
            EXPECT_EQ(source, c.expectedSource) << c.payload;
        expectedAnswers[c.sender].insert("udp " + endpointText(GameNetwork::Server, c.port) + " re:" + c.payload);
    }
    // Direct answers and tunnelled ones may overtake each other.
    for (const auto& [sender, expected] : expectedAnswers) {
        std::set<std::string> answers;
        for (std::size_t i = 0; i < expected.size(); ++i)
            answers.insert(sender->lines().next().value_or("(no answer)"));
        EXPECT_EQ(answers, expected);
    }
    StatFields stat = statLineFromNow([](StatFields& line) { return line["packets"] == "1"; });
    EXPECT_EQ(stat["packets"], "1");
    EXPECT_EQ(stat["bytes"], std::to_string(std::string("game-0").size()));
    EXPECT_EQ(stat["flows"], "1");
}

// Strict matching with no game running: the stranger's traffic to the
// game's port goes direct, nothing is tunnelled, and the StatLine says
// sluicer is waiting for the game.
TEST_P(SluicerUdpPathTest, StrictMatchingWithoutTheGameWaitsAndTunnelsNothing)
{
    const auto stranger = startStranger();
    std::vector<std::string> options = udpOptions();
    options.push_back("--process-strict");
    ASSERT_NO_FATAL_FAILURE(startSluicer(options));
    stranger->tell(std::string("send ") + GameNetwork::Server + " 27015 0 3 stranger");
    for (const char* payload : {"stranger-0", "stranger-1", "stranger-2"})
        EXPECT_EQ(awaitDatagram(GameNetwork::GamePort, payload), endpointText(GameNetwork::GameHost, StrangerUdpPort));

    StatFields stat = statLineFromNow();
    EXPECT_EQ(stat["proc"], "waiting");
    EXPECT_EQ(stat["packets"], "0");
    EXPECT_EQ(stat["bytes"], "0");
    EXPECT_EQ(stat["flows"], "0");
    EXPECT_EQ(stat["server"], "-");
}

// A datagram whose answer is larger than a frame: the answer reaches the
// game whole, through the tunnel.
TEST_P(SluicerUdpPathTest, AnAnswerLargerThanAFrameReachesTheGameWhole)
{
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 large");
    EXPECT_EQ(game->lines().next(), "udp " + ServerGamePort + " " + std::to_string(GameServer::LargeAnswerBytes)
            + " bytes re:large-0")
        << sluicerErrors();
    EXPECT_TRUE(fromExitRelay(awaitDatagram(GameNetwork::GamePort, "large-0")));
}

// STOP in the status file and a termination signal are the same orderly stop.
class SluicerStopTest : public DataPathFixture, public testing::WithParamInterface<std::tuple<std::string, bool>> {
protected:
    SluicerStopTest()
        : DataPathFixture(std::get<0>(GetParam()))
    {
    }
};

TEST_P(SluicerStopTest, AStopRequestEndsItAndLeavesNothingOfItsCapture)
{
    const bool bySignal = std::get<1>(GetParam());
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    ASSERT_NE(captureStateOf(m_sluicer->process().pid()), "");
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 tunnelled");
    EXPECT_TRUE(fromExitRelay(awaitDatagram(GameNetwork::GamePort, "tunnelled-0")));

    if (bySignal)
        m_sluicer->process().signal(SIGTERM);
    else
        m_app->tell("stop");
    EXPECT_EQ(m_sluicer->process().waitForExit(), 0) << "with no game traffic to wake it";
    EXPECT_EQ(m_app->status(), "STOPPED");
    EXPECT_EQ(captureState(), "");
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 after");
    EXPECT_EQ(awaitDatagram(GameNetwork::GamePort, "after-0"), endpointText(GameNetwork::GameHost, GameUdpPort));
}

INSTANTIATE_TEST_SUITE_P(EngineAndRequest, SluicerStopTest,
    testing::Combine(engines(), testing::Values(false, true)),
    [](const testing::TestParamInfo<std::tuple<std::string, bool>>& row) {
        return engineTitle(std::get<0>(row.param)) + (std::get<1>(row.param) ? "Signal" : "StatusFile");
    });

// A killed sluicer cannot undo its capture: the divert layer's rules let
// packets past a queue nobody reads, and the frame layer's deadman removes
// its filters. Either way the game goes on directly, and the next sluicer
// sweeps what is left.
TEST_P(SluicerUdpPathTest, AKilledSluicerLetsTheGameGoDirectAndTheNextOneTunnelsAgain)
{
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 tunnelled");
    EXPECT_TRUE(fromExitRelay(awaitDatagram(GameNetwork::GamePort, "tunnelled-0")));

    const pid_t killed = m_sluicer->process().pid();
    m_sluicer->process().signal(SIGKILL);
    EXPECT_EQ(m_sluicer->process().waitForExit(), 128 + SIGKILL);
    if (!isFrameEngine()) {
        ASSERT_NE(captureStateOf(killed), "") << "the killed sluicer's chain is still in place";
    }
    int sent = 0;
    const std::string direct = endpointText(GameNetwork::GameHost, GameUdpPort);
    const bool arrivedDirectly = waitUntil([&] {
        game->tell(std::string("send ") + GameNetwork::Server + " 27015 " + std::to_string(sent++) + " 1 direct");
        const std::vector<GameServer::Arrival> arrivals = m_network.server().datagrams(GameNetwork::GamePort);
        return std::any_of(arrivals.begin(), arrivals.end(), [&direct](const GameServer::Arrival& a) {
            return a.payload.starts_with("direct-") && a.from == direct;
        });
    });
    EXPECT_TRUE(arrivedDirectly) << "the game's datagrams stayed caught by the dead sluicer";
    if (isFrameEngine()) {
        // The deadman undoes one request after another, newest first: the
        // direct datagram shows only that the filter that took it went.
        EXPECT_TRUE(waitUntil([this] { return captureState().empty(); })) << "the deadman left " << captureState();
    }

    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    EXPECT_EQ(captureStateOf(killed), "");
    EXPECT_NE(captureStateOf(m_sluicer->process().pid()), "");
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 again");
    EXPECT_TRUE(fromExitRelay(awaitDatagram(GameNetwork::GamePort, "again-0")));
}

// The threads that wait for packets take real-time scheduling, but a flood
// they cannot keep up with must not take the machine: an ordinary process
// on the same processor keeps getting its share, and sluicer, held back to
// ordinary scheduling for the flood, lives on.
TEST_P(SluicerUdpPathTest, AFloodItCannotCarryLeavesTheProcessorToOthersAndItRunsOn)
{
    // Four copies of the game flood together, each from its own port, to be
    // sure to send faster than sluicer can carry on one processor.
    const auto game = startGame();
    std::vector<std::unique_ptr<Program>> floods;
    for (std::uint16_t port = GameUdpPort + 10; port < GameUdpPort + 14; ++port)
        floods.push_back(startGameProgram(m_gameProgram, port));
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    const pid_t sluicer = m_sluicer->process().pid();
    const int cpu = static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN)) - 1;
    ASSERT_TRUE(pinThreads(sluicer, cpu));

    // Nothing listens on that port of the server: the flood leaves no record.
    for (const auto& flood : floods)
        flood->tell(std::string("flood ") + GameNetwork::Server + " 27029 4000");
    // 0 once sluicer has stopped writing them.
    const auto packets = [this] {
        StatFields stat = statLineFromNow();
        return stat.contains("packets") ? std::stoull(stat["packets"]) : 0ULL;
    };
    ASSERT_TRUE(waitUntil([&] { return packets() > 1000 || !isAlive(sluicer); }, 5s) && isAlive(sluicer))
        << "the flood did not start, or sluicer ended; it wrote: " << sluicerErrors();
    const std::chrono::milliseconds wall = 1500ms;
    const std::chrono::microseconds got = witnessTime(cpu, wall);
    const std::uint64_t packetsAfter = packets();
    // Under a thread that kept real-time scheduling the kernel would leave it
    // a twentieth at most.
    EXPECT_GT(got.count(), std::chrono::duration_cast<std::chrono::microseconds>(wall).count() / 10)
        << "an ordinary process on sluicer's processor got " << got.count() << " us of " << wall.count() << " ms";
    ASSERT_TRUE(isAlive(sluicer)) << "sluicer ended; it wrote: " << sluicerErrors();
    EXPECT_GT(packetsAfter, 1000u);

    // Once the flood has passed sluicer still reports. (The relay stand-ins
    // take their time over the flood's backlog, which is not sluicer's.)
    for (const auto& flood : floods)
        EXPECT_TRUE(flood->lines().nextStartingWith("flooded "));
    EXPECT_GE(packets(), packetsAfter);
    EXPECT_TRUE(isAlive(sluicer));
}

INSTANTIATE_TEST_SUITE_P(Engine, SluicerUdpPathTest, engines(),
    [](const testing::TestParamInfo<std::string>& row) { return engineTitle(row.param); });

// The frame layer when its deadman died with sluicer: the filters stay, and
// the game's datagrams with them, until the next start sweeps them. Another
// program's filter on the same hook stays.
class SluicerFrameSweepTest : public DataPathFixture {
protected:
    SluicerFrameSweepTest()
        : DataPathFixture("ndis")
    {
    }
};

TEST_F(SluicerFrameSweepTest, TheNextStartSweepsWhatADeadRunAndItsDeadmanLeftAndNothingElse)
{
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    const std::string foreign = gameHostTool({"/usr/sbin/tc", "filter", "add", "dev", "vrouter", "egress", "prio",
        "7", "protocol", "ip", "u32", "match", "ip", "dport", "9", "0xffff", "flowid", "1:7"});
    ASSERT_NE(egressFilters().find("pref 7 "), std::string::npos) << foreign;

    const pid_t killed = m_sluicer->process().pid();
    killSluicersChildren();
    m_sluicer->process().kill();
    ASSERT_NE(linesWith(egressFilters(), "cookie " + frameCookieOf(killed)), "") << "left behind: " << egressFilters();

    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    EXPECT_EQ(captureStateOf(killed), "") << egressFilters();
    EXPECT_NE(captureStateOf(m_sluicer->process().pid()), "");
    EXPECT_NE(egressFilters().find("pref 7 "), std::string::npos) << "another program's filter stays";
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 again");
    EXPECT_TRUE(fromExitRelay(awaitDatagram(GameNetwork::GamePort, "again-0")));
}

// A frame run killed together with its deadman leaves its filters, which
// take the game's datagrams with nobody to read them, on a clsact qdisc it
// most likely added. The next start of sluicer sweeps both, whichever engine
// it runs, so that once it stops in order nothing is left and the game goes
// directly again.
class SluicerFrameLeftoversTest : public DataPathFixture, public testing::WithParamInterface<std::string> {
protected:
    SluicerFrameLeftoversTest()
        : DataPathFixture("ndis")
    {
    }
};

TEST_P(SluicerFrameLeftoversTest, TheNextStartOfEitherEngineSweepsThemAndTheirQdisc)
{
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    const pid_t killed = m_sluicer->process().pid();
    killSluicersChildren();
    m_sluicer->process().kill();
    const std::string deadFilters = "cookie " + frameCookieOf(killed);
    ASSERT_NE(linesWith(egressFilters(), deadFilters), "") << "left behind: " << egressFilters();

    m_engine = GetParam();
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    EXPECT_EQ(linesWith(egressFilters(), deadFilters), "") << egressFilters();
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 again");
    EXPECT_TRUE(fromExitRelay(awaitDatagram(GameNetwork::GamePort, "again-0")));

    m_sluicer->process().signal(SIGTERM);
    EXPECT_EQ(m_sluicer->process().waitForExit(), 0);
    EXPECT_EQ(captureState(), "") << "the dead run's filters or qdisc stayed";
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 after");
    EXPECT_EQ(awaitDatagram(GameNetwork::GamePort, "after-0"), endpointText(GameNetwork::GameHost, GameUdpPort));
}

INSTANTIATE_TEST_SUITE_P(NextEngine, SluicerFrameLeftoversTest, engines(),
    [](const testing::TestParamInfo<std::string>& row) { return engineTitle(row.param); });

// The divert layer's queue holds the game's packets for a sluicer held up
// (here stopped outright), up to its length; past that it fails open: the
// rest go straight to the server instead of being dropped, and what waited
// goes through the tunnel once sluicer runs on. A socket holds only so many
// datagrams on their way, so copies of the game fill the queue together.
class SluicerDivertQueueTest : public DataPathFixture {
protected:
    SluicerDivertQueueTest()
        : DataPathFixture("windivert")
    {
    }
};

TEST_F(SluicerDivertQueueTest, ABurstPastTheQueueOfAStoppedSluicerGoesDirectAndTheQueueThroughTheTunnel)
{
    constexpr int Copies = 24;
    constexpr int EachSends = 300;
    constexpr int QueueLength = static_cast<int>(platform::DivertQueue::MaxLength);
    constexpr int Overflow = Copies * EachSends - QueueLength;
    static_assert(Overflow >= 1000);
    const auto game = startGame();
    std::vector<std::unique_ptr<Program>> copies;
    for (int i = 0; i < Copies; ++i)
        copies.push_back(startGameProgram(m_gameProgram, static_cast<std::uint16_t>(GameUdpPort + 10 + i)));
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 first");
    ASSERT_TRUE(fromExitRelay(awaitDatagram(GameNetwork::GamePort, "first-0")));

    m_sluicer->process().signal(SIGSTOP);
    for (int i = 0; i < Copies; ++i)
        copies[static_cast<std::size_t>(i)]->tell(std::string("send ") + GameNetwork::Server + " 27015 0 "
            + std::to_string(EachSends) + " full" + std::to_string(i));
    // Each payload once, of those that came straight from the game host or
    // through the exit relay.
    const auto arrived = [this](bool direct) {
        std::set<std::string> payloads;
        for (const GameServer::Arrival& arrival : m_network.server().datagrams(GameNetwork::GamePort)) {
            if (arrival.payload.starts_with("full") && fromExitRelay(arrival.from) != direct)
                payloads.insert(arrival.payload);
        }
        return static_cast<int>(payloads.size());
    };
    // A copy whose datagrams wait in the queue may be held up by its own
    // socket before the queue is full: not all of the overflow gets sent yet.
    EXPECT_TRUE(waitUntil([&] { return arrived(true) >= Overflow / 2; }, 10s))
        << arrived(true) << " went past the full queue, of " << Overflow << " it could not hold";
    EXPECT_EQ(arrived(false), 0);
    // What the queue held goes through the tunnel once sluicer runs on. The
    // sockets past it (the relay's, the server's) may drop a little of a
    // burst this large when their readers are slow, as under the sanitizers;
    // a queue that dropped what it held, or held nothing, loses far more.
    m_sluicer->process().signal(SIGCONT);
    constexpr int DownstreamSlack = QueueLength / 20;
    EXPECT_TRUE(waitUntil([&] { return arrived(false) >= QueueLength - DownstreamSlack; }, 10s))
        << arrived(false) << " of the " << QueueLength << " the queue held came through the tunnel";
}

// "auto" keeps the divert layer on Linux: the frame layer is taken only when
// asked for by name.
class SluicerAutoEngineTest : public DataPathFixture {
protected:
    SluicerAutoEngineTest()
        : DataPathFixture("auto")
    {
    }
};

TEST_F(SluicerAutoEngineTest, CapturesThroughTheDivertLayer)
{
    const auto game = startGame();
    ASSERT_NO_FATAL_FAILURE(startSluicer(udpOptions()));
    const pid_t pid = m_sluicer->process().pid();
    EXPECT_NE(linesWith(m_network.gameHostMangleTable(), chainPrefixOf(pid)), "");
    EXPECT_EQ(egressFilters(), "");
    EXPECT_EQ(linesWith(gameHostLinks(), ": slf"), "");
    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 tunnelled");
    EXPECT_TRUE(fromExitRelay(awaitDatagram(GameNetwork::GamePort, "tunnelled-0")));
}

// The application's tunnel planning end to end, as root in network namespaces
// of the test's own: the planning program, as the test user on the game host,
// plans a three-path session with the service stand-in, and the real sluicer
// started with its arguments carries the game through the relays, renewal
// after renewal, past the first tickets' lifetime.
#include "DataPathFixture.h"

#include <sys/wait.h>

using namespace datapath;

namespace {

constexpr int TicketLifetimeSeconds = 20;
// The shortest renewal period the ticket manager accepts.
constexpr int RenewAfterSeconds = 5;
// Past the first tickets' lifetime, with room for the renewals in between.
constexpr std::chrono::seconds Outlive{TicketLifetimeSeconds + 4};

std::string hexOf(const RelayCrypto::Bytes& bytes)
{
    std::string hex;
    for (const unsigned char b : bytes) {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

std::string relaySpec(int serverId, const std::string& host, const RelayStandIn& relay)
{
    return std::to_string(serverId) + "," + std::to_string(100 + serverId) + "," + host + ","
        + std::to_string(relay.port()) + ",0,0,Region,BR";
}

bool isRunning(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

class PlanningEndToEndTest : public DataPathFixture {
protected:
    // The planning program with the network's relays: the exit, then both
    // entries, the first entry's host written with leading zeros.
    std::unique_ptr<Program> startPlanning()
    {
        const std::string program = m_programs.copy(PLANNING_STAND_IN, "planning-standin");
        EXPECT_FALSE(program.empty());
        return std::make_unique<Program>(
            std::vector<std::string>{program, hexOf(m_network.mint().secret()), std::to_string(TicketLifetimeSeconds),
                std::to_string(RenewAfterSeconds), m_sluicerProgram, processSelector(),
                relaySpec(1, GameNetwork::ExitRelay, m_network.exitRelay()),
                relaySpec(2, "198.018.002.003", m_network.entryRelay(0)),
                relaySpec(3, GameNetwork::EntryRelays[1], m_network.entryRelay(1))},
            onGameHost(m_programs.path() + "/planning-errors"));
    }

    // sluicer's arguments as the planning program printed them.
    static std::vector<std::string> plannedArguments(LineReader& lines)
    {
        std::vector<std::string> arguments;
        for (std::optional<std::string> line; (line = lines.next()) && *line != "planned";) {
            EXPECT_TRUE(line->starts_with("argument ")) << *line;
            if (line->starts_with("argument "))
                arguments.push_back(line->substr(9));
        }
        return arguments;
    }

    static bool contains(const std::vector<std::string>& arguments, const std::string& wanted)
    {
        return std::find(arguments.begin(), arguments.end(), wanted) != arguments.end();
    }
};

} // namespace

TEST_F(PlanningEndToEndTest, APlannedSessionOutlivesItsFirstTicketsThroughRenewals)
{
    const auto game = startGame();
    const auto planning = startPlanning();
    std::vector<std::string> arguments = plannedArguments(planning->lines());
    ASSERT_TRUE(contains(arguments, "--pipe") && contains(arguments, "--status-file"))
        << "no plan; the planning program wrote: " << readWholeFile(m_programs.path() + "/planning-errors");
    const auto firstTickets = std::chrono::steady_clock::now();
    arguments.insert(arguments.begin(), m_sluicerProgram);
    m_sluicer = std::make_unique<Program>(arguments, Placement{m_network.gameHost(), std::nullopt, errorFile()});
    ASSERT_EQ(m_sluicer->lines().next(), "READY") << sluicerErrors();
    // On a loaded machine the first renewal can come before sluicer connects;
    // the pipe holds it until then.
    int renewals = 0;
    const auto noteLine = [&renewals](const std::string& line) {
        if (line.starts_with("renewed ")) {
            EXPECT_EQ(line, "renewed 3");
            ++renewals;
        }
        EXPECT_NE(line, "broken");
    };
    std::optional<std::string> line;
    while ((line = planning->lines().next()) && *line != "connected")
        noteLine(*line);
    ASSERT_EQ(line, "connected");
    EXPECT_TRUE(waitUntil([&] {
        return m_network.exitRelay().seen().hellos > 0 && m_network.entryRelay(0).seen().wrapped > 0
            && m_network.entryRelay(1).seen().wrapped > 0;
    })) << "the exit and both entries did not all hear from sluicer";

    while (std::chrono::steady_clock::now() - firstTickets < Outlive) {
        if (const std::optional<std::string> next = planning->lines().next(1s))
            noteLine(*next);
    }
    EXPECT_GE(renewals, 2);
    ASSERT_TRUE(isRunning(m_sluicer->process().pid())) << sluicerErrors();
    const StatFields stat = statLineFromNow();
    EXPECT_FALSE(stat.empty());

    game->tell(std::string("send ") + GameNetwork::Server + " 27015 0 1 late");
    EXPECT_TRUE(awaitDatagram(GameNetwork::GamePort, "late-0").starts_with(std::string(GameNetwork::ExitRelay) + ":"))
        << sluicerErrors();
}

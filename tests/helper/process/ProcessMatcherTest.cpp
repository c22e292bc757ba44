/*
 * Checks which processes count as the game and which local ports are then answered as the game's.
 * Most tests run ProcessMatcher on a ScriptedSystem: refreshGameProcesses() takes its process list
 * and settles the state, then portBelongsToGame() answers from an owner table whose loads are
 * counted. The refresh has to come first, as the matcher is Off until then. Later tests use real
 * port holders, the kernel's socket tables and a second account, and the last one runs the sluicer
 * program itself.
 */
#include "common/SystemClock.h"
#include "elevated/CommandRunner.h"
#include "ManualClock.h"
#include "process/ProcessMatcher.h"
#include "RecordingOutput.h"
#include "report/ExitCode.h"
#include "selftest/SelfTests.h"
#include "SpawnedProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using platform::PortProtocol;
using sluicer::ProcessMatcher;

namespace {

// One row: the comma-separated names as given on the command line, the executable's name, and
// whether they match.
struct NameCase {
    const char* names;
    const char* executable;
    bool matches;
};

// Through the self-test, which reads names as --process does.
TEST(ProcessMatcherTest, NamesMatchWholeOrBeforeASeparator)
{
    // Case is ignored, and a name must start the executable's name and end there or at a
    // separator: "game" fits "game-win64.exe" because '-' follows it, but not "gamex.exe", and not
    // "mygame.exe", where it starts too late. A name given with ".exe" also fits an executable
    // without it.
    const NameCase cases[] = {
        {"game", "game.exe", true},
        {"game", "game-win64.exe", true},
        {"game", "Game_DX12.EXE", true},
        {"game", "game.new", true},
        {"game", "game launcher", true},
        {"game", "gamex.exe", false},
        {"game", "mygame.exe", false},
        {"game.exe", "game", true},
        {"other,,Game.EXE", "GAME", true},
        {".exe", ".exe", true},
        {"game", "", false},
    };
    for (const NameCase& c : cases) {
        RecordingOutput output;
        const int code = sluicer::SelfTests(output).run({"sluicer", "--selftest-process-match", c.names, c.executable});
        EXPECT_EQ(code, 0);
        // The verdict is in the printed word: the exit code is 0 for a match and a mismatch alike.
        EXPECT_EQ(output.output(), (std::vector<std::string>{c.matches ? "MATCH" : "NOMATCH"}))
            << c.names << " / " << c.executable;
    }
    // Arguments that cannot be used give 2 and print nothing, so they cannot be taken for a
    // NOMATCH: a list with no name in it, a byte that is not valid UTF-8, and a missing
    // executable.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"sluicer", "--selftest-process-match", ",", "x"},
             {"sluicer", "--selftest-process-match", "game", "\xff"},
             {"sluicer", "--selftest-process-match", "game"}}) {
        RecordingOutput output;
        EXPECT_EQ(sluicer::SelfTests(output).run(bad), 2);
        EXPECT_TRUE(output.output().empty());
    }
}

TEST(ProcessMatcherTest, FoldersHoldOnlyPathsStrictlyBelowThem)
{
    // The folder ends in a backslash, which is what keeps "c:\games\xy" out of "c:\games\x". The
    // folder's own path is not below itself, and an empty path lies in no folder.
    const std::vector<std::string> folders = {"c:\\games\\x\\"};
    EXPECT_TRUE(ProcessMatcher::pathInFolders(folders, "c:\\games\\x\\bin\\game.exe"));
    EXPECT_FALSE(ProcessMatcher::pathInFolders(folders, "c:\\games\\xy\\game.exe"));
    EXPECT_FALSE(ProcessMatcher::pathInFolders(folders, "c:\\games\\x\\"));
    EXPECT_FALSE(ProcessMatcher::pathInFolders(folders, ""));
    platform::ProcessEntry entry;
    entry.imagePath = "/Opt/Games/X/game";
    // imagePathText() brings a path into the form of the folder list, small letters and
    // backslashes. The same entry under pid 4 gives empty text, which pathInFolders() places in no
    // folder.
    EXPECT_EQ(ProcessMatcher::imagePathText(1234, entry), "\\opt\\games\\x\\game");
    EXPECT_EQ(ProcessMatcher::imagePathText(4, entry), "") << "system ids have no image";
}

// A system whose processes, owner tables and clock the test sets.
struct ScriptedSystem {
    std::vector<platform::ProcessEntry> processes;
    platform::PortOwnerMap udpOwners;
    ManualClock clock;
    int loads = 0;

    // The functions refer back to this object, so it must outlive the matcher and stay where it
    // is. In return a test can change processes or udpOwners later, and the next snapshot or load
    // sees the change.
    ProcessMatcher::System system()
    {
        ProcessMatcher::System s;
        s.snapshot = [this] { return processes; };
        // A lookup of a single pid finds nothing, so the game is known from the snapshot alone.
        s.process = [](std::uint32_t) { return std::nullopt; };
        // Gives the same table for either protocol and counts the load. The matcher gets a copy,
        // so editing udpOwners afterwards does not alter a table it already holds.
        s.loadOwners = [this](PortProtocol, const std::vector<std::uint32_t>&) {
            ++loads;
            return std::optional<platform::PortOwnerMap>(udpOwners);
        };
        return s;
    }
};

// Leaves realUid and imagePath as they are by default; tests about accounts or folders set them on
// the result.
platform::ProcessEntry process(std::uint32_t pid, const char* name)
{
    platform::ProcessEntry entry;
    entry.pid = pid;
    entry.exeName = name;
    return entry;
}

TEST(ProcessMatcherTest, StateAndAnswersFollowTheGameAndTheStrictFlag)
{
    struct Case {
        bool strict;
        bool gameRuns;
        ProcessMatcher::State state;
        bool unknownPort; // the answer for a port no table lists
    };
    // With no game running, the strict flag chooses between Fallback, which captures, and Waiting,
    // which does not. With the game running the state is On either way, and strict decides only
    // about ports no table lists.
    const Case cases[] = {
        {false, false, ProcessMatcher::State::Fallback, true},
        {true, false, ProcessMatcher::State::Waiting, false},
        {false, true, ProcessMatcher::State::On, true},
        {true, true, ProcessMatcher::State::On, false},
    };
    for (const Case& c : cases) {
        ScriptedSystem scripted;
        scripted.processes = {process(10, "steam"), process(20, "other")};
        if (c.gameRuns)
            scripted.processes.push_back(process(30, "Game-Win64.exe"));
        // One port for each kind of owner: the game's pid, another program's pid, and an owner
        // that could not be named.
        scripted.udpOwners = {{27015, {30}}, {27016, {20}}, {27017, {platform::OtherOwner}}};
        ProcessMatcher matcher({{"game"}, {}, c.strict}, scripted.clock, scripted.system());
        EXPECT_EQ(matcher.state(), ProcessMatcher::State::Off);
        matcher.refreshGameProcesses();
        EXPECT_EQ(matcher.state(), c.state);
        // The third argument asks for ports known to be the game's, which turns the benefit of the
        // doubt off; the fourth forces a fresh read of the table.
        EXPECT_EQ(matcher.portBelongsToGame(40000, PortProtocol::Udp, false, true), c.unknownPort);
        EXPECT_FALSE(matcher.portBelongsToGame(40000, PortProtocol::Udp, true, true)) << "known only";
        if (c.gameRuns) {
            EXPECT_TRUE(matcher.portBelongsToGame(27015, PortProtocol::Udp, false, true));
            EXPECT_FALSE(matcher.portBelongsToGame(27016, PortProtocol::Udp, false, true)) << "another program";
            EXPECT_FALSE(matcher.portBelongsToGame(27017, PortProtocol::Udp, false, true)) << "an unseen owner";
        } else {
            // Pid 20 holds this port, but without a game that does not count: Fallback says yes
            // and Waiting says no, as for an unlisted port.
            EXPECT_EQ(matcher.portBelongsToGame(27016, PortProtocol::Udp, false, true), !c.strict)
                << "no game: the ports are not looked at";
        }
    }
}

// Follows the load count: the first question loads the table, and repeating it for a listed port
// costs nothing. An unlisted port reloads only a table older than 100 ms, so at 100 it is still 1
// load and at 101 it is 2. A forced question makes it 3 at once, and the first one after a refresh
// makes it 4.
TEST(ProcessMatcherTest, OwnerTableIsReadAtMostEvery100MsUnlessForcedAndAfterEachRefresh)
{
    ScriptedSystem scripted;
    scripted.processes = {process(30, "game")};
    scripted.udpOwners = {{27015, {30}}};
    ProcessMatcher matcher({{"game"}, {}, false}, scripted.clock, scripted.system());
    matcher.refreshGameProcesses();
    EXPECT_TRUE(matcher.portBelongsToGame(27015, PortProtocol::Udp, false, false));
    EXPECT_TRUE(matcher.portBelongsToGame(27015, PortProtocol::Udp, false, false));
    EXPECT_EQ(scripted.loads, 1) << "a known port costs a lookup";
    // Port 1 is in no table, so it is the kind of question that reloads once the table is old
    // enough.
    matcher.portBelongsToGame(1, PortProtocol::Udp, false, false);
    scripted.clock.advanceMs(100);
    matcher.portBelongsToGame(1, PortProtocol::Udp, false, false);
    EXPECT_EQ(scripted.loads, 1);
    scripted.clock.advanceMs(1);
    matcher.portBelongsToGame(1, PortProtocol::Udp, false, false);
    EXPECT_EQ(scripted.loads, 2);
    matcher.portBelongsToGame(1, PortProtocol::Udp, false, true);
    EXPECT_EQ(scripted.loads, 3);
    matcher.refreshGameProcesses();
    matcher.portBelongsToGame(27015, PortProtocol::Udp, false, false);
    EXPECT_EQ(scripted.loads, 4) << "a refresh empties the tables";
}

// Setting the system's time is no time passing: a step forward does not make
// the owner table stale, a step back does not keep it fresh.
TEST(ProcessMatcherTest, SettingTheSystemsTimeNeitherReloadsNorHoldsTheOwnerTable)
{
    constexpr std::int64_t HourMs = 3'600'000;
    for (const std::int64_t step : {HourMs, -HourMs}) {
        SCOPED_TRACE(step);
        ScriptedSystem scripted;
        scripted.processes = {process(30, "game")};
        ProcessMatcher matcher({{"game"}, {}, false}, scripted.clock, scripted.system());
        matcher.refreshGameProcesses();
        matcher.portBelongsToGame(1, PortProtocol::Udp, false, false);
        ASSERT_EQ(scripted.loads, 1);

        // Moves the wall clock alone. If the table's age were taken from it, the step forward
        // would make the table an hour old and reload it here, and the step back would give it an
        // age of minus an hour and hold off the reload expected below.
        scripted.clock.stepWallMs(step);
        matcher.portBelongsToGame(1, PortProtocol::Udp, false, false);
        EXPECT_EQ(scripted.loads, 1);
        scripted.clock.advanceMs(ProcessMatcher::OwnerReloadMillis + 1);
        matcher.portBelongsToGame(1, PortProtocol::Udp, false, false);
        EXPECT_EQ(scripted.loads, 2);
    }
}

// Only the user's own processes can be the game: another account's program
// of the game's name (or folder), or one whose user could not be read, is a
// stranger, and strict matching keeps waiting while there is no other.
TEST(ProcessMatcherTest, OnlyTheUsersOwnProcessesAreTheGame)
{
    struct Case {
        const char* name;
        // Empty stands for a user that could not be read. That differs from 0, which is root, and
        // both are strangers to user 1000.
        std::optional<std::uint32_t> otherUid; // of the copy at pid 30
        std::optional<std::uint32_t> userCopy;  // pid of the user's own copy, if any
        ProcessMatcher::State state;
    };
    const Case cases[] = {
        {"another account's alone", 2000, std::nullopt, ProcessMatcher::State::Waiting},
        {"an unknown user's alone", std::nullopt, std::nullopt, ProcessMatcher::State::Waiting},
        {"root's alone", 0, std::nullopt, ProcessMatcher::State::Waiting},
        {"another account's beside the user's", 2000, 40, ProcessMatcher::State::On},
    };
    for (const Case& c : cases) {
        ScriptedSystem scripted;
        platform::ProcessEntry stranger = process(30, "game.exe");
        stranger.realUid = c.otherUid;
        // The stranger fits the name and also lies in the configured folder, so its user id is the
        // one thing that can rule it out.
        stranger.imagePath = "/games/x/other";
        scripted.processes = {stranger};
        if (c.userCopy) {
            platform::ProcessEntry own = process(*c.userCopy, "game.exe");
            own.realUid = 1000;
            scripted.processes.push_back(own);
        }
        // The stranger holds the port in every row, so the answer must be no both while waiting
        // and when the user's own copy has turned matching on.
        scripted.udpOwners = {{27015, {30}}};
        // The last setting is the user whose processes may be the game; the tests above leave it
        // out and their entries carry no user.
        ProcessMatcher matcher({{"game"}, {"\\games\\x\\"}, true, 1000}, scripted.clock, scripted.system());
        matcher.refreshGameProcesses();
        EXPECT_EQ(matcher.state(), c.state) << c.name;
        EXPECT_FALSE(matcher.gamePids().contains(30)) << c.name;
        EXPECT_EQ(matcher.gamePids().contains(40), c.userCopy.has_value()) << c.name;
        EXPECT_FALSE(matcher.portBelongsToGame(27015, PortProtocol::Udp, false, true)) << c.name;
    }
}

// Ports are reused: the game's new connection on a port that another socket
// held a moment ago is the game's, though the table still says otherwise;
// and a port the table gives to the game may be someone else's by now. A
// question about a new flow (forced) reads the table again either way.
TEST(ProcessMatcherTest, AForcedQueryReadsTheTableAgainWhoeverItGaveThePortTo)
{
    ScriptedSystem scripted;
    scripted.processes = {process(30, "game")};
    scripted.udpOwners = {{27015, {platform::OtherOwner}}, {27016, {30}}};
    ProcessMatcher matcher({{"game"}, {}, false}, scripted.clock, scripted.system());
    matcher.refreshGameProcesses();
    EXPECT_FALSE(matcher.portBelongsToGame(27015, PortProtocol::Udp, false, false));
    // The port changes hands after the table was loaded. The unforced question still sees the old
    // owner and says no; the forced one loads the table a second time and finds pid 30.
    scripted.udpOwners[27015] = {30};
    EXPECT_FALSE(matcher.portBelongsToGame(27015, PortProtocol::Udp, false, false)) << "unforced: the table stands";
    EXPECT_EQ(scripted.loads, 1);
    EXPECT_TRUE(matcher.portBelongsToGame(27015, PortProtocol::Udp, false, true));
    EXPECT_EQ(scripted.loads, 2);
    EXPECT_TRUE(matcher.portBelongsToGame(27016, PortProtocol::Udp, false, false));
    EXPECT_EQ(scripted.loads, 2) << "unforced, a game's port is not read again";
    // The reverse case: the table names the game, but the socket now has another owner. Trusting
    // the listed pid would answer yes, so the forced question has to load again, which makes 3.
    scripted.udpOwners[27016] = {platform::OtherOwner};
    EXPECT_FALSE(matcher.portBelongsToGame(27016, PortProtocol::Udp, false, true));
    EXPECT_EQ(scripted.loads, 3);
}

// Only the invoking user's own sockets are ever captured, in every state and
// whatever the flags: another account's socket, a port another account's
// socket shares, or no local socket at all (a flow forwarded from a container)
// goes direct. Fallback keeps its meaning for the user's own sockets.
TEST(ProcessMatcherTest, OnlyTheUsersOwnSocketsAreCapturedInEveryState)
{
    // The same user id goes into the matcher's settings, the game's process and the sockets
    // counted as the user's own.
    constexpr std::uint32_t User = 1000;
    constexpr std::uint32_t Other = 2000;
    constexpr std::uint32_t GamePid = 30;
    constexpr std::uint16_t Port = 27015;
    // What the matcher is told and finds: no names at all, a name with nothing running, the same
    // with strict set, or the game running.
    enum class Setup { NoProcess, GameNotRunning, StrictWaiting, GameRunning };
    struct Case {
        const char* name;
        Setup setup;
        std::optional<platform::PortOwner> holder; // of the port; none: no local socket
        bool captured;
    };
    // A port's owner is a pid, a user id and a mark that another account shares the port.
    // OtherOwner as the pid means a program that is not the game, so in these three the user and
    // the mark decide.
    const platform::PortOwner usersSocket{platform::OtherOwner, User};
    const platform::PortOwner othersSocket{platform::OtherOwner, Other};
    const platform::PortOwner sharedWithOther{platform::OtherOwner, User, true};
    // The account is checked before the state has a say. A socket with the game's pid but another
    // user's id goes direct, and so does the game's own port once it is shared. With a user set,
    // an unlisted port goes direct even without strict, unlike in the tests that set no user.
    const Case cases[] = {
        {"no --process, the user's socket", Setup::NoProcess, usersSocket, true},
        {"no --process, another account's socket", Setup::NoProcess, othersSocket, false},
        {"no --process, a port shared with another account", Setup::NoProcess, sharedWithOther, false},
        {"no --process, no socket", Setup::NoProcess, std::nullopt, false},
        {"fallback, the user's socket", Setup::GameNotRunning, usersSocket, true},
        {"fallback, another account's socket", Setup::GameNotRunning, othersSocket, false},
        {"fallback, a port shared with another account", Setup::GameNotRunning, sharedWithOther, false},
        {"fallback, no socket", Setup::GameNotRunning, std::nullopt, false},
        {"waiting, the user's socket", Setup::StrictWaiting, usersSocket, false},
        {"waiting, another account's socket", Setup::StrictWaiting, othersSocket, false},
        {"waiting, no socket", Setup::StrictWaiting, std::nullopt, false},
        {"on, the game's socket", Setup::GameRunning, platform::PortOwner{GamePid, User}, true},
        {"on, the user's other program", Setup::GameRunning, usersSocket, false},
        {"on, another account's socket", Setup::GameRunning, othersSocket, false},
        {"on, another account's socket the game holds", Setup::GameRunning, platform::PortOwner{GamePid, Other},
            false},
        {"on, the game's port shared with another account", Setup::GameRunning,
            platform::PortOwner{GamePid, User, true}, false},
        {"on, no socket", Setup::GameRunning, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Both protocols get the same scripted table, so each row must come out alike for UDP and
        // TCP.
        for (const PortProtocol protocol : {PortProtocol::Udp, PortProtocol::Tcp}) {
            SCOPED_TRACE(std::string(c.name) + (protocol == PortProtocol::Udp ? " (udp)" : " (tcp)"));
            ScriptedSystem scripted;
            if (c.setup == Setup::GameRunning) {
                platform::ProcessEntry game = process(GamePid, "game");
                game.realUid = User;
                scripted.processes = {game};
            }
            // Without a holder the table loads empty, which is how a port with no local socket
            // looks.
            if (c.holder)
                scripted.udpOwners = {{Port, *c.holder}};
            std::vector<std::string> names;
            if (c.setup != Setup::NoProcess)
                names = {"game"};
            ProcessMatcher matcher({names, {}, c.setup == Setup::StrictWaiting, User}, scripted.clock,
                scripted.system());
            matcher.refreshGameProcesses();
            // A new flow's question, then a later one on the table it read.
            EXPECT_EQ(matcher.portBelongsToGame(Port, protocol, false, true), c.captured);
            // Unforced, so it is answered from the table the forced question has just read and
            // must agree with it.
            EXPECT_EQ(matcher.portBelongsToGame(Port, protocol, false, false), c.captured);
            // Known only drops what is captured for lack of a game: the user's socket in fallback
            // is captured in general but refused here.
            EXPECT_EQ(matcher.portBelongsToGame(Port, protocol, true, false), c.captured && c.setup == Setup::GameRunning)
                << "known only: the game's own socket alone";
        }
    }
}

// Real processes: copies of a port holder named like a game and like
// something else. The ports come from the kernel's socket table.
TEST(ProcessMatcherTest, RealGameCopiesOwnTheirPortsOthersDoNot)
{
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    // Below the ephemeral range, so no connection of a test running beside
    // this one can be holding them.
    const auto base = static_cast<std::uint16_t>(10000 + (::getpid() % 15000));
    // Four neighbouring ports from a base that differs by process id: pid 20000 gives 15000 to
    // 15003. The highest possible is 25002, below the range the two-account test takes.
    const std::string gameUdp = std::to_string(base), gameTcp = std::to_string(base + 1);
    const std::string otherUdp = std::to_string(base + 2), otherTcp = std::to_string(base + 3);
    // Both run the same port holder and differ only in name and ports: "game-win64" has a
    // separator after "game", "gamex" does not.
    SpawnedProgram game(PORT_HOLDER, folder.path(), "game-win64", {"game-win64", gameUdp, gameTcp});
    SpawnedProgram other(PORT_HOLDER, folder.path(), "gamex", {"gamex", otherUdp, otherTcp});
    ASSERT_TRUE(game.isRunning() && other.isRunning());

    const sluicer::SystemClock clock;
    // No scripted system is passed, so this matcher looks at the machine's real processes and
    // sockets.
    ProcessMatcher matcher({{"game"}, {}, false}, clock);
    matcher.refreshGameProcesses();
    ASSERT_EQ(matcher.state(), ProcessMatcher::State::On);
    EXPECT_TRUE(matcher.gamePids().contains(static_cast<std::uint32_t>(game.pid())));
    EXPECT_FALSE(matcher.gamePids().contains(static_cast<std::uint32_t>(other.pid())));

    // The holders bind right after exec: give them a moment.
    bool bound = false;
    // Waits up to about 2 seconds (100 tries, 20 ms apart) for all four ports. Without strict, an
    // unlisted port counts as the game's, so asking too early would pass the game's ports for the
    // wrong reason and fail the other program's.
    for (int attempt = 0; attempt < 100 && !bound; ++attempt) {
        const auto udp = platform::loadPortOwners(PortProtocol::Udp, {});
        const auto tcp = platform::loadPortOwners(PortProtocol::Tcp, {});
        ASSERT_TRUE(udp && tcp);
        bound = udp->contains(base) && udp->contains(static_cast<std::uint16_t>(base + 2))
            && tcp->contains(static_cast<std::uint16_t>(base + 1)) && tcp->contains(static_cast<std::uint16_t>(base + 3));
        if (!bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(bound);
    // Forced, so that the answer rests on a table read now that the ports are known to be bound.
    EXPECT_TRUE(matcher.portBelongsToGame(base, PortProtocol::Udp, false, true));
    EXPECT_TRUE(matcher.portBelongsToGame(static_cast<std::uint16_t>(base + 1), PortProtocol::Tcp, false, true))
        << "a dual-stack IPv6 listener carries the game's IPv4";
    EXPECT_FALSE(matcher.portBelongsToGame(static_cast<std::uint16_t>(base + 2), PortProtocol::Udp, false, true));
    EXPECT_FALSE(matcher.portBelongsToGame(static_cast<std::uint16_t>(base + 3), PortProtocol::Tcp, false, true));
}

// Real processes of two accounts: a copy of the port holder named like the
// game, run by another account (a user id of its own), is no game of the
// user's; the user's own copy is.
TEST(ProcessMatcherTest, AnotherAccountsRealCopyIsNoGame)
{
    // Only root may change to a foreign user id, as the child does below.
    ASSERT_EQ(::getuid(), 0u) << "needs root to run a program as another account";
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    ::chmod(folder.path().c_str(), 0755);
    // The folder is opened to everyone first, because the child has already given up root when it
    // has to reach and run this copy.
    const std::filesystem::path copy = folder.path() / "game-win64";
    ASSERT_TRUE(std::filesystem::copy_file(PORT_HOLDER, copy));
    const uid_t other = 61000 + static_cast<uid_t>(::getpid() % 1000);
    // Gives 26000 to 31999, and one more for TCP, clear of the ports the previous test can take.
    const auto base = static_cast<std::uint16_t>(26000 + (::getpid() % 6000));
    const std::string otherUdp = std::to_string(base), otherTcp = std::to_string(base + 1);
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        // The order matters: groups and group id go first, because once the user id is changed the
        // process may no longer set them. If a step fails the child leaves with 127 and does not
        // run the copy as root. _exit() skips the cleanup of the test program that fork()
        // duplicated.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(other, other, other) != 0
            || ::setresuid(other, other, other) != 0)
            ::_exit(127);
        char* const argv[] = {const_cast<char*>("game-win64"), const_cast<char*>(otherUdp.c_str()),
            const_cast<char*>(otherTcp.c_str()), nullptr};
        ::execv(copy.c_str(), argv);
        ::_exit(127);
    }
    // Has to come before the Reaper: a failed fork() gives -1, and kill() with -1 signals every
    // process that root may signal.
    ASSERT_GT(stranger, 0);
    // Ended whatever the outcome: a copy left running would outlive the test.
    const struct Reaper {
        pid_t pid;
        // The kill comes first because the port holder does not end by itself and waitpid() would
        // block. The wait then collects the child, so no zombie stays behind.
        ~Reaper()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{stranger};
    // Until the child runs the copy under the other account.
    bool strangerRuns = false;
    // Tries for about 5 seconds, 250 times 20 ms.
    for (int attempt = 0; attempt < 250 && !strangerRuns; ++attempt) {
        const auto entry = platform::readProcess(static_cast<std::uint32_t>(stranger));
        // Name and user are both needed: between fork() and execv() the child still carries the
        // test program's name, at first with root's id and then with the other account's.
        strangerRuns = entry && entry->exeName == "game-win64" && entry->realUid == other;
        if (!strangerRuns)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(strangerRuns) << "the other account's copy did not start";
    const sluicer::SystemClock clock;
    // Strict, with the test's own user, root, as the user. The port's answer needs no wait for the
    // stranger to bind: strict says no to an unlisted port as well as to a stranger's.
    ProcessMatcher theirs({{"game"}, {}, true, static_cast<std::uint32_t>(::getuid())}, clock);
    theirs.refreshGameProcesses();
    EXPECT_FALSE(theirs.gamePids().contains(static_cast<std::uint32_t>(stranger)));
    EXPECT_FALSE(theirs.portBelongsToGame(base, PortProtocol::Udp, false, true));

    TemporaryFolder ownFolder;
    // Port 0 lets the kernel choose free ports, so this copy cannot collide with the stranger's.
    // It has the same file name, hence the second folder.
    SpawnedProgram own(PORT_HOLDER, ownFolder.path(), "game-win64", {"game-win64", "0", "0"});
    ASSERT_TRUE(own.isRunning());
    // With both copies running under the same name, only the user id tells them apart: the matcher
    // must turn On for its own copy and still leave the stranger out.
    ProcessMatcher mine({{"game"}, {}, true, static_cast<std::uint32_t>(::getuid())}, clock);
    mine.refreshGameProcesses();
    EXPECT_EQ(mine.state(), ProcessMatcher::State::On);
    EXPECT_TRUE(mine.gamePids().contains(static_cast<std::uint32_t>(own.pid())));
    EXPECT_FALSE(mine.gamePids().contains(static_cast<std::uint32_t>(stranger)));
}

// The real program, copied into a game's folder, asked whether it lies there.
TEST(ProcessMatcherTest, ProcessDirSelfTestLooksAtTheProgramsOwnImage)
{
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path bin = folder.path() / "Games" / "X" / "bin";
    std::filesystem::create_directories(bin);
    ASSERT_TRUE(std::filesystem::copy_file(SLUICER, bin / "sluicer"));
    // Spelled in small letters while the folder on disk is "Games", so the IN rows also show that
    // case is ignored.
    const std::string games = (folder.path() / "games").string();
    struct Case {
        std::string folders;
        const char* answer;
        int exitCode;
    };
    // Folders are separated by '|'. The first two rows differ in case and in the closing slash,
    // and neither matters. "/xy" merely begins like the real folder, so it is OUT, with exit code
    // 0 because the question was answered. "ab" is no usable folder: alone it gives 2 and no
    // output, but beside a usable one it does not stop the check.
    const Case cases[] = {
        {games + "/x", "IN\n", 0},
        {games + "/X/", "IN\n", 0},
        {"ab|" + games + "/xy", "OUT\n", 0},
        {"ab", "", 2},
    };
    for (const Case& c : cases) {
        // Starts the copy by its full path, so the image the program finds for itself is the one
        // inside Games/X/bin.
        const platform::CommandRunner::Piped run
            = platform::CommandRunner::runPiped((bin / "sluicer").string(), {"--selftest-process-dir", c.folders}, {});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.folders;
        EXPECT_EQ(run.output, c.answer) << c.folders;
    }
}

} // namespace

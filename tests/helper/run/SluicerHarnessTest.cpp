// The real sluicer, run as root, against a stand-in application that runs as
// an unprivileged user made for the test. Both run in a network namespace the
// test makes, so sluicer's rules and devices never reach the host's own
// network. Needs root (as CI is).
#include "NetworkNamespaces.h"
#include "RelayFixtures.h"
#include "RelayStandIn.h"
#include "ScopedEnvironment.h"
#include "SluicerProcesses.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace sluicerprocesses;
namespace fs = std::filesystem;

namespace {

constexpr const char* HostRole = "host";

class SluicerHarnessTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::geteuid(), 0U) << "the harness runs sluicer as root and the application as another user";
        ASSERT_TRUE(m_user.exists()) << "useradd failed";
        ASSERT_TRUE(m_namespaces.isValid());
        ASSERT_TRUE(m_bin.isValid());
        m_appProgram = m_bin.copy(STAND_IN_APP, "stand-in-app");
        m_sluicerProgram = m_bin.copy(SLUICER, "sluicer");
        ASSERT_FALSE(m_appProgram.empty() || m_sluicerProgram.empty());
    }

    void startApp()
    {
        m_app = std::make_unique<StandInApp>(m_appProgram, asUser(m_bin.path() + "/app-errors"));
        ASSERT_TRUE(m_app->isListening()) << "the stand-in application ended early";
    }

    void tellApp(const std::string& command) { ASSERT_TRUE(m_app->tell(command)); }

    void waitForConnection() { EXPECT_EQ(m_app->lines().next(), "connected"); }

    std::vector<std::string> sluicerArguments(pid_t parent) const
    {
        std::vector<std::string> arguments = m_app->sluicerArguments(m_sluicerProgram, parent);
        arguments.insert(arguments.begin() + 1, {"--ranges", "27015-27030"});
        return arguments;
    }

    // sluicer in the test's namespace, as root or as the test user.
    std::unique_ptr<Program> startSluicer(const std::vector<std::string>& arguments, bool asTestUser = false) const
    {
        const Placement asRoot{inNamespace(), std::nullopt, sluicerErrorFile()};
        return std::make_unique<Program>(arguments, asTestUser ? asUser(sluicerErrorFile()) : asRoot);
    }
    std::unique_ptr<Program> startSluicer(bool asTestUser = false) const
    {
        return startSluicer(sluicerArguments(m_app->pid()), asTestUser);
    }

    // The application up, and sluicer past its configuration: it has named its
    // capture engine and waits for the exit relay, which never answers.
    std::unique_ptr<Program> startConfigured()
    {
        startApp();
        tellApp("send " + config());
        std::unique_ptr<Program> sluicer = startSluicer();
        waitForConnection();
        waitUntil([this] { return sluicerErrors().find("motor: windivert\n") != std::string::npos; });
        return sluicer;
    }

    static int finish(Program& program) { return program.process().waitForExit(); }

    std::string status() const { return m_app->status(); }

    // The status file replaced by a link to a file of root's: refused, and the
    // file it points at keeps its content.
    void expectLinkedStatusFileRefused(void (*link)(const fs::path&, const fs::path&))
    {
        const std::string precious = m_bin.path() + "/precious";
        TemporaryHome::writeFile(precious, "root's own");
        startApp();
        fs::remove(m_app->statusFile());
        link(precious, m_app->statusFile());
        tellApp("send " + config());
        EXPECT_EQ(finish(*startSluicer()), 2);
        EXPECT_EQ(sluicerErrors(), "ERR_RUN_DIR status-file recusado\n");
        EXPECT_EQ(TemporaryHome::readFile(precious), "root's own");
    }
    std::string sluicerErrors() const { return readWholeFile(sluicerErrorFile()); }
    std::string sluicerErrorFile() const { return m_bin.path() + "/sluicer-errors"; }
    std::string runFolder() const { return m_user.runFolder(); }

    std::string inNamespace() const { return m_namespaces.pathOf(HostRole); }
    Placement asUser(const std::string& errors) const
    {
        return {inNamespace(), std::make_pair(m_user.uid(), m_user.gid()), errors};
    }

    // sluicer waits for an exit relay that never answers; a stop must come first.
    static std::string config()
    {
        return RelayFixtures::configLine({RelayFixtures::exitEntry()});
    }

    // Destroyed from the bottom up: the processes before their namespace and user.
    TestUser m_user;
    NetworkNamespaces m_namespaces{{HostRole}};
    ProgramFolder m_bin;
    std::string m_appProgram;
    std::string m_sluicerProgram;
    std::unique_ptr<StandInApp> m_app;
};

TEST_F(SluicerHarnessTest, TakesTheConfigurationAndWaitsForTheExitRelay)
{
    const auto sluicer = startConfigured();
    EXPECT_EQ(finish(*sluicer), 3);
    EXPECT_EQ(status(), "ERR_RELAY_UNREACHABLE");
    const std::string errors = sluicerErrors();
    EXPECT_NE(errors.find("motor: windivert\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("ERR_RELAY_UNREACHABLE\n"), std::string::npos) << errors;
}

TEST_F(SluicerHarnessTest, StopInTheStatusFileEndsIt)
{
    const auto sluicer = startConfigured();
    tellApp("stop");
    EXPECT_EQ(finish(*sluicer), 0) << "it stopped before the exit relay's wait ran out";
    EXPECT_EQ(status(), "STOPPED");
}

TEST_F(SluicerHarnessTest, TermSignalWritesStopped)
{
    const auto sluicer = startConfigured();
    sluicer->process().signal(SIGTERM);
    EXPECT_EQ(finish(*sluicer), 0);
    EXPECT_EQ(status(), "STOPPED");
}

TEST_F(SluicerHarnessTest, TheParentsEndEndsIt)
{
    const auto sluicer = startConfigured();
    m_app->kill();
    EXPECT_EQ(finish(*sluicer), 0);
    EXPECT_EQ(status(), "STOPPED");
}

TEST_F(SluicerHarnessTest, RefusesAServerThatIsNotTheParent)
{
    startApp();
    ChildProcess bystander({"/bin/sleep", "30"}, asUser(m_bin.path() + "/bystander"));
    EXPECT_EQ(finish(*startSluicer(sluicerArguments(bystander.pid()))), 2);
    bystander.kill();
    EXPECT_EQ(status(), "STARTING");
    EXPECT_EQ(sluicerErrors(), "ERR_PIPE nao foi possivel abrir o pipe do app\n");
}

// Started through the elevation tool by one account, sluicer never attaches
// to another account's application: with the tool naming another account
// than the one that runs the application, it never reaches the pipe (so
// nothing is sent to it); naming the application's own, it runs.
TEST_F(SluicerHarnessTest, ServesOnlyTheAccountTheElevationToolNames)
{
    startApp();
    tellApp("send " + config());
    {
        ScopedEnvironment elevated;
        elevated.set("PKEXEC_UID", std::to_string(m_user.uid() + 1));
        EXPECT_EQ(finish(*startSluicer()), 2);
    }
    EXPECT_EQ(sluicerErrors(), "ERR_PIPE nao foi possivel abrir o pipe do app\n");
    EXPECT_EQ(status(), "STARTING");
    EXPECT_EQ(m_app->lines().next(200ms), std::nullopt) << "sluicer reached the pipe";

    ScopedEnvironment elevated;
    elevated.set("PKEXEC_UID", std::to_string(m_user.uid()));
    const auto sluicer = startSluicer();
    waitForConnection();
    tellApp("stop");
    EXPECT_EQ(finish(*sluicer), 0);
    EXPECT_EQ(status(), "STOPPED");
}

TEST_F(SluicerHarnessTest, RefusesARunFolderThatIsNotTheUsers)
{
    startApp();
    ASSERT_EQ(::chown(runFolder().c_str(), 65534, 65534), 0);
    EXPECT_EQ(finish(*startSluicer()), 2);
    EXPECT_EQ(sluicerErrors(), "ERR_RUN_DIR " + runFolder() + " recusado (de outro usuario)\n");
    EXPECT_EQ(status(), "STARTING");
}

TEST_F(SluicerHarnessTest, RefusesARunFolderThatLinksElsewhere)
{
    startApp();
    const std::string moved = m_user.home() + "/moved-run";
    fs::rename(runFolder(), moved);
    fs::create_directory_symlink(moved, runFolder());
    EXPECT_EQ(finish(*startSluicer()), 2);
    EXPECT_EQ(sluicerErrors(), "ERR_RUN_DIR " + runFolder() + " recusado (nao e pasta ou e link)\n");
}

// A dotfile manager's link at ~/.local is the user's own, yet root follows no
// link on the way: the application names the folder without it.
TEST_F(SluicerHarnessTest, RefusesALinkedLocalFolderEvenTheUsersOwn)
{
    const std::string local = m_user.home() + "/.local";
    const std::string moved = m_user.home() + "/dotfiles-local";
    ASSERT_EQ(::mkdir(moved.c_str(), 0700), 0);
    ASSERT_EQ(::chown(moved.c_str(), m_user.uid(), m_user.gid()), 0);
    ASSERT_EQ(::symlink(moved.c_str(), local.c_str()), 0);
    ASSERT_EQ(::lchown(local.c_str(), m_user.uid(), m_user.gid()), 0);
    startApp();
    EXPECT_EQ(finish(*startSluicer()), 2);
    EXPECT_EQ(status(), "STARTING");
    EXPECT_EQ(sluicerErrors(), "ERR_RUN_DIR " + local + " recusado (nao e pasta ou e link)\n");
}

TEST_F(SluicerHarnessTest, RefusesASymlinkedStatusFile)
{
    expectLinkedStatusFileRefused(&fs::create_symlink);
}

TEST_F(SluicerHarnessTest, RefusesAHardLinkedStatusFile)
{
    expectLinkedStatusFileRefused(&fs::create_hard_link);
}

TEST_F(SluicerHarnessTest, RefusesABadConfiguration)
{
    startApp();
    tellApp("send {\"type\":\"config\",\"relays\":[]}");
    EXPECT_EQ(finish(*startSluicer()), 2);
    EXPECT_EQ(status(), "ERR_CONFIG");
}

TEST_F(SluicerHarnessTest, AnOrdinaryUserIsNotElevated)
{
    startApp();
    tellApp("send " + config());
    EXPECT_EQ(finish(*startSluicer(true)), 4);
    EXPECT_EQ(status(), "ERR_NOT_ELEVATED");
}

// A crash of the root program leaves one dump that the application's user
// cannot open.
TEST_F(SluicerHarnessTest, ACrashDumpIsForRootAlone)
{
    TemporaryHome home;
    const std::string status = home.makeRunFile("quorvel-helper-1.status", "READY");
    const std::string crashFolder = m_bin.path() + "/Quorvel/crash";
    ChildProcess probe({CRASH_PROBE, home.home(), status, crashFolder, "thread"},
        {{}, std::nullopt, m_bin.path() + "/probe-errors"});
    EXPECT_EQ(probe.waitForExit(), 9);
    std::vector<fs::path> dumps;
    for (const auto& entry : fs::directory_iterator(crashFolder))
        dumps.push_back(entry.path());
    ASSERT_EQ(dumps.size(), 1U);
    struct stat info {};
    ASSERT_EQ(::stat(dumps.front().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0U);
    EXPECT_EQ(info.st_mode & 07777, 0600U);

    const pid_t reader = ::fork();
    if (reader == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(m_user.gid()) != 0 || ::setuid(m_user.uid()) != 0)
            ::_exit(2);
        ::_exit(::open(dumps.front().c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1);
    }
    int outcome = 0;
    ::waitpid(reader, &outcome, 0);
    EXPECT_TRUE(WIFEXITED(outcome) && WEXITSTATUS(outcome) == 0) << "the test user could open the dump";
}

} // namespace

// ---- the real tunnel against the relay stand-in ------------------------------
// These runs name TCP ranges only: the start-up then reaches READY without
// opening a UDP capture. The relay lives on the loopback of the test's
// namespace, beside sluicer.

class SluicerTunnelHarnessTest : public SluicerHarnessTest {
protected:
    // An exit relay whose socket and thread belong to the test's namespace.
    std::unique_ptr<RelayStandIn> startRelay()
    {
        std::unique_ptr<RelayStandIn> relay;
        m_namespaces.inside(HostRole,
            [&] { relay = std::make_unique<RelayStandIn>(m_mint, RelayStandIn::Role::Exit); });
        return relay;
    }

    std::string configFor(const RelayStandIn& relay)
    {
        const TicketMint::Issued issued = m_mint.issue(1, 8, 3600);
        return "{\"type\":\"config\",\"maxPaths\":0,\"relays\":[{\"serverId\":1,\"role\":\"exit\",\"host\":\"127.0.0.1\","
               "\"port\":"
            + std::to_string(relay.port()) + ",\"sessionId\":\"" + issued.sessionIdHex() + "\",\"ticket\":\""
            + issued.ticketBase64() + "\",\"sessionKey\":\"" + issued.keyHex() + "\",\"expiresInMs\":600000}]}";
    }

    std::unique_ptr<Program> startTunnel(const RelayStandIn& relay)
    {
        startApp();
        tellApp("send " + configFor(relay));
        std::vector<std::string> arguments = m_app->sluicerArguments(m_sluicerProgram);
        arguments.insert(arguments.begin() + 1, {"--tcp-ranges", "443"});
        return startSluicer(arguments);
    }

    TicketMint m_mint;
};

TEST_F(SluicerTunnelHarnessTest, ReachesReadyAndReportsEverySecond)
{
    const auto relay = startRelay();
    const auto sluicer = startTunnel(*relay);
    EXPECT_EQ(sluicer->lines().next(), "READY") << sluicerErrors();
    const std::string stat = sluicer->lines().next().value_or("");
    EXPECT_EQ(stat.rfind("STAT packets=0 bytes=0 flows=0 ", 0), 0U) << stat;
    EXPECT_NE(stat.find(" paths=- rejected=0 qos=on server=- server_tcp=0 engine=windivert "), std::string::npos)
        << stat;
    EXPECT_NE(stat.find(" tick=1"), std::string::npos) << stat;
    EXPECT_EQ(relay->seen().helloTos, 0xB8);
    tellApp("stop");
    EXPECT_EQ(finish(*sluicer), 0);
    EXPECT_EQ(status(), "STOPPED");
    // sluicer's goodbye is a datagram that the relay's own thread reads,
    // however long after sluicer has ended.
    EXPECT_TRUE(waitUntil([&relay] { return relay->seen().closes >= 1; })) << "no goodbye reached the relay";
    EXPECT_EQ(relay->seen().closes, 1);
}

TEST_F(SluicerTunnelHarnessTest, ARefusedExitEndsWithExitCodeThree)
{
    const auto relay = startRelay();
    relay->setRefusing(true);
    const auto sluicer = startTunnel(*relay);
    EXPECT_EQ(finish(*sluicer), 3);
    EXPECT_EQ(status(), "ERR_TICKET_EXPIRED");
    EXPECT_NE(sluicerErrors().find("ERR_TICKET_EXPIRED\n"), std::string::npos) << sluicerErrors();
}

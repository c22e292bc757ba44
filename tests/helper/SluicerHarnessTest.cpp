// The real sluicer, run as root, against a stand-in application that runs as
// an unprivileged user made for the test. Needs root (as CI is).
#include "CommandRunner.h"
#include "ProcessWatch.h"
#include "RelayFixtures.h"
#include "RelayStandIn.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Bounds the wait for a process to end as well as the wait in startConfigured().
constexpr auto ProcessLimit = 20s;

// An account that exists only for the test, with a home of its own.
class TestUser {
public:
    // The process id in the name keeps tests running in parallel apart. The first userdel clears
    // an account left by an earlier run with the same id. If any step fails, m_uid stays 0, which
    // is root's and never a new account's, so exists() is false.
    TestUser()
        : m_name("qvt" + std::to_string(::getpid()))
    {
        std::string pattern = "/tmp/quorvel-user-XXXXXX";
        m_home = ::mkdtemp(pattern.data());
        runAccountTool("/usr/sbin/userdel", {m_name});
        const int added = runAccountTool(
            "/usr/sbin/useradd", {"--no-create-home", "--home-dir", m_home, "--shell", "/usr/sbin/nologin", m_name});
        const passwd* entry = ::getpwnam(m_name.c_str());
        if (added == 0 && entry) {
            m_uid = entry->pw_uid;
            m_gid = entry->pw_gid;
            // mkdtemp ran as root, so the folder has to be handed to the user before the
            // application can write in it.
            [[maybe_unused]] const int owned = ::chown(m_home.c_str(), m_uid, m_gid);
            ::chmod(m_home.c_str(), 0700);
        }
    }
    ~TestUser()
    {
        // userdel without further options leaves the home folder, which is therefore removed
        // separately.
        runAccountTool("/usr/sbin/userdel", {m_name});
        std::error_code ignored;
        fs::remove_all(m_home, ignored);
    }
    TestUser(const TestUser&) = delete;
    TestUser& operator=(const TestUser&) = delete;

    bool exists() const { return m_uid != 0; }
    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }
    const std::string& home() const { return m_home; }

private:
    // Tests run in parallel, and the account tools give up while another one
    // holds the lock of the password or group file (exit codes 1 and 10).
    static int runAccountTool(const std::string& tool, const std::vector<std::string>& arguments)
    {
        const auto isLocked = [](int code) { return code == 1 || code == 10; };
        int code = platform::CommandRunner::runHidden(tool, arguments);
        // Up to 50 retries, 100 ms apart, so about five seconds of waiting; any other exit code is
        // returned at once.
        for (int attempt = 0; isLocked(code) && attempt < 50; ++attempt) {
            std::this_thread::sleep_for(100ms);
            code = platform::CommandRunner::runHidden(tool, arguments);
        }
        return code;
    }

    std::string m_name;
    std::string m_home;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// A started program with its standard streams on pipes or files.
struct Spawned {
    // The pipe ends are the caller's to close, which finish() or TearDown() does. A pid of -1
    // means nothing was started.
    pid_t pid = -1;
    int input = -1;  // its standard input
    int output = -1; // its standard output
};

// Runs `program` as the given user (or root), standard error into errorFile.
Spawned spawn(const std::vector<std::string>& arguments, std::optional<uid_t> uid, gid_t gid,
    const std::string& errorFile)
{
    int in[2];
    int out[2];
    // Close-on-exec keeps these descriptors out of programs started later. A stray copy of a write
    // end there would keep a reader from ever seeing the end of the stream. The copies made by
    // dup2 do survive the exec.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Opened while still root, as the error files lie in a folder the test user cannot write
        // to.
        const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(error, 2);
        // The order matters: once setuid has given up root, the groups can no longer be changed.
        // Clearing the supplementary groups keeps root's from staying with the test user.
        if (uid && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(*uid) != 0))
            ::_exit(126);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        // execv reads the array up to a null pointer. It searches no PATH, so the first argument
        // has to be a path.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    return {pid, in[1], out[0]};
}

// Reads byte by byte so that nothing after the newline is taken from the next call. Blocks until a
// line or the end of the stream comes; an empty result means either a blank line or the end.
std::string readLineFrom(int fd)
{
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Waits for the process to end; kills it when it outlives the limit.
int waitForExit(pid_t pid)
{
    const auto watch = platform::ProcessWatch::open(pid);
    if (watch && !watch->waitForEnd(ProcessLimit))
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A death by signal is told apart from an ordinary exit code: SIGKILL, number 9, gives 137,
    // which is also what a process killed for outliving the limit returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class SluicerHarnessTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::geteuid(), 0U) << "the harness runs sluicer as root and the application as another user";
        ASSERT_TRUE(m_user.exists()) << "useradd failed";
        // Copies the test user can execute, wherever the build tree lies.
        std::string pattern = "/tmp/quorvel-bin-XXXXXX";
        // mkdtemp makes the folder for its owner alone; mode 0755 then lets the test user reach
        // the programs but not change the folder.
        m_bin = ::mkdtemp(pattern.data());
        ::chmod(m_bin.c_str(), 0755);
        m_appProgram = m_bin + "/stand-in-app";
        m_sluicerProgram = m_bin + "/sluicer";
        fs::copy_file(STAND_IN_APP, m_appProgram);
        fs::copy_file(SLUICER, m_sluicerProgram);
    }

    void TearDown() override
    {
        // The check matters beyond tidiness: kill with a pid of -1 would signal every process root
        // can reach.
        if (m_app.pid > 0) {
            ::kill(m_app.pid, SIGKILL);
            ::waitpid(m_app.pid, nullptr, 0);
            ::close(m_app.input);
            ::close(m_app.output);
        }
        std::error_code ignored;
        fs::remove_all(m_bin, ignored);
    }

    // Each line before "listening" is a name, a blank and a value: "status /a/b" is stored as
    // "/a/b" under "status". An empty line means the output ended, so the loop cannot run on after
    // the application has died.
    void startApp()
    {
        m_app = spawn({m_appProgram}, m_user.uid(), m_user.gid(), m_bin + "/app-errors");
        ASSERT_GT(m_app.pid, 0);
        for (std::string line; (line = readLineFrom(m_app.output)) != "listening";) {
            ASSERT_FALSE(line.empty()) << "the stand-in application ended early";
            const std::size_t blank = line.find(' ');
            m_appFacts[line.substr(0, blank)] = line.substr(blank + 1);
        }
    }

    void tellApp(const std::string& command)
    {
        const std::string line = command + "\n";
        ASSERT_EQ(::write(m_app.input, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    void waitForConnection() { EXPECT_EQ(readLineFrom(m_app.output), "connected"); }

    // The parent is a parameter so that a test can name a process other than the application. The
    // facts come from startApp(); without it, at() throws.
    std::vector<std::string> sluicerArguments(pid_t parent) const
    {
        return {m_sluicerProgram, "--pipe", m_appFacts.at("pipe"), "--ranges", "27015-27030", "--status-file",
            m_appFacts.at("status"), "--stats-file", m_appFacts.at("stats"), "--parent-pid", std::to_string(parent)};
    }

    Spawned startSluicer(std::optional<uid_t> asUser = std::nullopt)
    {
        // Without a user, sluicer stays root and spawn() ignores the group.
        return spawn(sluicerArguments(m_app.pid), asUser, m_user.gid(), m_bin + "/sluicer-errors");
    }

    // The application up, and sluicer past its configuration: it has named its
    // capture engine and waits for the exit relay, which never answers.
    Spawned startConfigured()
    {
        startApp();
        // Given to the application before sluicer exists, so the configuration is ready when it
        // connects.
        tellApp("send " + config());
        const Spawned sluicer = startSluicer();
        waitForConnection();
        // The error file is polled because the engine line is the sign that the configuration was
        // taken; a stop sent earlier would test another stage. When the time runs out the function
        // returns all the same and the test's own checks decide.
        const auto deadline = std::chrono::steady_clock::now() + ProcessLimit;
        while (sluicerErrors().find("motor: windivert\n") == std::string::npos
            && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return sluicer;
    }

    int finish(const Spawned& sluicer)
    {
        // The pipes stay open until the process has ended, so a late write to its standard output
        // does not hit a closed pipe.
        const int code = waitForExit(sluicer.pid);
        ::close(sluicer.input);
        ::close(sluicer.output);
        return code;
    }

    std::string status() const { return TemporaryHome::readFile(m_appFacts.at("status")); }

    // The status file replaced by a link to a file of root's: refused, and the
    // file it points at keeps its content.
    void expectLinkedStatusFileRefused(void (*link)(const fs::path&, const fs::path&))
    {
        const std::string precious = m_bin + "/precious";
        TemporaryHome::writeFile(precious, "root's own");
        startApp();
        // The path has to be free, as creating a link fails where a file already exists.
        fs::remove(m_appFacts.at("status"));
        link(precious, m_appFacts.at("status"));
        tellApp("send " + config());
        EXPECT_EQ(finish(startSluicer()), 2);
        EXPECT_EQ(sluicerErrors(), "ERR_RUN_DIR status-file recusado\n");
        // The exit code alone would not show whether root wrote through the link before refusing
        // it.
        EXPECT_EQ(TemporaryHome::readFile(precious), "root's own");
    }
    std::string sluicerErrors() const { return TemporaryHome::readFile(m_bin + "/sluicer-errors"); }
    std::string runFolder() const { return m_user.home() + "/.local/share/Quorvel/run"; }

    // sluicer waits for an exit relay that never answers; a stop must come first.
    static std::string config()
    {
        return RelayFixtures::configLine({RelayFixtures::exitEntry()});
    }

    // Made anew for each test and destroyed after TearDown(), which has killed the application by
    // then; userdel refuses an account that still has running processes.
    TestUser m_user;
    std::string m_bin;
    std::string m_appProgram;
    std::string m_sluicerProgram;
    Spawned m_app;
    std::map<std::string, std::string> m_appFacts;
};

TEST_F(SluicerHarnessTest, TakesTheConfigurationAndWaitsForTheExitRelay)
{
    const Spawned sluicer = startConfigured();
    // Nothing stops this run, so the relay wait itself has to end within ProcessLimit; otherwise
    // finish() kills the process and returns 137.
    EXPECT_EQ(finish(sluicer), 3);
    EXPECT_EQ(status(), "ERR_RELAY_UNREACHABLE");
    const std::string errors = sluicerErrors();
    EXPECT_NE(errors.find("motor: windivert\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("ERR_RELAY_UNREACHABLE\n"), std::string::npos) << errors;
}

TEST_F(SluicerHarnessTest, StopInTheStatusFileEndsIt)
{
    const Spawned sluicer = startConfigured();
    tellApp("stop");
    EXPECT_EQ(finish(sluicer), 0) << "it stopped before the exit relay's wait ran out";
    EXPECT_EQ(status(), "STOPPED");
}

TEST_F(SluicerHarnessTest, TermSignalWritesStopped)
{
    // The signal goes straight to sluicer, without any command to the application, and has to
    // leave the same exit code and status as a stop.
    const Spawned sluicer = startConfigured();
    ::kill(sluicer.pid, SIGTERM);
    EXPECT_EQ(finish(sluicer), 0);
    EXPECT_EQ(status(), "STOPPED");
}

TEST_F(SluicerHarnessTest, TheParentsEndEndsIt)
{
    // The killed application is not reaped until TearDown(), so its process id still exists here
    // and cannot pass to another process meanwhile.
    const Spawned sluicer = startConfigured();
    ::kill(m_app.pid, SIGKILL);
    EXPECT_EQ(finish(sluicer), 0);
    EXPECT_EQ(status(), "STOPPED");
}

TEST_F(SluicerHarnessTest, RefusesAServerThatIsNotTheParent)
{
    startApp();
    // The bystander runs as the same user as the application, so only the process id tells the two
    // apart. Its 30 seconds outlast the 20 that finish() allows sluicer, so it is alive during the
    // whole check.
    const Spawned bystander = spawn({"/bin/sleep", "30"}, m_user.uid(), m_user.gid(), m_bin + "/bystander");
    const Spawned sluicer = spawn(sluicerArguments(bystander.pid), std::nullopt, 0, m_bin + "/sluicer-errors");
    EXPECT_EQ(finish(sluicer), 2);
    ::kill(bystander.pid, SIGKILL);
    finish(bystander);
    // Still the content from before the start: this refusal is reported on standard error only.
    EXPECT_EQ(status(), "STARTING");
    EXPECT_EQ(sluicerErrors(), "ERR_PIPE nao foi possivel abrir o pipe do app\n");
}

TEST_F(SluicerHarnessTest, RefusesARunFolderThatIsNotTheUsers)
{
    startApp();
    // The owner becomes an account other than the test user, while the folder keeps its place and
    // content.
    ASSERT_EQ(::chown(runFolder().c_str(), 65534, 65534), 0);
    EXPECT_EQ(finish(startSluicer()), 2);
    EXPECT_EQ(sluicerErrors(), "ERR_RUN_DIR\n");
    EXPECT_EQ(status(), "STARTING");
}

TEST_F(SluicerHarnessTest, RefusesARunFolderThatLinksElsewhere)
{
    startApp();
    // The link leads to the genuine folder, with its owner and mode unchanged, so the link itself
    // is the only thing left to refuse.
    const std::string moved = m_user.home() + "/moved-run";
    fs::rename(runFolder(), moved);
    fs::create_directory_symlink(moved, runFolder());
    EXPECT_EQ(finish(startSluicer()), 2);
    EXPECT_EQ(sluicerErrors(), "ERR_RUN_DIR\n");
}

TEST_F(SluicerHarnessTest, RefusesASymlinkedStatusFile)
{
    expectLinkedStatusFileRefused(&fs::create_symlink);
}

TEST_F(SluicerHarnessTest, RefusesAHardLinkedStatusFile)
{
    // A hard link is an ordinary file by type, so a check for symbolic links would not notice it;
    // what differs is its owner, root, and a link count of two.
    expectLinkedStatusFileRefused(&fs::create_hard_link);
}

TEST_F(SluicerHarnessTest, RefusesABadConfiguration)
{
    startApp();
    // Well-formed JSON with an empty relay list, so the refusal concerns the content and not the
    // parsing.
    tellApp("send {\"type\":\"config\",\"relays\":[]}");
    EXPECT_EQ(finish(startSluicer()), 2);
    EXPECT_EQ(status(), "ERR_CONFIG");
}

TEST_F(SluicerHarnessTest, AnOrdinaryUserIsNotElevated)
{
    startApp();
    tellApp("send " + config());
    // The same configuration and arguments as in the runs as root; only the user differs, so exit
    // code 4 comes from the missing rights.
    EXPECT_EQ(finish(startSluicer(m_user.uid())), 4);
    EXPECT_EQ(status(), "ERR_NOT_ELEVATED");
}

// A crash of the root program leaves one dump that the application's user
// cannot open.
TEST_F(SluicerHarnessTest, ACrashDumpIsForRootAlone)
{
    TemporaryHome home;
    const std::string status = home.makeRunFile("quorvel-helper-1.status", "READY");
    // Below the folder that SetUp() opened to other users, so m_bin itself does not keep the
    // reader out.
    const std::string crashFolder = m_bin + "/Quorvel/crash";
    const Spawned probe = spawn({CRASH_PROBE, home.home(), status, crashFolder, "thread"}, std::nullopt, 0,
        m_bin + "/probe-errors");
    EXPECT_EQ(finish(probe), 9);
    std::vector<fs::path> dumps;
    for (const auto& entry : fs::directory_iterator(crashFolder))
        dumps.push_back(entry.path());
    // Fatal, because the checks below use the first entry.
    ASSERT_EQ(dumps.size(), 1U);
    struct stat info {};
    ASSERT_EQ(::stat(dumps.front().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0U);
    // The mask drops the file type and keeps the permission and special bits: 0100600 becomes
    // 0600.
    EXPECT_EQ(info.st_mode & 07777, 0600U);

    // Giving up root cannot be undone, so a child does it. It exits with 0 only when the open
    // fails with EACCES; a successful open or another error, such as a missing file, gives 1, and
    // a failed change of user gives 2. _exit keeps the child from running the test program's own
    // clean-up.
    const pid_t reader = ::fork();
    if (reader == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(m_user.gid()) != 0 || ::setuid(m_user.uid()) != 0)
            ::_exit(2);
        ::_exit(::open(dumps.front().c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1);
    }
    EXPECT_EQ(waitForExit(reader), 0) << "the test user could open the dump";
}

} // namespace

// ---- the real tunnel against the relay stand-in ------------------------------
// UDP capture is not part of this build, so these runs name TCP ranges only:
// the start-up then reaches READY without opening a UDP capture.

class SluicerTunnelHarnessTest : public SluicerHarnessTest {
protected:
    // The relay has to exist first, as its port goes into the text. The ticket comes from the same
    // mint that the tests pass to the relay.
    std::string configFor(const RelayStandIn& relay)
    {
        const TicketMint::Issued issued = m_mint.issue(1, 8, 3600);
        return "{\"type\":\"config\",\"maxPaths\":0,\"relays\":[{\"serverId\":1,\"role\":\"exit\",\"host\":\"127.0.0.1\","
               "\"port\":"
            + std::to_string(relay.port()) + ",\"sessionId\":\"" + issued.sessionIdHex() + "\",\"ticket\":\""
            + issued.ticketBase64() + "\",\"sessionKey\":\"" + issued.keyHex() + "\",\"expiresInMs\":600000}]}";
    }

    // Unlike startConfigured(), this returns at once; the tests wait through sluicer's own output
    // or its exit.
    Spawned startTunnel(const RelayStandIn& relay)
    {
        startApp();
        tellApp("send " + configFor(relay));
        return spawn({m_sluicerProgram, "--pipe", m_appFacts.at("pipe"), "--tcp-ranges", "443", "--status-file",
                         m_appFacts.at("status"), "--stats-file", m_appFacts.at("stats"), "--parent-pid",
                         std::to_string(m_app.pid)},
            std::nullopt, m_user.gid(), m_bin + "/sluicer-errors");
    }

    TicketMint m_mint;
};

TEST_F(SluicerTunnelHarnessTest, ReachesReadyAndReportsEverySecond)
{
    RelayStandIn relay(m_mint, RelayStandIn::Role::Exit);
    const Spawned sluicer = startTunnel(relay);
    EXPECT_EQ(readLineFrom(sluicer.output), "READY") << sluicerErrors();
    const std::string stat = readLineFrom(sluicer.output);
    // rfind with start position 0 can match only at the beginning, so 0 means "starts with". The
    // counters are zero because the test sends no traffic.
    EXPECT_EQ(stat.rfind("STAT packets=0 bytes=0 flows=0 ", 0), 0U) << stat;
    EXPECT_NE(stat.find(" paths=- rejected=0 qos=on server=- server_tcp=0 engine=windivert "), std::string::npos)
        << stat;
    EXPECT_NE(stat.find(" tick=1"), std::string::npos) << stat;
    EXPECT_EQ(relay.seen().helloTos, 0xB8);
    tellApp("stop");
    EXPECT_EQ(finish(sluicer), 0);
    EXPECT_EQ(status(), "STOPPED");
    // Read after sluicer has ended, when its close has had to be sent; exactly one is expected.
    EXPECT_EQ(relay.seen().closes, 1);
}

TEST_F(SluicerTunnelHarnessTest, ARefusedExitEndsWithExitCodeThree)
{
    RelayStandIn relay(m_mint, RelayStandIn::Role::Exit);
    // Set before sluicer starts, so that its first attempt already meets a refusal.
    relay.setRefusing(true);
    const Spawned sluicer = startTunnel(relay);
    EXPECT_EQ(finish(sluicer), 3);
    // Exit code 3 also stands for an unreachable relay, so the status text is what tells a refusal
    // from silence.
    EXPECT_EQ(status(), "ERR_TICKET_EXPIRED");
    EXPECT_NE(sluicerErrors().find("ERR_TICKET_EXPIRED\n"), std::string::npos) << sluicerErrors();
}

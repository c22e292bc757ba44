/*
 * Starts a separate probe program that crashes on purpose, then inspects what the crash left: the
 * exit code, standard error, the status word and the dump file. A child process is needed because
 * the crash ends the process it happens in. CrashProbe owns the temporary home, so its paths stay
 * readable until the test is over, and crash waits for the child to end before it reads anything.
 */
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct ProbeRun {
    pid_t pid = 0;
    // Stays -1 when the probe could not be started.
    int exitCode = -1;
    std::string errors;
};

// Runs the crash probe with a status file in a temporary run folder.
class CrashProbe {
public:
    CrashProbe() { m_status = m_home.makeRunFile("quorvel-helper-9.status", "READY"); }

    ProbeRun crash(const std::string& crashFolder, const std::string& mode)
    {
        const std::string errors = m_home.home() + "/stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> arguments{CRASH_PROBE, m_home.home(), m_status, crashFolder, mode};
        std::vector<char*> argv;
        // argv points into the strings of arguments, so that vector must not change from here
        // until the spawn; data() is writable, which the char* of posix_spawn needs.
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ProbeRun run;
        if (posix_spawn(&run.pid, CRASH_PROBE, &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(run.pid, &status, 0);
            // Death by a signal becomes 128 plus its number, so an unhandled segmentation fault
            // would read 139 and not the 9 the tests expect from the crash handling.
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        run.errors = TemporaryHome::readFile(errors);
        return run;
    }

    std::string crashFolder() const { return m_home.home() + "/common/Quorvel/crash"; }
    std::string status() const { return TemporaryHome::readFile(m_status); }
    const TemporaryHome& home() const { return m_home; }

private:
    TemporaryHome m_home;
    std::string m_status;
};

std::vector<std::filesystem::path> filesIn(const std::string& folder)
{
    std::vector<std::filesystem::path> found;
    std::error_code ignored;
    // With an error code instead of an exception, a missing folder gives an empty list, and the
    // test then fails on the count.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        found.push_back(entry.path());
    return found;
}

class CrashDumpTest : public testing::TestWithParam<const char*> {};

TEST_P(CrashDumpTest, LeavesExactlyOnePrivateDumpTheLineAndTheWord)
{
    CrashProbe probe;
    const ProbeRun run = probe.crash(probe.crashFolder(), GetParam());
    EXPECT_EQ(run.exitCode, 9);
    const auto found = filesIn(probe.crashFolder());
    ASSERT_EQ(found.size(), 1U);
    const std::string name = found.front().filename().string();
    EXPECT_TRUE(name.starts_with("sluicer-") && name.ends_with("-" + std::to_string(run.pid) + ".dmp")) << name;

    struct stat file {};
    ASSERT_EQ(::stat(found.front().c_str(), &file), 0);
    // The mask keeps the set-id and sticky bits as well as the permissions, so none of them may be
    // set.
    EXPECT_EQ(file.st_mode & 07777, 0600U);
    EXPECT_EQ(file.st_uid, ::geteuid());
    struct stat folder {};
    ASSERT_EQ(::stat(probe.crashFolder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700U);

    const std::string dump = TemporaryHome::readFile(found.front());
    EXPECT_TRUE(dump.starts_with("quorvel-crash-dump 1\nversion 0.0.1\npid " + std::to_string(run.pid) + "\n"))
        << dump.substr(0, 80);
    EXPECT_NE(dump.find("\nregister "), std::string::npos);
    EXPECT_NE(dump.find("\nframe 0x"), std::string::npos);
    EXPECT_NE(dump.find("quorvel-crash-probe"), std::string::npos) << "the module map names the program";
    EXPECT_TRUE(dump.ends_with("end\n"));

    EXPECT_TRUE(run.errors.starts_with("ERR_CRASH code=")) << run.errors;
    EXPECT_NE(run.errors.find(" dump=" + found.front().string() + "\n"), std::string::npos) << run.errors;
    EXPECT_EQ(probe.status(), "ERR_CRASH");
}

INSTANTIATE_TEST_SUITE_P(Where, CrashDumpTest, testing::Values("main", "thread", "overflow", "abort"));

TEST(CrashDumpFolderTest, WithoutAFolderTheLineCarriesAnEmptyPath)
{
    CrashProbe probe;
    const std::string blocker = probe.home().home() + "/file";
    // A plain file stands where a parent folder would be, so creating the crash folder fails even
    // for root, whom permissions would not stop.
    TemporaryHome::writeFile(blocker, "not a folder");
    const ProbeRun run = probe.crash(blocker + "/crash", "main");
    EXPECT_EQ(run.exitCode, 9);
    // 11 is SIGSEGV on Linux, raised by the null load of mode main; the dump= field stays, with
    // nothing behind it.
    EXPECT_EQ(run.errors, "ERR_CRASH code=11 dump=\n");
    EXPECT_EQ(probe.status(), "ERR_CRASH");
}

} // namespace

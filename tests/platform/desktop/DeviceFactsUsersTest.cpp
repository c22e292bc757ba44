// The device facts, and so the device id, must not depend on who asks: root
// reads files an ordinary account cannot, and those must not count. Needs root
// to run the probe as the unprivileged account "nobody".
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run {
    int exitCode = -1;
    std::string output;
};

// The first argument is looked up on PATH unless it holds a slash, so "runuser" works by name and
// the probe by its full path. An empty result means the pipe or the fork failed; a program that
// could not be executed shows as exit code 127 instead.
std::optional<Run> runAndCapture(const std::vector<std::string>& arguments)
{
    int pipeFds[2];
    // The program keeps a writing end as its standard output, since dup2 does not carry O_CLOEXEC
    // over; the original ends close at exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    Run run;
    std::array<char, 4096> chunk{};
    ssize_t got = 0;
    // Reads to the end before waiting: a program that filled the pipe would block, and waitpid
    // would not return. The 0 comes once the writing ends are closed, the parent's own included.
    while ((got = ::read(pipeFds[0], chunk.data(), chunk.size())) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        run.output.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal has no exit code and gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class DeviceFactsAcrossUsers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::geteuid(), 0u) << "this test runs the probe as another account and must run as root";
        // The build tree may be closed to other accounts: the probe runs from
        // a folder that everyone may enter.
        char folder[] = "/tmp/quorvel-devicefacts-users-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_folder = folder;
        // mkdtemp makes the folder 0700, which "nobody" could not enter; this opens it to 0755.
        fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                            | fs::perms::others_read | fs::perms::others_exec);
        m_probe = m_folder + "/device_facts_probe";
        fs::copy_file(DEVICE_FACTS_PROBE, m_probe);
        fs::permissions(m_probe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                            | fs::perms::others_read | fs::perms::others_exec);
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    std::string m_folder;
    std::string m_probe;
};

TEST_F(DeviceFactsAcrossUsers, RootAndNobodySeeTheSameFacts)
{
    // Two runs as root show that the facts repeat, so a difference in the third run points to the
    // account.
    const auto asRoot = runAndCapture({m_probe});
    const auto asRootAgain = runAndCapture({m_probe});
    const auto asNobody = runAndCapture({"runuser", "-u", "nobody", "--", m_probe});
    ASSERT_TRUE(asRoot && asRootAgain && asNobody);
    ASSERT_EQ(asRoot->exitCode, 0);
    ASSERT_EQ(asNobody->exitCode, 0);
    EXPECT_EQ(asRoot->output, asRootAgain->output);
    EXPECT_EQ(asRoot->output, asNobody->output);
    // Equal outputs could both be empty: the last line the probe prints must be there, though its
    // value may be blank.
    EXPECT_NE(asRoot->output.find("\nmachine="), std::string::npos);
}

} // namespace

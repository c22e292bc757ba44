#include "SpawnedProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The launcher copied into a folder of the test's own, with or without the
// probe beside it as "sluicer".
class LaunchBench {
public:
    explicit LaunchBench(bool withProbe = true)
    {
        fs::copy_file(SLUICER_LAUNCH, launcher());
        if (withProbe)
            fs::copy_file(LAUNCH_PROBE, probe());
    }

    fs::path launcher() const { return m_folder.path() / "sluicer-launch"; }
    fs::path probe() const { return m_folder.path() / "sluicer"; }
    const fs::path& folder() const { return m_folder.path(); }

    // Runs program with arguments (argv[0] is the program) and waits for its
    // exit code; -1 when it did not end normally.
    static int run(const fs::path& program, const std::vector<std::string>& arguments,
        const posix_spawn_file_actions_t* actions = nullptr)
    {
        std::vector<std::string> all { program.string() };
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        if (::posix_spawn(&child, program.c_str(), actions, nullptr, argv.data(), environ) != 0)
            return -1;
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int launch(const std::vector<std::string>& arguments, const posix_spawn_file_actions_t* actions = nullptr) const
    {
        return run(launcher(), arguments, actions);
    }

    // What the probe wrote, once it has written it (at most 5 s).
    std::map<std::string, std::string> facts() const
    {
        const fs::path file = probe().string() + ".facts";
        for (int i = 0; i < 500 && !fs::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::map<std::string, std::string> facts;
        std::istringstream lines(readAll(file));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos)
                facts[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return facts;
    }

    std::vector<std::string> probeArguments() const
    {
        facts();
        const std::string bytes = readAll(probe().string() + ".args");
        std::vector<std::string> arguments;
        for (std::size_t start = 0; start < bytes.size();) {
            const std::size_t end = bytes.find('\0', start);
            arguments.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
        return arguments;
    }

private:
    TemporaryFolder m_folder;
};

TEST(SluicerLaunch, PassesEveryArgumentOnByteForByte)
{
    LaunchBench bench;
    const std::vector<std::string> arguments {
        "--process-dir",
        "/games/Baldur's Gate 3|/jogos/Assassin’s Creed",
        "two  blanks ",
        "$HOME; rm -rf / `id` $(id)",
        "Ação – 日本語 \xc3\xa9",
        "",
        "-c",
        "'\"\\",
        "line\nfeed",
    };
    ASSERT_EQ(bench.launch(arguments), 0);
    EXPECT_EQ(bench.probeArguments(), arguments);
}

TEST(SluicerLaunch, RunsTheProgramDetachedFromItsCaller)
{
    LaunchBench bench;
    // A descriptor the launcher inherits without close-on-exec must not reach
    // sluicer.
    const int stray = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(stray, 3);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, stray, 7);
    ASSERT_EQ(bench.launch({}, &actions), 0);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(stray);

    const std::map<std::string, std::string> facts = bench.facts();
    ASSERT_FALSE(facts.empty());
    EXPECT_EQ(facts.at("sid"), facts.at("pid")) << "a session of its own";
    EXPECT_NE(facts.at("sid"), std::to_string(::getsid(0)));
    EXPECT_EQ(facts.at("fd0"), "/dev/null");
    EXPECT_EQ(facts.at("fd1"), "/dev/null");
    EXPECT_EQ(facts.at("fd2"), "/dev/null");
    EXPECT_EQ(facts.at("fds"), "0,1,2");
    EXPECT_EQ(facts.at("cwd"), "/");
}

TEST(SluicerLaunch, FailsWithOneWhenTheExecFails)
{
    {
        LaunchBench missing(false);
        EXPECT_EQ(missing.launch({ "--pipe", "x" }), 1);
    }
    {
        LaunchBench notExecutable;
        fs::permissions(notExecutable.probe(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(notExecutable.launch({}), 1);
    }
}

// Whatever the arguments name, and wherever the launcher is reached from,
// only the sluicer in the launcher's own folder runs.
TEST(SluicerLaunch, RunsOnlyTheSluicerBesideItself)
{
    LaunchBench bench;
    TemporaryFolder elsewhere;
    const fs::path alias = elsewhere.path() / "sluicer-launch";
    fs::create_symlink(bench.launcher(), alias);
    fs::copy_file("/bin/true", elsewhere.path() / "sluicer");

    ASSERT_EQ(LaunchBench::run(alias, { "/bin/sh", "-c", "exit 5" }), 0);
    EXPECT_EQ(bench.probeArguments(), (std::vector<std::string> { "/bin/sh", "-c", "exit 5" }));
}

} // namespace

#include "SpawnedProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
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
        const posix_spawn_file_actions_t* actions = nullptr, char* const* environment = environ)
    {
        std::vector<std::string> all { program.string() };
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        if (::posix_spawn(&child, program.c_str(), actions, nullptr, argv.data(), environment) != 0)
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

// A program's run with its standard error kept, in an environment of its own.
struct Ended {
    int exitCode = -1;
    std::string errors;
};

Ended runWithEnvironment(const fs::path& program, const std::vector<std::string>& arguments,
    std::vector<std::string> environment, const fs::path& errorFile)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> envp;
    for (std::string& item : environment)
        envp.push_back(item.data());
    envp.push_back(nullptr);
    Ended ended;
    ended.exitCode = LaunchBench::run(program, arguments, &actions, envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ended.errors = readAll(errorFile);
    return ended;
}

TEST(SluicerLaunch, PassesEveryRouteOptionAndValueOnByteForByte)
{
    LaunchBench bench;
    const std::vector<std::string> arguments {
        "--process-dir",
        "/games/Baldur's Gate 3|/jogos/Assassin’s Creed",
        "--pipe",
        "two  blanks ",
        "--process",
        "$HOME; rm -rf / `id` $(id)",
        "--ranges",
        "Ação – 日本語 \xc3\xa9",
        "--status-file",
        "",
        "--process-strict",
        "--stats-file",
        "--selftest-watchdog",
        "--tcp-reset-existing",
        "--parent-pid",
        "'\"\\",
        "--engine",
        "line\nfeed",
        "--tcp-ranges",
        "-c",
        "--tcp-proxy-port",
        "1",
        "--tcp-query-port",
        "2",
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

    ASSERT_EQ(LaunchBench::run(alias, { "--pipe", "/bin/sh", "--process", "-c" }), 0);
    EXPECT_EQ(bench.probeArguments(), (std::vector<std::string> { "--pipe", "/bin/sh", "--process", "-c" }));
}

// The elevation tool runs the launcher with whatever its caller wrote, and
// one authorisation lasts a while: anything but a route's own options (each
// with its value) ends the launcher with 2 and a line, and nothing runs.
TEST(SluicerLaunch, RefusesAnythingButARoutesOptions)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* line;
    };
    const Case cases[] = {
        {"a self-test mode", {"--selftest-watchdog", "/root/file", "1"}, "argument 1 refused (not a route option)"},
        {"a self-test after a route option", {"--pipe", "x", "--selftest-checksum"},
            "argument 3 refused (not a route option)"},
        {"an unknown option", {"--pipe", "x", "--verbose"}, "argument 3 refused (not a route option)"},
        {"an option of another case", {"--PIPE", "x"}, "argument 1 refused (not a route option)"},
        {"a bare word", {"sluicer"}, "argument 1 refused (not a route option)"},
        {"an option standing last without its value", {"--process-strict", "--parent-pid"},
            "argument 2 refused (value missing)"},
    };
    for (const Case& c : cases) {
        LaunchBench bench;
        const Ended run = runWithEnvironment(bench.launcher(), c.arguments, {}, bench.folder() / "errors");
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_EQ(run.errors,
            std::string("sluicer-launch: ") + c.line + "; only a route's options are passed on\n")
            << c.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(fs::exists(bench.probe().string() + ".facts")) << c.name << ": the probe ran";
    }
}

// The reproduction: the watchdog self-test through the launcher, and sluicer
// itself started for another user, on a file of root's that no self-test may
// touch. Both refuse, and the file keeps its bytes.
TEST(SluicerLaunch, NoSelfTestRunsForTheElevationToolsUser)
{
    TemporaryFolder folder;
    fs::copy_file(SLUICER_LAUNCH, folder.path() / "sluicer-launch");
    fs::copy_file(SLUICER, folder.path() / "sluicer");
    const fs::path file = folder.path() / "root-only";
    {
        std::ofstream(file) << "precious";
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    const pid_t sleeper = ::fork();
    if (sleeper == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::vector<std::string> watchdog {"--selftest-watchdog", file.string(), std::to_string(sleeper)};
    const Ended launched = runWithEnvironment(folder.path() / "sluicer-launch", watchdog, {"PKEXEC_UID=1000"},
        folder.path() / "launch-errors");
    const Ended direct = runWithEnvironment(folder.path() / "sluicer", watchdog, {"PKEXEC_UID=1000"},
        folder.path() / "sluicer-errors");
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);
    EXPECT_EQ(launched.exitCode, 2);
    EXPECT_EQ(direct.exitCode, 2);
    EXPECT_EQ(direct.errors, "selftest recusado: so com os direitos de quem o executa\n");
    EXPECT_EQ(readAll(file), "precious");
}

} // namespace

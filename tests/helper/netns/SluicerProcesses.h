#pragma once

// The real sluicer and the programs around it, each a process of its own:
// started by the test (as root or as a user made for the test, in a network
// namespace of the test's or in the test's own), read line by line with a
// deadline, and killed and reaped whatever the test's outcome.
#include "base/UniqueFd.h"
#include "elevated/CommandRunner.h"
#include "processes/ProcessWatch.h"
#include "AccountTool.h"
#include "SpawnedProgram.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sluicerprocesses {

using namespace std::chrono_literals;

// Long enough for a loaded CI machine; a test waits this long only when
// something it waits for never happens.
constexpr std::chrono::milliseconds ProcessLimit = 20s;

// Tries `condition` every few milliseconds until it holds or `limit` passes.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = ProcessLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

inline std::string readWholeFile(const std::string& path)
{
    std::string content;
    const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char buffer[4096];
    for (ssize_t got; fd.isValid() && (got = ::read(fd.get(), buffer, sizeof buffer)) > 0;)
        content.append(buffer, static_cast<std::size_t>(got));
    return content;
}

// An account that exists only for the test, with a home of its own, named
// after the test process and its role in the test, if it has one
// ("qvt<pid><role>", the role in lower-case letters). The accounts of test
// processes that have gone (a crashed run's) are deleted first, with their
// homes.
class TestUser {
public:
    static constexpr std::string_view Prefix = "qvt";

    explicit TestUser(std::string_view role = {})
        : m_name(std::string(Prefix) + std::to_string(::getpid()) + std::string(role))
    {
        sweepLeftovers();
        std::string pattern = "/tmp/quorvel-user-XXXXXX";
        m_home = ::mkdtemp(pattern.data());
        runAccountTool("userdel", {m_name});
        const int added = runAccountTool(
            "useradd", {"--no-create-home", "--home-dir", m_home, "--shell", "/usr/sbin/nologin", m_name});
        const passwd* entry = ::getpwnam(m_name.c_str());
        if (added == 0 && entry) {
            m_uid = entry->pw_uid;
            m_gid = entry->pw_gid;
            [[maybe_unused]] const int owned = ::chown(m_home.c_str(), m_uid, m_gid);
            ::chmod(m_home.c_str(), 0700);
        }
    }
    ~TestUser()
    {
        runAccountTool("userdel", {m_name});
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }
    TestUser(const TestUser&) = delete;
    TestUser& operator=(const TestUser&) = delete;

    bool exists() const { return m_uid != 0; }
    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }
    const std::string& home() const { return m_home; }
    std::string runFolder() const { return m_home + "/.local/share/Quorvel/run"; }

private:
    static void sweepLeftovers()
    {
        std::vector<std::pair<std::string, std::string>> gone; // name, home
        ::setpwent();
        while (const passwd* entry = ::getpwent()) {
            const std::string_view name = entry->pw_name;
            pid_t owner = 0;
            const auto [end, failure] = std::from_chars(name.data() + std::min(name.size(), Prefix.size()),
                name.data() + name.size(), owner);
            const bool roleOnly = std::all_of(end, name.data() + name.size(), [](char c) { return c >= 'a' && c <= 'z'; });
            if (name.starts_with(Prefix) && failure == std::errc() && roleOnly && owner > 0 && ::kill(owner, 0) != 0
                && errno == ESRCH)
                gone.emplace_back(entry->pw_name, entry->pw_dir);
        }
        ::endpwent();
        for (const auto& [name, home] : gone) {
            runAccountTool("userdel", {name});
            std::error_code ignored;
            if (home.starts_with("/tmp/quorvel-user-"))
                std::filesystem::remove_all(home, ignored);
        }
    }

    std::string m_name;
    std::string m_home;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// Copies of the programs under test in a folder every user may enter, so the
// test user can run them wherever the build tree lies, and under the names a
// test chooses (a copy, not a link: a process's executable is the file that
// links resolve to).
class ProgramFolder {
public:
    ProgramFolder() { ::chmod(m_folder.path().c_str(), 0755); }

    bool isValid() const { return m_folder.isValid(); }
    std::string path() const { return m_folder.path().string(); }

    // The copy's path; empty when it could not be made.
    std::string copy(const std::string& original, const std::string& name) const
    {
        const std::filesystem::path target = m_folder.path() / name;
        std::error_code error;
        std::filesystem::copy_file(original, target, std::filesystem::copy_options::overwrite_existing, error);
        return error ? std::string() : target.string();
    }

private:
    TemporaryFolder m_folder;
};

// Who runs a program and where.
struct Placement {
    std::string networkNamespace;        // its file (/run/netns/...); empty: the test's own namespace
    std::optional<std::pair<uid_t, gid_t>> user; // none: root, as the test runs
    std::string errorFile;               // its standard error; empty: /dev/null
};

// A started program with its standard input and output on pipes. It dies
// with the test's main thread (which starts every program) and is killed and
// reaped when the object goes.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const Placement& placement)
    {
        // Everything the child needs is made before the fork: the test has
        // threads, so the child may only make system calls until it runs exec.
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const std::string errors = placement.errorFile.empty() ? "/dev/null" : placement.errorFile;
        const platform::UniqueFd ns(placement.networkNamespace.empty()
                ? -1
                : ::open(placement.networkNamespace.c_str(), O_RDONLY | O_CLOEXEC));
        if (!placement.networkNamespace.empty() && !ns.isValid())
            return;
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0)
            runChild(argv.data(), errors.c_str(), ns.get(), placement.user, parent, in[0], out[1]);
        ::close(in[0]);
        ::close(out[1]);
        m_input.reset(in[1]);
        m_output.reset(out[0]);
        m_pid = pid > 0 ? pid : -1;
    }
    ~ChildProcess() { kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool isStarted() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    int output() const { return m_output.get(); }

    bool writeLine(const std::string& line) const
    {
        const std::string bytes = line + "\n";
        return ::write(m_input.get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    void signal(int number) const
    {
        if (m_pid > 0)
            ::kill(m_pid, number);
    }

    // Its exit code (128 + the signal when a signal ended it) once it has
    // ended; it is killed when it outlives the limit.
    int waitForExit(std::chrono::milliseconds limit = ProcessLimit)
    {
        if (m_pid <= 0)
            return -1;
        const auto watch = platform::ProcessWatch::open(m_pid);
        if (watch && !watch->waitForEnd(limit))
            ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void kill()
    {
        signal(SIGKILL);
        waitForExit();
    }

private:
    [[noreturn]] static void runChild(char** argv, const char* errors, int ns,
        const std::optional<std::pair<uid_t, gid_t>>& user, pid_t parent, int input, int output)
    {
        const int error = ::open(errors, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(error, 2) < 0)
            ::_exit(125);
        if (ns >= 0 && ::setns(ns, CLONE_NEWNET) != 0)
            ::_exit(124);
        if (user && (::setgroups(0, nullptr) != 0 || ::setgid(user->second) != 0 || ::setuid(user->first) != 0))
            ::_exit(126);
        // After the change of user, which clears it.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(123);
        ::execv(argv[0], argv);
        ::_exit(127);
    }

    pid_t m_pid = -1;
    platform::UniqueFd m_input;
    platform::UniqueFd m_output;
};

// Lines from a program's output, each waited for at most a given time.
class LineReader {
public:
    explicit LineReader(int fd)
        : m_fd(fd)
    {
    }

    // The next line; nullopt when none came within `limit` or the output ended.
    std::optional<std::string> next(std::chrono::milliseconds limit = ProcessLimit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{m_fd, POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0)
                return std::nullopt;
            char bytes[4096];
            const ssize_t got = ::read(m_fd, bytes, sizeof bytes);
            if (got <= 0)
                return std::nullopt;
            m_buffer.append(bytes, static_cast<std::size_t>(got));
        }
    }

    // The first of the next lines that `wanted` accepts; the others are passed
    // over. nullopt when none came within `limit`.
    std::optional<std::string> nextWhere(const std::function<bool(const std::string&)>& wanted,
        std::chrono::milliseconds limit = ProcessLimit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            std::optional<std::string> line = next(std::max(left, std::chrono::milliseconds(0)));
            if (!line || wanted(*line))
                return line;
        }
    }

    std::optional<std::string> nextStartingWith(const std::string& prefix,
        std::chrono::milliseconds limit = ProcessLimit)
    {
        return nextWhere([&prefix](const std::string& line) { return line.starts_with(prefix); }, limit);
    }

private:
    int m_fd;
    std::string m_buffer;
};

// A started program and its output, line by line.
class Program {
public:
    Program(const std::vector<std::string>& arguments, const Placement& placement)
        : m_process(arguments, placement)
        , m_lines(m_process.output())
    {
    }

    ChildProcess& process() { return m_process; }
    LineReader& lines() { return m_lines; }
    bool tell(const std::string& command) const { return m_process.writeLine(command); }

private:
    ChildProcess m_process;
    LineReader m_lines;
};

// The stand-in application (StandInApp.cpp) as sluicer's parent: its run
// files and pipe, the lines it is told to send, and what it prints.
class StandInApp {
public:
    StandInApp(const std::string& program, const Placement& placement)
        : m_program({program}, placement)
    {
        for (std::optional<std::string> line; m_program.process().isStarted() && (line = lines().next())
             && *line != "listening";) {
            const std::size_t blank = line->find(' ');
            m_facts[line->substr(0, blank)] = blank == std::string::npos ? std::string() : line->substr(blank + 1);
        }
    }

    // Up and listening on its pipe.
    bool isListening() const { return m_facts.count("stats") == 1; }
    pid_t pid() { return m_program.process().pid(); }
    const std::string& pipe() const { return m_facts.at("pipe"); }
    const std::string& statusFile() const { return m_facts.at("status"); }
    const std::string& statsFile() const { return m_facts.at("stats"); }
    std::string status() const { return readWholeFile(statusFile()); }

    bool tell(const std::string& command) const { return m_program.tell(command); }
    LineReader& lines() { return m_program.lines(); }
    void kill() { m_program.process().kill(); }

    // The arguments the application gives sluicer in every run, after the
    // program's path: pipe, run files and itself as the parent.
    std::vector<std::string> sluicerArguments(const std::string& sluicer, pid_t parent = 0)
    {
        return {sluicer, "--pipe", pipe(), "--status-file", statusFile(), "--stats-file", statsFile(),
            "--parent-pid", std::to_string(parent != 0 ? parent : pid())};
    }

private:
    Program m_program;
    std::map<std::string, std::string> m_facts;
};

} // namespace sluicerprocesses

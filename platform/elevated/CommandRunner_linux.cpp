/*
 * Runs a tool through posix_spawn and reduces the way it ended to one number. runHidden gives the
 * child /dev/null on 0, 1 and 2 and waits on a ProcessWatch. runPiped connects two pipes instead
 * and lets exchange feed and drain them in one poll loop before the child is reaped. Both turn
 * down a relative path before they create anything. On a timeout runPiped kills and reaps its
 * child, while runHidden returns without reaping.
 */
#include "elevated/CommandRunner.h"

#include "base/UniqueFd.h"
#include "processes/ProcessWatch.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// The descriptor set-up of runHidden's child. The child carries out the actions in the order they
// were added, so 0, 1 and 2 are replaced before everything from 3 up is closed. Copying is barred
// because the destructor frees the action list.
class SpawnActions {
public:
    SpawnActions()
    {
        m_ready = ::posix_spawn_file_actions_init(&m_actions) == 0;
        // The first failure ends the loop and leaves isReady() false; runHidden then starts
        // nothing rather than a tool with inherited descriptors.
        for (int fd = 0; fd <= 2 && m_ready; ++fd)
            m_ready = ::posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0) == 0;
        m_ready = m_ready && ::posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0;
    }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    bool isReady() const { return m_ready; }
    const posix_spawn_file_actions_t* get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
    bool m_ready = false;
};

// A tool that returns 3 gives 3; one ended by SIGKILL (9) gives 128 + 9 = 137.
int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return CommandRunner::NotRun;
}

// Blocks until the child has ended and collects its status, so no zombie stays. An interrupted
// wait is repeated; another failure gives NotRun.
int reap(pid_t child)
{
    int status = 0;
    for (;;) {
        if (::waitpid(child, &status, 0) == child)
            return exitCodeOf(status);
        if (errno != EINTR)
            return CommandRunner::NotRun;
    }
}

// The array only borrows the strings' characters, so program and arguments must stay unchanged
// until the spawn has returned. Two arguments make four entries: the program, both arguments and
// the closing null that posix_spawn needs.
std::vector<char*> argumentVector(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;

    bool open()
    {
        std::array<int, 2> ends{-1, -1};
        // Close-on-exec keeps a tool started meanwhile by another thread from holding these ends
        // open, which would delay the end-of-file.
        if (::pipe2(ends.data(), O_CLOEXEC) != 0)
            return false;
        read.reset(ends[0]);
        write.reset(ends[1]);
        return true;
    }
};

// Writing to a tool that already ended raises SIGPIPE; the write's EPIPE says
// enough, so the signal is held back on this thread and swallowed afterwards.
class BrokenPipeGuard {
public:
    BrokenPipeGuard()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        // Noted before blocking: a SIGPIPE already pending here was not caused by our writes, and
        // the destructor must leave it pending.
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        m_blocked = ::pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous) == 0;
    }
    ~BrokenPipeGuard()
    {
        if (!m_blocked)
            return;
        // A zero timeout takes what is pending without waiting. This has to come before the old
        // mask is restored, or the held-back SIGPIPE would be delivered at that moment.
        const timespec now{0, 0};
        if (!m_wasPending)
            while (::sigtimedwait(&m_pipe, nullptr, &now) == SIGPIPE) { }
        ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_previous{};
    bool m_wasPending = false;
    bool m_blocked = false;
};

// Feeds `input` and collects the output until the tool closes its end or the
// deadline passes; false on the deadline.
bool exchange(UniqueFd& toTool, UniqueFd& fromTool, std::string_view input, std::string& output,
    std::chrono::steady_clock::time_point deadline)
{
    const BrokenPipeGuard guard;
    std::size_t written = 0;
    // With nothing to send, the tool gets its end-of-file at once.
    if (input.empty())
        toTool.reset();
    std::array<char, 4096> chunk{};
    while (fromTool.isValid()) {
        // Worked out anew each round, so interruptions and small reads cannot stretch the
        // deadline. Fractions are cut off: 0.6 ms left counts as 0 and ends the exchange.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // The output comes first so that the input's entry can be dropped by count alone once
        // toTool is closed.
        std::array<pollfd, 2> waits{pollfd{fromTool.get(), POLLIN, 0}, pollfd{toTool.get(), POLLOUT, 0}};
        const nfds_t count = toTool.isValid() ? 2 : 1;
        if (::poll(waits.data(), count, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
        if (count == 2 && (waits[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t sent = ::write(toTool.get(), input.data() + written, input.size() - written);
            if (sent > 0)
                written += static_cast<std::size_t>(sent);
            // A tool that stopped reading (EPIPE) counts as fully fed: its input is closed, but
            // its output is still collected.
            if (sent < 0 && errno != EAGAIN && errno != EINTR)
                written = input.size();
            if (written == input.size())
                toTool.reset();
        }
        if ((waits[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            // Read on a hang-up too, since output may still be buffered; only a read of 0 or a
            // real error ends the loop. Once the limit is reached, further output is read and
            // dropped, so the tool never blocks on a full pipe.
            const ssize_t got = ::read(fromTool.get(), chunk.data(), chunk.size());
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                fromTool.reset();
            else if (got > 0 && output.size() < CommandRunner::OutputLimit)
                output.append(chunk.data(), static_cast<std::size_t>(got));
        }
    }
    return true;
}

} // namespace

std::string CommandRunner::systemTool(const char* name)
{
    // Tried in this order, and the first executable match wins: "tc" gives "/usr/sbin/tc" before
    // "/sbin/tc".
    constexpr std::array<const char*, 2> folders = {"/usr/sbin/", "/sbin/"};
    for (const char* folder : folders) {
        const std::string path = std::string(folder) + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

CommandRunner::Piped CommandRunner::runPiped(const std::string& program, const std::vector<std::string>& arguments,
    std::string_view input, std::chrono::milliseconds timeout)
{
    Piped result;
    if (program.empty() || program.front() != '/')
        return result;
    Pipe in;
    Pipe out;
    // Only our writing end is non-blocking. A blocking write of a long input could wait on a tool
    // that is itself waiting for us to read its output.
    if (!in.open() || !out.open() || ::fcntl(in.write.get(), F_SETFL, O_NONBLOCK) != 0)
        return result;
    posix_spawn_file_actions_t actions{};
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return result;
    // The copies on 0, 1 and 2 do not inherit close-on-exec and survive the exec. The originals
    // may be closed only after the copying, hence closefrom last.
    const bool ready = ::posix_spawn_file_actions_adddup2(&actions, in.read.get(), 0) == 0
        && ::posix_spawn_file_actions_adddup2(&actions, out.write.get(), 1) == 0
        && ::posix_spawn_file_actions_adddup2(&actions, out.write.get(), 2) == 0
        && ::posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    std::vector<char*> argv = argumentVector(program, arguments);
    pid_t child = 0;
    const bool started = ready && ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return result;
    // The child's ends must be closed here: while we held out.write, reading would never reach
    // end-of-file, and while we held in.read, writing to a dead tool would not fail.
    in.read.reset();
    out.write.reset();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A tool that hangs while it holds our instructions is ended, not left behind.
    const bool finished = exchange(in.write, out.read, input, result.output, deadline);
    if (!finished)
        ::kill(child, SIGKILL);
    // Reaped after a kill as well; the 137 that would give is replaced by NotRun below.
    const int code = reap(child);
    result.exitCode = finished ? code : NotRun;
    return result;
}

int CommandRunner::runHidden(const std::string& program, const std::vector<std::string>& arguments,
    std::chrono::milliseconds timeout)
{
    if (program.empty() || program.front() != '/')
        return NotRun;
    SpawnActions actions;
    if (!actions.isReady())
        return NotRun;
    std::vector<char*> argv = argumentVector(program, arguments);

    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0)
        return NotRun;
    const std::optional<ProcessWatch> watch = ProcessWatch::open(child);
    if (!watch)
        return reap(child);
    if (!watch->waitForEnd(timeout))
        return NotRun;
    return reap(child);
}

} // namespace platform

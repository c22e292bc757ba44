/*
 * Runs a program without a shell or visible output and turns its end into one integer. The child
 * is spawned with prepared file actions, watched until it ends or the timeout passes, then reaped
 * for its status. NotRun stands for every case in which no exit status was obtained.
 */
#include "CommandRunner.h"

#include "ProcessWatch.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

namespace {

// The first action that fails leaves m_ready false and skips the rest, so isReady() must be asked
// before get() is used.
class SpawnActions {
public:
    SpawnActions()
    {
        m_ready = ::posix_spawn_file_actions_init(&m_actions) == 0;
        for (int fd = 0; fd <= 2 && m_ready; ++fd)
            m_ready = ::posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0) == 0;
        // Descriptors 0 to 2 now point at /dev/null; closing from 3 up keeps the parent's sockets
        // and files out of the child.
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

int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Follows the shell's convention: a child ended by signal 9 gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return CommandRunner::NotRun;
}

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

} // namespace

int CommandRunner::runHidden(const std::string& program, const std::vector<std::string>& arguments,
    std::chrono::milliseconds timeout)
{
    // A relative path would depend on the current directory.
    if (program.empty() || program.front() != '/')
        return NotRun;
    SpawnActions actions;
    if (!actions.isReady())
        return NotRun;
    std::vector<char*> argv;
    // Two extra places: the program itself and the closing null pointer.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0)
        return NotRun;
    const std::optional<ProcessWatch> watch = ProcessWatch::open(child);
    // Without a watch the timeout cannot be applied, so this blocks until the child ends.
    if (!watch)
        return reap(child);
    if (!watch->waitForEnd(timeout))
        return NotRun;
    return reap(child);
}

} // namespace platform

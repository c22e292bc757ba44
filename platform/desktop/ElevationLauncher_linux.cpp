#include "desktop/ElevationLauncher.h"

#include "base/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

ElevationLauncher::Run finished(int status, bool throughLauncher)
{
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (throughLauncher && WIFEXITED(status)
        && (code == ElevationLauncher::DismissedCode || code == ElevationLauncher::NotAuthorisedCode))
        return {ElevationLauncher::Outcome::Refused, code};
    return {ElevationLauncher::Outcome::Finished, code};
}

// The child's status when it has ended; nullopt while it runs.
std::optional<int> reap(pid_t pid, bool& gone)
{
    int status = 0;
    pid_t got = 0;
    while ((got = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    gone = got < 0;
    if (got == pid)
        return status;
    return std::nullopt;
}

} // namespace

ElevationLauncher::ElevationLauncher(ElevationSettings settings)
    : m_settings(std::move(settings))
{
}

std::optional<ElevationLauncher::Process> ElevationLauncher::start(const std::string& program,
    const std::vector<std::string>& arguments) const
{
    if (program.empty() || program.front() != '/')
        return std::nullopt;
    const bool direct = m_settings.directWhenRoot && ::geteuid() == 0;
    std::vector<std::string> argv;
    if (!direct)
        argv.push_back(m_settings.launcher);
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& item : argv)
        pointers.push_back(item.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int failed = ::posix_spawn(&child, pointers.front(), &actions, nullptr, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return std::nullopt;
    return Process{child, !direct};
}

ElevationLauncher::Run ElevationLauncher::wait(const Process& process, std::chrono::milliseconds timeout)
{
    if (process.pid <= 0)
        return {};
    bool gone = false;
    if (const auto status = reap(process.pid, gone))
        return finished(*status, process.throughLauncher);
    if (gone)
        return {};
    // A pidfd becomes readable when the child ends, so the wait needs no polling loop.
    UniqueFd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0)));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pidFd.isValid()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd item{pidFd.get(), POLLIN, 0};
        const int ready = ::poll(&item, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        break;
    }
    if (const auto status = reap(process.pid, gone))
        return finished(*status, process.throughLauncher);
    return {gone ? Outcome::NotStarted : Outcome::Running, -1};
}

ElevationLauncher::Run ElevationLauncher::run(const std::string& program, const std::vector<std::string>& arguments,
    std::chrono::milliseconds timeout) const
{
    const auto process = start(program, arguments);
    if (!process)
        return {};
    const Run outcome = wait(*process, timeout);
    if (outcome.outcome == Outcome::Running)
        reapWhenDone(*process);
    return outcome;
}

void ElevationLauncher::reapWhenDone(const Process& process)
{
    if (process.pid > 0)
        std::thread([pid = process.pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

} // namespace platform

/*
 * Spawns a program with posix_spawn, directly or behind the launcher, and turns the way the child
 * ended into an outcome. A launcher start gets a pipe as its standard error, and the read end sits
 * in an ErrorStream shared by the copies of its Process. wait drains that pipe, asks waitpid about
 * the child and sleeps in poll, round after round; the collected text then helps to sort a
 * refusal. The Process from start has to go to wait or reapWhenDone, or the ended child stays a
 * zombie.
 */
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

// Nothing here locks, so one process must not be waited for on two threads at once, even through
// separate copies.
struct ElevationLauncher::ErrorStream {
    UniqueFd readEnd;
    ElevationErrorOutput output;

    // Everything there now; at the end of the stream the read end closes.
    void take()
    {
        char buffer[4096];
        while (readEnd.isValid()) {
            const ssize_t got = ::read(readEnd.get(), buffer, sizeof buffer);
            if (got > 0) {
                output.append(std::string_view(buffer, static_cast<std::size_t>(got)));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            // The read end is non-blocking: EAGAIN means empty for now and keeps it open, while
            // the end of the stream or a real error closes it.
            if (got == 0 || errno != EAGAIN)
                readEnd.reset();
            return;
        }
    }
};

namespace {

ElevationLauncher::Run finished(int status, const ElevationLauncher::Process& process)
{
    // Death by a signal becomes 128 plus its number, so SIGKILL (9) gives 137.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // After a direct start, 126 or 127 is the program's own code and stays Finished.
    if (process.throughLauncher && WIFEXITED(status)) {
        const std::string_view said = process.errors ? std::string_view(process.errors->output.text()) : std::string_view();
        if (const auto refusal = ElevationRefusal::of(code, said))
            return {ElevationLauncher::Outcome::Refused, code, *refusal};
    }
    return {ElevationLauncher::Outcome::Finished, code, {}};
}

// The child's status when it has ended; nullopt while it runs.
std::optional<int> reap(pid_t pid, bool& gone)
{
    int status = 0;
    pid_t got = 0;
    while ((got = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    // waitpid gives 0 while the child runs but -1 when there is no such child to collect, for
    // instance once it was reaped; gone tells the two apart.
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
    // These point into the strings of argv, which must not change until the spawn is done.
    std::vector<char*> pointers;
    for (std::string& item : argv)
        pointers.push_back(item.data());
    pointers.push_back(nullptr);

    std::shared_ptr<ErrorStream> errors;
    UniqueFd writeEnd;
    if (!direct) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return std::nullopt;
        errors = std::make_shared<ErrorStream>();
        errors->readEnd.reset(ends[0]);
        writeEnd.reset(ends[1]);
        ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Both pipe ends are close-on-exec; the copy made by dup2 is not, so the child keeps just its
    // standard error.
    if (writeEnd.isValid())
        ::posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDERR_FILENO);
    pid_t child = 0;
    // The error comes back as the return value, not in errno.
    const int failed = ::posix_spawn(&child, pointers.front(), &actions, nullptr, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return std::nullopt;
    return Process{child, !direct, std::move(errors)};
}

ElevationLauncher::Run ElevationLauncher::wait(const Process& process, std::chrono::milliseconds timeout)
{
    if (process.pid <= 0)
        return {};
    ErrorStream* errors = process.errors.get();
    // A pidfd becomes readable when the child ends, so the wait needs no polling loop.
    UniqueFd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0)));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Draining comes before the sleep, so a child blocked on a full pipe can go on. A zero
        // timeout still gets this one look.
        if (errors)
            errors->take();
        bool gone = false;
        if (const auto status = reap(process.pid, gone)) {
            // What the launcher wrote last is in the pipe already.
            if (errors)
                errors->take();
            return finished(*status, process);
        }
        if (gone)
            return {};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd items[2];
        nfds_t count = 0;
        if (pidFd.isValid())
            items[count++] = {pidFd.get(), POLLIN, 0};
        // A closed read end is left out: at its end a pipe is always ready, and poll would return
        // at once each round.
        if (errors && errors->readEnd.isValid())
            items[count++] = {errors->readEnd.get(), POLLIN, 0};
        if (count == 0)
            break;
        if (::poll(items, count, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
    }
    return {Outcome::Running, -1, {}};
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
    if (process.pid <= 0)
        return;
    // The captured copy keeps the ErrorStream alive after the caller's is gone. The loop ends on
    // any outcome but Running, also when the child was already reaped.
    std::thread([process] {
        while (wait(process, std::chrono::hours(1)).outcome == Outcome::Running) {
        }
    }).detach();
}

} // namespace platform

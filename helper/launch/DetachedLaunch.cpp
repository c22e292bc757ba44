/*
 * Starts a program that lives on apart from its caller, and still tells the caller whether the
 * start worked. launchDetached forks; the child takes a new session, null streams, default signals
 * and the root directory, then executes the program. A pipe carries back one errno if a step
 * fails, and closes silently when exec succeeds. The caller blocks until one or the other happens.
 */
#include "launch/DetachedLaunch.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sluicer {

namespace {

constexpr int StdioCount = 3;

// close_range needs Linux 5.11 for its CLOEXEC form; older kernels walk the
// descriptor list instead (the child is single-threaded, so opendir is fine).
void closeOnExecAbove(int keepBelow)
{
    // Descriptors are marked rather than closed, since the report pipe must stay usable until exec
    // has succeeded.
    if (::close_range(static_cast<unsigned>(keepBelow), ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // "." and ".." yield no digits and are skipped, as is the descriptor of the listing
        // itself, which closedir closes.
        if (end != entry->d_name && *end == '\0' && fd >= keepBelow && fd != own)
            ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    }
    ::closedir(folder);
}

bool streamsToNull()
{
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0)
        return false;
    for (int fd = 0; fd < StdioCount; ++fd) {
        if (::dup2(null, fd) < 0)
            return false;
    }
    // If the caller had stream 0 closed, open may return 0 itself; it is then one of the three
    // streams and must stay open.
    if (null >= StdioCount)
        ::close(null);
    return true;
}

// Ignored signals and the blocked mask survive exec, so without this the program would inherit the
// caller's. Signals that cannot be changed just fail here, and the result is not needed.
void defaultSignals()
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void reportAndExit(int report, int error)
{
    // _exit skips the exit handlers and buffered output that the child copied from its parent.
    while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// In the child: the report descriptor is close-on-exec, so a successful exec
// closes it without a word and the parent reads end-of-file.
[[noreturn]] void becomeProgram(const std::string& program, char* const argv[], int report)
{
    if (::setsid() < 0)
        reportAndExit(report, errno);
    // After chdir a relative program path would be looked up from the root directory, so callers
    // should pass an absolute one.
    if (!streamsToNull() || ::chdir("/") != 0)
        reportAndExit(report, errno);
    closeOnExecAbove(StdioCount);
    defaultSignals();
    ::execv(program.c_str(), argv);
    reportAndExit(report, errno);
}

int readReport(int fd)
{
    int error = 0;
    ssize_t got;
    do {
        got = ::read(fd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    // End-of-file with no bytes is taken as a successful exec. A whole, non-zero int is the
    // child's errno; anything else becomes EIO, so a broken report does not pass for success.
    if (got == 0)
        return 0;
    return got == static_cast<ssize_t>(sizeof error) && error != 0 ? error : EIO;
}

} // namespace

std::string programBesideSelf(const char* name)
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no terminator and cuts silently, so a result that fills the buffer may be
    // incomplete and is refused.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return {};
    std::string self(path, static_cast<std::size_t>(length));
    const std::size_t slash = self.rfind('/');
    if (slash == std::string::npos)
        return {};
    // The slash is kept: /opt/app/bin/main and "tool" give /opt/app/bin/tool.
    return self.substr(0, slash + 1) + name;
}

int launchDetached(const std::string& program, char* const argv[])
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t child = ::fork();
    if (child < 0) {
        // Saved first, as the close calls may overwrite errno.
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0) {
        ::close(report[0]);
        becomeProgram(program, argv, report[1]);
    }
    ::close(report[1]);
    // The parent's write end has to be closed before this, or the read would never see
    // end-of-file.
    const int error = readReport(report[0]);
    ::close(report[0]);
    // A failed child has ended already; a running program is left to init.
    if (error != 0)
        ::waitpid(child, nullptr, 0);
    return error;
}

} // namespace sluicer

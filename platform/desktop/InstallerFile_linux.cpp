#include "desktop/InstallerFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// In the forked children only async-signal-safe calls run: the parent may
// have other threads holding locks.
[[noreturn]] void reportAndExit(int reportFd, int error)
{
    [[maybe_unused]] const ssize_t written = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

[[noreturn]] void runInstaller(int programFd, int reportFd, char* const* argv)
{
    if (::setsid() < 0)
        reportAndExit(reportFd, errno);
    const pid_t grandchild = ::fork();
    if (grandchild < 0)
        reportAndExit(reportFd, errno);
    if (grandchild > 0)
        ::_exit(0);
    // The report pipe is close-on-exec: a successful exec closes it unwritten.
    ::syscall(SYS_execveat, programFd, "", argv, environ, AT_EMPTY_PATH);
    reportAndExit(reportFd, errno);
}

} // namespace

std::optional<InstallerFile> InstallerFile::openAt(int folder, const std::string& name)
{
    UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return InstallerFile(std::move(fd));
}

bool InstallerFile::makeOwnerExecutable() const
{
    return ::fchmod(m_fd.get(), 0700) == 0;
}

ssize_t InstallerFile::read(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(m_fd.get(), buffer, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int InstallerFile::startDetached(const std::vector<std::string>& arguments) const
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    UniqueFd reader(report[0]);
    UniqueFd writer(report[1]);
    const pid_t child = ::fork();
    if (child < 0)
        return errno;
    if (child == 0)
        runInstaller(m_fd.get(), writer.get(), argv.data());
    writer.reset();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(reader.get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

} // namespace platform

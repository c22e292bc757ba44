/*
 * Answers package questions and installs packages by running dpkg and apt tools and reading their
 * exit codes and output. Queries run under a short timeout, while configuring and installing get
 * InstallTimeout. finishInterrupted takes dpkg's front-end lock itself, whereas install leaves
 * locking and waiting to apt-get. No state is kept between calls.
 */
#include "install/DebianTools.h"

#include "elevated/CommandRunner.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace updateinstall {

namespace {

using platform::CommandRunner;

constexpr char DpkgDeb[] = "/usr/bin/dpkg-deb";
constexpr char Dpkg[] = "/usr/bin/dpkg";
constexpr char DpkgQuery[] = "/usr/bin/dpkg-query";
constexpr char AptGet[] = "/usr/bin/apt-get";
constexpr std::chrono::seconds ToolTimeout{60};
// dpkg's locks, fcntl record locks: the front-end lock that apt and dpkg take
// for a whole run, and the database lock that dpkg itself takes.
constexpr char FrontendLock[] = "/var/lib/dpkg/lock-frontend";
constexpr char DatabaseLock[] = "/var/lib/dpkg/lock";
constexpr std::chrono::milliseconds LockPoll{250};

// The front-end lock, taken as apt takes it, waiting until `deadline`; then
// the database lock seen free (dpkg takes that one itself). Held while this
// lives, so no other front end starts meanwhile.
class FrontendLockHold {
public:
    // Opening for writing is required for a write lock, so a process without that right ends with
    // held() false. Callers must check held(), since the constructor reports failure no other way.
    explicit FrontendLockHold(std::chrono::steady_clock::time_point deadline)
        : m_fd(::open(FrontendLock, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0640))
    {
        if (m_fd < 0)
            return;
        // Start and length stay zero, which covers the whole file however long it grows.
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        while (::fcntl(m_fd, F_SETLK, &whole) != 0) {
            // EAGAIN and EACCES mean another process has the lock, and EINTR a signal; these are
            // retried. Other errors end the wait at once. The lock is tried at least once, even
            // past the deadline.
            if ((errno != EAGAIN && errno != EACCES && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(LockPoll);
        }
        // If this second wait fails, held() is false but the front-end lock stays taken until
        // destruction.
        m_held = waitUntilFree(DatabaseLock, deadline);
    }
    ~FrontendLockHold()
    {
        // Closing releases the lock. Record locks belong to the process, so closing any other
        // descriptor of the same file would also drop it while this object lives.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FrontendLockHold(const FrontendLockHold&) = delete;
    FrontendLockHold& operator=(const FrontendLockHold&) = delete;

    bool held() const { return m_held; }

private:
    static bool waitUntilFree(const char* path, std::chrono::steady_clock::time_point deadline)
    {
        const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // A missing lock file means nobody holds it; any other open failure counts as not free.
        if (fd < 0)
            return errno == ENOENT;
        bool free = false;
        for (;;) {
            // F_GETLK takes no lock. It overwrites the structure with the blocking lock, or sets
            // F_UNLCK when there is none, so the request is built afresh on each pass.
            struct flock probe {};
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            if (::fcntl(fd, F_GETLK, &probe) != 0)
                break;
            free = probe.l_type == F_UNLCK;
            if (free || std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(LockPoll);
        }
        ::close(fd);
        return free;
    }

    int m_fd = -1;
    bool m_held = false;
};

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // For " 1.2\n" the first kept index is 1 and the last 3, giving a length of 3.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

DebianTools::Fields DebianTools::parseFields(const std::string& text)
{
    Fields fields;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Splitting at the first colon keeps a version's epoch: "Version: 1:2.0" yields "1:2.0".
        // Lines starting with a space continue an earlier field and are skipped. A repeated field
        // keeps its last value, and an absent one stays empty.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || line.empty() || line.front() == ' ')
            continue;
        const std::string name = line.substr(0, colon);
        const std::string value = trimmed(line.substr(colon + 1));
        if (name == "Package")
            fields.package = value;
        else if (name == "Version")
            fields.version = value;
        else if (name == "Architecture")
            fields.architecture = value;
    }
    return fields;
}

std::optional<DebianTools::Fields> DebianTools::fieldsOf(const std::string& packageFile)
{
    const CommandRunner::Piped run = CommandRunner::runPiped(DpkgDeb,
        {"--field", packageFile, "Package", "Version", "Architecture"}, {}, ToolTimeout);
    if (run.exitCode != 0)
        return std::nullopt;
    return parseFields(run.output);
}

std::string DebianTools::recordedVersion(const std::string& package)
{
    const CommandRunner::Piped run = CommandRunner::runPiped(DpkgQuery,
        {"--show", "--showformat=${db:Status-Status} ${Version}", package}, {}, ToolTimeout);
    // A failed query gives the same empty string as a package that is not installed.
    return run.exitCode == 0 ? recordedVersionOf(run.output) : std::string();
}

std::string DebianTools::recordedVersionOf(const std::string& stateAndVersion)
{
    const std::string answer = trimmed(stateAndVersion);
    const std::size_t space = answer.find(' ');
    // Trimming removes the separator when the version is empty, so a state alone also returns
    // empty. "installed 1.2-1" gives "1.2-1", while "config-files 1.0" gives nothing.
    if (space == std::string::npos)
        return {};
    const std::string state = answer.substr(0, space);
    if (state == "not-installed" || state == "config-files")
        return {};
    return trimmed(answer.substr(space + 1));
}

bool DebianTools::isNewer(const std::string& candidate, const std::string& than)
{
    // dpkg exits with 0 when the relation holds. Equal versions and a failed comparison both come
    // out as not newer.
    return CommandRunner::runHidden(Dpkg, {"--compare-versions", candidate, "gt", than}, ToolTimeout) == 0;
}

bool DebianTools::hasInterruptedWork()
{
    const CommandRunner::Piped run = CommandRunner::runPiped(Dpkg, {"--audit"}, {}, ToolTimeout);
    // A failing audit counts as interrupted work, so finishInterrupted then tries the repair.
    return run.exitCode != 0 || !trimmed(run.output).empty();
}

bool DebianTools::finishInterrupted()
{
    if (!hasInterruptedWork())
        return true;
    const FrontendLockHold lock(std::chrono::steady_clock::now() + LockWait);
    if (!lock.held())
        return false;
    // This process holds the front-end lock on dpkg's behalf, as apt does.
    ::setenv("DPKG_FRONTEND_LOCKED", "1", 1);
    // Record locks are not inherited by child processes, so dpkg would find the front-end lock
    // taken by its own caller. The variable tells it to skip that lock, and is removed afterwards
    // so later commands do not inherit it.
    const int code = CommandRunner::runHidden(Dpkg, {"--configure", "--pending"}, InstallTimeout);
    ::unsetenv("DPKG_FRONTEND_LOCKED");
    return code == 0;
}

int DebianTools::install(const std::string& packageFile)
{
    // apt-get waits for the lock itself, 120 seconds by this option. packageFile needs a slash in
    // it, or apt-get reads it as a package name.
    const int code = CommandRunner::runHidden(AptGet,
        {"install", "--yes", "--quiet", "--no-install-recommends", "-o", "DPkg::Lock::Timeout=" + std::to_string(LockWait.count()), packageFile},
        InstallTimeout);
    return code == CommandRunner::NotRun ? -1 : code;
}

} // namespace updateinstall

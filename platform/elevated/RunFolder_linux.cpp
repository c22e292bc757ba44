#include "elevated/RunFolder.h"

#include "base/KnownFolders.h"

#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int LinkTargetFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// Holds whatever the entry is, a link included, without opening what it names.
constexpr int PinFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
// Below the local application-data folder. Steps from ProductStep on are
// opened without following a link; the ones above may be trusted links.
constexpr std::array<const char*, 4> StepsBelowHome = {".local", "share", "Quorvel", "run"};
constexpr std::size_t ProductStep = 2;
constexpr uid_t RootUid = 0;

RunFolder::Refusal refusalFor(int error)
{
    return (error == ELOOP || error == ENOTDIR) ? RunFolder::Refusal::NotAFolder : RunFolder::Refusal::Missing;
}

bool isTrustedOwner(uid_t uid, uid_t account)
{
    return uid == account || uid == RootUid;
}

bool isSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

RunFolder::Opened refused(RunFolder::Refusal refusal, std::string path)
{
    RunFolder::Opened opened;
    opened.refusal = refusal;
    opened.refusedPath = std::move(path);
    return opened;
}

// One folder on the way, open, with what fstat says of it.
struct Step {
    UniqueFd fd;
    struct stat info {};
    RunFolder::Refusal refusal = RunFolder::Refusal::None;
};

Step refusedStep(RunFolder::Refusal refusal)
{
    Step step;
    step.refusal = refusal;
    return step;
}

Step openedStep(UniqueFd fd)
{
    Step step;
    step.fd = std::move(fd);
    if (!step.fd.isValid())
        step.refusal = refusalFor(errno);
    else if (::fstat(step.fd.get(), &step.info) != 0)
        step.refusal = RunFolder::Refusal::Missing;
    return step;
}

// The link held by `link`, which lies in `from`, is read from that very entry,
// and what it names is opened relative to `from`, as the kernel would.
Step followLink(int from, int link, uid_t account)
{
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlinkat(link, "", target.data(), target.size() - 1);
    if (length <= 0)
        return refusedStep(RunFolder::Refusal::Missing);
    Step step = openedStep(UniqueFd(::openat(from, target.data(), LinkTargetFlags)));
    if (step.refusal == RunFolder::Refusal::None && !isTrustedOwner(step.info.st_uid, account))
        return refusedStep(RunFolder::Refusal::UntrustedLink);
    return step;
}

Step openStep(int from, const char* name, bool mayBeLink, uid_t account)
{
    const UniqueFd entry(::openat(from, name, PinFlags));
    if (!entry.isValid())
        return refusedStep(refusalFor(errno));
    struct stat info {};
    if (::fstat(entry.get(), &info) != 0)
        return refusedStep(RunFolder::Refusal::Missing);
    if (S_ISDIR(info.st_mode))
        return openedStep(UniqueFd(::openat(entry.get(), ".", FolderFlags)));
    if (!S_ISLNK(info.st_mode) || !mayBeLink)
        return refusedStep(RunFolder::Refusal::NotAFolder);
    if (!isTrustedOwner(info.st_uid, account))
        return refusedStep(RunFolder::Refusal::UntrustedLink);
    return followLink(from, entry.get(), account);
}

RunFolder::Refusal checkProductStep(const struct stat& info, uid_t account, bool isLast)
{
    if (info.st_uid != account)
        return RunFolder::Refusal::WrongOwner;
    if (isLast && (info.st_mode & 077) != 0)
        return RunFolder::Refusal::OpenToOthers;
    return RunFolder::Refusal::None;
}

} // namespace

RunFolder::RunFolder(std::string path, uid_t owner, UniqueFd fd)
    : m_path(std::move(path))
    , m_owner(owner)
    , m_fd(std::move(fd))
{
}

RunFolder::Opened RunFolder::open(const UserAccount& owner)
{
    const std::string home = pathBelowHome(owner, "");
    if (home.empty())
        return refused(Refusal::NoHome, owner.home);
    // The home itself is the administrator's choice and may be reached through a link.
    UniqueFd current(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.isValid())
        return refused(Refusal::Missing, owner.home);
    std::string path = home.substr(0, home.size() - 1);
    for (std::size_t step = 0; step < StepsBelowHome.size(); ++step) {
        path += "/";
        path += StepsBelowHome[step];
        Step next = openStep(current.get(), StepsBelowHome[step], step < ProductStep, owner.uid);
        if (next.refusal == Refusal::None && step >= ProductStep)
            next.refusal = checkProductStep(next.info, owner.uid, step + 1 == StepsBelowHome.size());
        if (next.refusal != Refusal::None)
            return refused(next.refusal, path);
        current = std::move(next.fd);
    }
    Opened opened;
    opened.folder = RunFolder(std::move(path), owner.uid, std::move(current));
    return opened;
}

std::optional<UniqueFd> RunFolder::openFile(const std::string& fullPath) const
{
    const std::string name = nameOf(fullPath);
    const std::string folder = folderOf(fullPath);
    // A NUL would end the path early for stat() and openat(): refused, not cut.
    if (fullPath.empty() || fullPath.front() != '/' || name.empty() || name == "." || name == ".."
        || fullPath.find('\0') != std::string::npos) {
        errno = EINVAL;
        return std::nullopt;
    }
    // The named folder must be this one; the file is then opened through the
    // descriptor held since the checks, never through the path again.
    struct stat named {};
    struct stat held {};
    if (::stat(folder.c_str(), &named) != 0 || ::fstat(m_fd.get(), &held) != 0)
        return std::nullopt;
    if (!isSameFile(named, held)) {
        errno = EXDEV;
        return std::nullopt;
    }
    UniqueFd file(::openat(m_fd.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isValid())
        return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return std::nullopt;
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_uid != m_owner) {
        errno = EPERM;
        return std::nullopt;
    }
    return file;
}

std::string RunFolder::entryAddress(std::string_view name) const
{
    return "/proc/self/fd/" + std::to_string(m_fd.get()) + "/" + std::string(name);
}

} // namespace platform

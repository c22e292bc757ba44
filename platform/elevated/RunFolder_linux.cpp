#include "elevated/RunFolder.h"

#include "base/KnownFolders.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Below the local application-data folder; each step is opened without following a link.
constexpr std::array<const char*, 4> StepsBelowHome = {".local", "share", "Quorvel", "run"};
constexpr std::size_t ProductStep = 2;

RunFolder::Refusal refusalFor(int error)
{
    return (error == ELOOP || error == ENOTDIR) ? RunFolder::Refusal::NotAFolder : RunFolder::Refusal::Missing;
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
        return {std::nullopt, Refusal::NoHome};
    // The home itself is the administrator's choice and may be reached through a link.
    UniqueFd current(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.isValid())
        return {std::nullopt, Refusal::Missing};
    std::string path = home.substr(0, home.size() - 1);
    for (std::size_t step = 0; step < StepsBelowHome.size(); ++step) {
        UniqueFd next(::openat(current.get(), StepsBelowHome[step], FolderFlags));
        if (!next.isValid())
            return {std::nullopt, refusalFor(errno)};
        path += "/";
        path += StepsBelowHome[step];
        struct stat info {};
        if (::fstat(next.get(), &info) != 0)
            return {std::nullopt, Refusal::Missing};
        if (step >= ProductStep && info.st_uid != owner.uid)
            return {std::nullopt, Refusal::WrongOwner};
        if (step + 1 == StepsBelowHome.size() && (info.st_mode & 077) != 0)
            return {std::nullopt, Refusal::OpenToOthers};
        current = std::move(next);
    }
    return {RunFolder(std::move(path), owner.uid, std::move(current)), Refusal::None};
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

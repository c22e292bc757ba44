/*
 * Opens the shared run folder and the files in it, judging what is already held open rather than a
 * path. open() takes the descriptors from FolderWalk, checks owner and mode on them and keeps the
 * folder's one. openFile() then uses the path it is given only to confirm that it names this same
 * folder, and opens the entry by its last part relative to the held descriptor.
 */
#include "elevated/RunFolder.h"

#include "base/FolderWalk.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// An inode number is unique only within its device, so both must match.
bool isSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "/a/b" gives "/a" and "/a" gives "/"; without a slash the result is empty.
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

// EINVAL, ELOOP and ENOTDIR have a meaning of their own; every other error, a denied permission
// included, is reported as Missing.
RunFolder::Refusal refusalFor(int error)
{
    switch (error) {
    case EINVAL: return RunFolder::Refusal::BadPath;
    case ELOOP:
    case ENOTDIR: return RunFolder::Refusal::NotAFolder;
    default: return RunFolder::Refusal::Missing;
    }
}

// Also leaves the entry's details in info, which open() needs for its mode check.
bool isOwnedBy(int fd, uid_t owner, struct stat& info)
{
    return ::fstat(fd, &info) == 0 && info.st_uid == owner;
}

} // namespace

RunFolder::RunFolder(std::string path, uid_t owner, UniqueFd fd)
    : m_path(std::move(path))
    , m_owner(owner)
    , m_fd(std::move(fd))
{
}

RunFolder::Opened RunFolder::open(const std::string& path, uid_t owner)
{
    FolderWalk::Opened walk = FolderWalk::open(path);
    if (!walk.ok())
        return refused(refusalFor(walk.error), walk.path);
    struct stat info {};
    if (!isOwnedBy(walk.parent.get(), owner, info))
        return refused(Refusal::WrongOwner, walk.parentPath);
    // Must come after the parent's check: it overwrites info, and the mode tested next has to be
    // the folder's own.
    if (!isOwnedBy(walk.folder.get(), owner, info))
        return refused(Refusal::WrongOwner, walk.path);
    // 077 covers all group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and is
    // refused.
    if ((info.st_mode & 077) != 0)
        return refused(Refusal::OpenToOthers, walk.path);
    Opened opened;
    opened.folder = RunFolder(std::move(walk.path), owner, std::move(walk.folder));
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
    // stat() follows links, so another spelling of the path is accepted as long as it leads to the
    // same folder.
    if (::stat(folder.c_str(), &named) != 0 || ::fstat(m_fd.get(), &held) != 0)
        return std::nullopt;
    if (!isSameFile(named, held)) {
        errno = EXDEV;
        return std::nullopt;
    }
    UniqueFd file = FolderWalk::openOwnedFile(m_fd.get(), name, m_owner);
    if (!file.isValid())
        return std::nullopt;
    return file;
}

std::string RunFolder::entryAddress(std::string_view name) const
{
    // Valid only inside this process and while this object keeps its descriptor open.
    return "/proc/self/fd/" + std::to_string(m_fd.get()) + "/" + std::string(name);
}

} // namespace platform

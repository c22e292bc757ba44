/*
 * Creates, fills and clears folders through open descriptors. prepareParent readies the product
 * folder, create makes one update folder below it, and the methods of the returned object then
 * work relative to its descriptor with plain names only. removeAll clears folders by prefix and
 * needs no object. Ownership is checked on the opened folder rather than on its path, so a swap of
 * names between check and use changes nothing.
 */
#include "desktop/UpdateFolder.h"

#include "base/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens a folder without following a link at its last step; it must be ours.
UniqueFd openOwnFolder(const std::string& path)
{
    // With these flags a link or a file at the last step makes open fail; links earlier in the
    // path are still followed.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0 || info.st_uid != ::geteuid())
        return UniqueFd();
    return fd;
}

// One entry of the folder itself: no separator, no way up or out.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void makeParents(const std::string& folder)
{
    // For "/a/b/c" this makes "/a" and "/a/b"; starting at 1 skips the root. Errors are ignored
    // because the parents mostly exist, and a real failure shows when the folder itself is made.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0755);
}

// Empties the folder open as `fd` (closing it) without following any link:
// every entry is opened relative to its parent with O_NOFOLLOW.
void removeContents(int fd)
{
    // On success the stream owns fd and closedir closes it; on failure fd is still ours to close.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info {};
        // Without the flag a link to a folder would count as a folder; this way the link itself is
        // unlinked below.
        if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                removeContents(child);
            ::unlinkat(::dirfd(dir), name, AT_REMOVEDIR);
        } else {
            ::unlinkat(::dirfd(dir), name, 0);
        }
    }
    ::closedir(dir);
}

} // namespace

bool UpdateFolder::prepareParent(const std::string& folder)
{
    if (folder.empty() || folder.front() != '/')
        return false;
    makeParents(folder);
    // An existing name is accepted for now; openOwnFolder then turns away a link, a file or
    // another user's folder.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    const UniqueFd fd = openOwnFolder(folder);
    struct stat info {};
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0)
        return false;
    const mode_t othersWrite = S_IWGRP | S_IWOTH;
    // The mask 07777 drops the file type bits, which fchmod does not take. A folder with 0775 ends
    // as 0755, and one without those write bits is left untouched.
    return (info.st_mode & othersWrite) == 0 || ::fchmod(fd.get(), info.st_mode & 07777 & ~othersWrite) == 0;
}

void UpdateFolder::removeAll(const std::string& folder, const std::string& prefix)
{
    UniqueFd parent = openOwnFolder(folder);
    if (!parent.isValid())
        return;
    // closedir closes the descriptor it was given, so the stream gets a duplicate and parent stays
    // usable for the calls below.
    DIR* dir = ::fdopendir(::dup(parent.get()));
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) != 0)
            continue;
        struct stat info {};
        if (::fstatat(parent.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(info.st_mode)) {
            ::unlinkat(parent.get(), name.c_str(), 0);
        } else if (S_ISDIR(info.st_mode)) {
            const int child = ::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                removeContents(child);
            ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR);
        }
    }
    ::closedir(dir);
}

std::optional<UpdateFolder> UpdateFolder::create(const std::string& parent, const std::string& name)
{
    UniqueFd parentFd = openOwnFolder(parent);
    if (!parentFd.isValid() || !isPlainName(name))
        return std::nullopt;
    // mkdirat fails on any existing name, so a folder prepared by someone else is never adopted.
    if (::mkdirat(parentFd.get(), name.c_str(), 0700) != 0)
        return std::nullopt;
    UniqueFd child(::openat(parentFd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    // The umask may have taken bits away, never added any; set the mode exactly.
    if (!child.isValid() || ::fstat(child.get(), &info) != 0 || info.st_uid != ::geteuid()
        || ::fchmod(child.get(), 0700) != 0)
        return std::nullopt;
    return UpdateFolder(std::move(child), parent + "/" + name);
}

UniqueFd UpdateFolder::createFile(const std::string& name) const
{
    if (!isPlainName(name)) {
        errno = EINVAL;
        return UniqueFd();
    }
    // O_EXCL makes an existing name fail with EEXIST instead of opening or truncating it.
    return UniqueFd(
        ::openat(m_fd.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
}

int UpdateFolder::rename(const std::string& from, const std::string& to) const
{
    if (!isPlainName(from) || !isPlainName(to))
        return EINVAL;
    // errno is read only after a failure, since success leaves it with an old value.
    return ::renameat(m_fd.get(), from.c_str(), m_fd.get(), to.c_str()) == 0 ? 0 : errno;
}

void UpdateFolder::remove(const std::string& name) const
{
    if (isPlainName(name))
        ::unlinkat(m_fd.get(), name.c_str(), 0);
}

bool UpdateFolder::holdsFile(const std::string& name) const
{
    struct stat info {};
    return isPlainName(name) && ::fstatat(m_fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(info.st_mode);
}

std::optional<InstallerFile> UpdateFolder::openInstaller(const std::string& name) const
{
    if (!isPlainName(name))
        return std::nullopt;
    return InstallerFile::openAt(m_fd.get(), name);
}

} // namespace platform

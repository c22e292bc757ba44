#include "boost/CleanupTree.h"

#include "base/UniqueFd.h"
#include "boost/SessionFiles.h"
#include "boost/WriteLease.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

struct CleanupTree::Entry {
    std::string name;
    struct stat info {};
};

namespace {

// Deeper trees are left alone rather than running out of descriptors.
constexpr int DepthLimit = 128;
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int FileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

bool isDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

std::int64_t nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Without touching the access time where this user may ask that (the owner,
// or root): a scan must not make an old folder or lock file look used.
int openQuietly(int folderFd, const char* name, int flags)
{
    const int fd = ::openat(folderFd, name, flags | O_NOATIME);
    return fd >= 0 || errno != EPERM ? fd : ::openat(folderFd, name, flags);
}

// The folder's entries with their own (not followed) status, read before
// anything in it changes. The listing shares folderFd's open file, and with it
// the no-access-time mark.
std::vector<CleanupTree::Entry> entriesOf(int folderFd)
{
    std::vector<CleanupTree::Entry> entries;
    const int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    std::unique_ptr<DIR, FolderCloser> folder(copy >= 0 ? ::fdopendir(copy) : nullptr);
    if (!folder) {
        if (copy >= 0)
            ::close(copy);
        return entries;
    }
    while (const dirent* item = ::readdir(folder.get())) {
        CleanupTree::Entry entry{item->d_name, {}};
        if (!isDotEntry(item->d_name) && ::fstatat(folderFd, item->d_name, &entry.info, AT_SYMLINK_NOFOLLOW) == 0)
            entries.push_back(std::move(entry));
    }
    return entries;
}

// A sub-folder on the same file system, opened without following a link; the
// entry must still be the folder that fstatat saw.
UniqueFd openSubFolder(int folderFd, const char* name, const struct stat& seen, dev_t device)
{
    if (!S_ISDIR(seen.st_mode) || seen.st_dev != device)
        return {};
    UniqueFd sub(openQuietly(folderFd, name, FolderFlags));
    struct stat opened {};
    if (!sub.isValid() || ::fstat(sub.get(), &opened) != 0 || opened.st_ino != seen.st_ino || opened.st_dev != device)
        return {};
    return sub;
}

bool holdsLiveSocket(const std::vector<CleanupTree::Entry>& entries, const std::string& path,
    const SessionFiles& session)
{
    return std::any_of(entries.begin(), entries.end(), [&](const CleanupTree::Entry& entry) {
        return S_ISSOCK(entry.info.st_mode) && session.isLiveSocket(path + "/" + entry.name);
    });
}

// A lock or pid file is read for the process it names; one that cannot be
// opened as the file seen is kept.
bool isLiveLockFile(int folderFd, const char* name, const struct stat& seen)
{
    if (!SessionFiles::isLockOrPidName(name))
        return false;
    const UniqueFd fd(openQuietly(folderFd, name, FileFlags));
    struct stat opened {};
    if (!fd.isValid() || ::fstat(fd.get(), &opened) != 0 || opened.st_ino != seen.st_ino)
        return true;
    return SessionFiles::namesRunningProcess(fd.get());
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

CleanupTree::CleanupTree(std::string root, uid_t owner, std::optional<std::int64_t> newestAllowed)
    : m_root(withoutTrailingSlashes(std::move(root)))
    , m_owner(owner)
    , m_newestAllowed(newestAllowed)
{
}

bool CleanupTree::isFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CleanupTree::isOld(const struct stat& info) const
{
    return !m_newestAllowed
        || (nanoseconds(info.st_atim) <= *m_newestAllowed && nanoseconds(info.st_mtim) <= *m_newestAllowed
            && nanoseconds(info.st_ctim) <= *m_newestAllowed);
}

bool CleanupTree::qualifies(int folderFd, const Entry& entry, const Walk& walk) const
{
    return S_ISREG(entry.info.st_mode) && entry.info.st_uid == m_owner && entry.info.st_dev == walk.device
        && isOld(entry.info) && !SessionFiles::isCredentialCache(entry.name)
        && !isLiveLockFile(folderFd, entry.name.c_str(), entry.info);
}

CleanupTree::Usage CleanupTree::measure() const
{
    Usage usage;
    walkRoot([&usage](int, const char*, const struct stat& file) {
        usage.bytes += file.st_size;
        ++usage.files;
        return false;
    });
    return usage;
}

CleanupTree::Result CleanupTree::clean() const
{
    Result result;
    walkRoot([this, &result](int folderFd, const char* name, const struct stat& file) {
        return deleteFile(folderFd, name, file, result);
    });
    return result;
}

void CleanupTree::walkRoot(const FileVisit& visit) const
{
    struct stat info {};
    const UniqueFd root(openQuietly(AT_FDCWD, m_root.c_str(), FolderFlags));
    if (!root.isValid() || ::fstat(root.get(), &info) != 0)
        return;
    // Which sockets are live is read once for the walk: a program binding one
    // meanwhile keeps what is beside it from the next walk on.
    const SessionFiles session = SessionFiles::current();
    walk(root.get(), m_root, 0, Walk{session, visit, info.st_dev});
}

int CleanupTree::walk(int folderFd, const std::string& path, int depth, const Walk& walk) const
{
    if (depth > DepthLimit)
        return 0;
    const std::vector<Entry> entries = entriesOf(folderFd);
    // An agent's or a server's folder: whatever lies beside its socket is
    // part of what it serves. The category's own folder is everyone's (a
    // database binds its socket right in /tmp); it is no program's.
    if (depth > 0 && holdsLiveSocket(entries, path, walk.session))
        return 0;
    int removed = 0;
    for (const Entry& entry : entries) {
        if (S_ISDIR(entry.info.st_mode)) {
            if (walkSubFolder(folderFd, path, entry, depth, walk))
                ++removed;
        } else if (qualifies(folderFd, entry, walk) && walk.visit(folderFd, entry.name.c_str(), entry.info)) {
            ++removed;
        }
    }
    return removed;
}

// Whether the sub-folder went: only one this walk emptied, so a program's
// folder made empty a moment ago, or one kept empty on purpose, stays.
bool CleanupTree::walkSubFolder(int folderFd, const std::string& path, const Entry& entry, int depth,
    const Walk& walk) const
{
    const UniqueFd sub = openSubFolder(folderFd, entry.name.c_str(), entry.info, walk.device);
    if (!sub.isValid())
        return false;
    const int emptied = this->walk(sub.get(), path + "/" + entry.name, depth + 1, walk);
    // Succeeds only when the folder is empty now; a failure keeps it.
    return emptied > 0 && entry.info.st_uid == m_owner && isOld(entry.info)
        && ::unlinkat(folderFd, entry.name.c_str(), AT_REMOVEDIR) == 0;
}

// Linux lets a program delete a file another one has open, so "in use" is
// asked first: a write lease is granted only when nobody else holds the file
// open, and while it is held nobody can open it without us hearing of it.
bool CleanupTree::deleteFile(int folderFd, const char* name, const struct stat& seen, Result& result) const
{
    UniqueFd fd(::openat(folderFd, name, FileFlags));
    if (!fd.isValid()) {
        if (errno != ENOENT)
            ++result.failed;
        return false;
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || opened.st_ino != seen.st_ino || opened.st_dev != seen.st_dev
        || !S_ISREG(opened.st_mode) || opened.st_uid != m_owner || !isOld(opened)) {
        return false;
    }
    const WriteLease lease(fd.get());
    if (!lease.isHeld()) {
        ++result.failed;
        return false;
    }
    if (::unlinkat(folderFd, name, 0) == 0) {
        result.bytes += opened.st_size;
        ++result.files;
        return true;
    }
    if (errno != ENOENT)
        ++result.failed;
    return false;
}

} // namespace platform

#include "boost/CleanupTree.h"

#include "base/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Deeper trees are left alone rather than running out of descriptors.
constexpr int DepthLimit = 128;

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// A listing of the folder behind fd; the descriptor stays the caller's.
std::unique_ptr<DIR, FolderCloser> listing(int folderFd)
{
    const int copy = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return nullptr;
    DIR* folder = ::fdopendir(copy);
    if (folder == nullptr)
        ::close(copy);
    return std::unique_ptr<DIR, FolderCloser>(folder);
}

bool isDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

std::int64_t modifiedAt(const struct stat& info)
{
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// A sub-folder on the same file system, opened without following a link; the
// entry must still be the folder that fstatat saw.
UniqueFd openSubFolder(int folderFd, const char* name, const struct stat& seen, dev_t device)
{
    if (!S_ISDIR(seen.st_mode) || seen.st_dev != device)
        return {};
    UniqueFd sub(::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (!sub.isValid() || ::fstat(sub.get(), &opened) != 0 || opened.st_ino != seen.st_ino || opened.st_dev != device)
        return {};
    return sub;
}

UniqueFd openRoot(const std::string& root, struct stat& info)
{
    UniqueFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0)
        return {};
    return fd;
}

} // namespace

CleanupTree::CleanupTree(std::string root, uid_t owner, std::optional<std::int64_t> newestAllowed)
    : m_root(std::move(root))
    , m_owner(owner)
    , m_newestAllowed(newestAllowed)
{
}

bool CleanupTree::isFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CleanupTree::qualifies(const struct stat& info) const
{
    return S_ISREG(info.st_mode) && info.st_uid == m_owner
        && (!m_newestAllowed || modifiedAt(info) <= *m_newestAllowed);
}

CleanupTree::Usage CleanupTree::measure() const
{
    Usage usage;
    struct stat info {};
    const UniqueFd root = openRoot(m_root, info);
    if (root.isValid()) {
        walk(root.get(), info.st_dev, 0, [&usage](int, const char*, const struct stat& file) {
            usage.bytes += file.st_size;
            ++usage.files;
        }, false);
    }
    return usage;
}

CleanupTree::Result CleanupTree::clean() const
{
    Result result;
    struct stat info {};
    const UniqueFd root = openRoot(m_root, info);
    if (root.isValid()) {
        walk(root.get(), info.st_dev, 0, [this, &result](int folderFd, const char* name, const struct stat& file) {
            deleteFile(folderFd, name, file, result);
        }, true);
    }
    return result;
}

void CleanupTree::walk(int folderFd, dev_t device, int depth, const FileVisit& visit, bool removeEmptied) const
{
    const auto folder = listing(folderFd);
    if (!folder || depth > DepthLimit)
        return;
    while (const dirent* item = ::readdir(folder.get())) {
        struct stat info {};
        if (isDotEntry(item->d_name) || ::fstatat(folderFd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (const UniqueFd sub = openSubFolder(folderFd, item->d_name, info, device); sub.isValid()) {
                walk(sub.get(), device, depth + 1, visit, removeEmptied);
                // Succeeds only when the folder is empty now; a failure keeps it.
                if (removeEmptied)
                    ::unlinkat(folderFd, item->d_name, AT_REMOVEDIR);
            }
        } else if (qualifies(info) && info.st_dev == device) {
            visit(folderFd, item->d_name, info);
        }
    }
}

// Linux lets a program delete a file another one has open, so "in use" is
// asked first: a write lease is granted only when nobody else holds the file
// open, and while it is held nobody can open it without us hearing of it.
void CleanupTree::deleteFile(int folderFd, const char* name, const struct stat& seen, Result& result) const
{
    UniqueFd fd(::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.isValid()) {
        if (errno != ENOENT)
            ++result.failed;
        return;
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || opened.st_ino != seen.st_ino || opened.st_dev != seen.st_dev
        || !qualifies(opened)) {
        return;
    }
    if (::fcntl(fd.get(), F_SETLEASE, F_WRLCK) != 0) {
        ++result.failed;
        return;
    }
    if (::unlinkat(folderFd, name, 0) == 0) {
        result.bytes += opened.st_size;
        ++result.files;
    } else if (errno != ENOENT) {
        ++result.failed;
    }
    ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
}

} // namespace platform

#include "boost/DeepCleanFolder.h"

#include "base/FolderWalk.h"
#include "base/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t TokenFileLimit = 128;
constexpr std::int64_t NanosPerSecond = 1'000'000'000;
constexpr std::int64_t OldestTokenNs = 120 * NanosPerSecond;
constexpr std::int64_t NewestTokenNs = 5 * NanosPerSecond;
constexpr mode_t ResultMode = 0600;

// The folder itself is closed to others; the product folder above it only
// has to be writable by nobody else.
bool isOwnedBy(int fd, uid_t owner, mode_t forbidden, struct stat& info)
{
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == owner && (info.st_mode & forbidden) == 0;
}

} // namespace

DeepCleanFolder::DeepCleanFolder(UniqueFd folder, uid_t owner, gid_t group)
    : m_folder(std::move(folder))
    , m_owner(owner)
    , m_group(group)
{
}

std::optional<DeepCleanFolder> DeepCleanFolder::open(const std::string& productPath, const std::string& folderName,
    uid_t owner)
{
    if (folderName.empty() || folderName.find('/') != std::string::npos)
        return std::nullopt;
    FolderWalk::Opened walk = FolderWalk::open(productPath + "/" + folderName);
    struct stat info {};
    if (!walk.ok() || !isOwnedBy(walk.parent.get(), owner, S_IWGRP | S_IWOTH, info)
        || !isOwnedBy(walk.folder.get(), owner, S_IRWXG | S_IRWXO, info))
        return std::nullopt;
    return DeepCleanFolder(std::move(walk.folder), owner, info.st_gid);
}

bool DeepCleanFolder::takeToken(const std::string& fileName, const std::string& token, std::int64_t nowNs) const
{
    // Held and checked before it is opened: a FIFO or a device node (hard-
    // linked from /dev where links to others' files are allowed) in the
    // token's place is never opened as root.
    const UniqueFd file
        = FolderWalk::openOwnedFile(m_folder.get(), fileName, m_owner, FolderWalk::Access::ReadOnly);
    if (!file.isValid())
        return false;
    const auto read = WholeFile::readOpened(file.get(), TokenFileLimit);
    if (!read.ok())
        return false;
    const std::int64_t modified = static_cast<std::int64_t>(read.info.st_mtim.tv_sec) * NanosPerSecond
        + read.info.st_mtim.tv_nsec;
    const std::int64_t age = nowNs - modified;
    if (age > OldestTokenNs || age < -NewestTokenNs || read.bytes != token)
        return false;
    return ::unlinkat(m_folder.get(), fileName.c_str(), 0) == 0;
}

void DeepCleanFolder::removeFile(const std::string& fileName) const
{
    ::unlinkat(m_folder.get(), fileName.c_str(), 0);
}

// The folder is the user's: any name in it may be swapped, between two calls,
// for a hard link to any file of the machine. So the file is made here as a
// new inode and from then on reached only through its descriptor; no call
// after the open names it. Handed over while still empty, it never holds
// root's bytes under root's name.
bool DeepCleanFolder::createFile(const std::string& fileName, const std::string& content) const
{
    if (fileName.empty() || fileName.find('/') != std::string::npos)
        return false;
    const UniqueFd file(::openat(m_folder.get(), fileName.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ResultMode));
    if (!file.isValid())
        return false;
    if (::geteuid() != m_owner && ::fchown(file.get(), m_owner, m_group) != 0)
        return false;
    return ::fchmod(file.get(), ResultMode) == 0 && WholeFile::write(file.get(), content) == 0;
}

} // namespace platform

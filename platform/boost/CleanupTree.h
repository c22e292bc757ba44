#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Measuring and deleting the disposable files below one folder. Only regular
// files that `owner` owns qualify, and only those last modified at or before
// `newestAllowed` (nanoseconds since the epoch) when one is given. The walk goes
// through descriptors (openat relative to the folder walked), never follows a
// symbolic link, never leaves the folder's file system, and passes over FIFOs,
// sockets, devices and other users' files. A root that is itself a link, or
// no folder, gives nothing.
class CleanupTree {
public:
    struct Usage {
        std::int64_t bytes = 0;
        std::int32_t files = 0;
    };
    struct Result {
        std::int64_t bytes = 0;
        std::int32_t files = 0;
        std::int32_t failed = 0; // qualifying files left, as a rule because they are in use
    };

    CleanupTree(std::string root, uid_t owner, std::optional<std::int64_t> newestAllowed);

    Usage measure() const;
    // Deletes the qualifying files, then the sub-folders that are left empty;
    // the root itself stays. A file some program holds open (a write lease is
    // refused) is counted as failed and kept; one that vanished is not counted.
    Result clean() const;

    // Whether path names an existing folder that is not a link.
    static bool isFolder(const std::string& path);

private:
    bool qualifies(const struct stat& info) const;
    // Calls visit for each qualifying file below the folder; with removeEmptied,
    // also removes each sub-folder left empty after its walk.
    using FileVisit = std::function<void(int folderFd, const char* name, const struct stat& info)>;
    void walk(int folderFd, dev_t device, int depth, const FileVisit& visit, bool removeEmptied) const;
    void deleteFile(int folderFd, const char* name, const struct stat& seen, Result& result) const;

    std::string m_root;
    uid_t m_owner;
    std::optional<std::int64_t> m_newestAllowed;
};

} // namespace platform

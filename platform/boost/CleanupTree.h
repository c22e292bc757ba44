#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

class SessionFiles;

// Measuring and deleting the disposable files below one folder. Only regular
// files that `owner` owns qualify, and, when `newestAllowed` (nanoseconds
// since the epoch) is given, only those neither read, written nor changed
// after it, the rule of the system's own temporary-file cleaner. Files of
// sessions still going on (SessionFiles) never qualify, nor does anything in
// a sub-folder that holds a live socket. The walk goes through descriptors
// (openat relative to the folder walked), never follows a symbolic link,
// never leaves the folder's file system, does not mark the folders it reads
// as read where the owner's right allows, and passes over FIFOs, sockets,
// devices and other users' files. A root that is itself a link, or no
// folder, gives nothing. Measuring counts exactly what cleaning would take,
// files in use aside.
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

    // root: an absolute path.
    CleanupTree(std::string root, uid_t owner, std::optional<std::int64_t> newestAllowed);

    Usage measure() const;
    // Deletes the qualifying files, then each sub-folder that this clean
    // emptied, when it is the owner's and old by the same rule (its times as
    // they were before the clean); a folder that was empty already, or
    // another user's, stays, and so does the root. A file some program holds
    // open (a write lease is refused) is counted as failed and kept; one that
    // vanished is not counted.
    Result clean() const;

    // Whether path names an existing folder that is not a link.
    static bool isFolder(const std::string& path);

    // One entry of a folder walked, with its status as the walk first saw it.
    struct Entry;

private:
    // Called for each qualifying file; answers whether it removed the file.
    using FileVisit = std::function<bool(int folderFd, const char* name, const struct stat& info)>;
    struct Walk {
        const SessionFiles& session;
        const FileVisit& visit;
        dev_t device;
    };

    void walkRoot(const FileVisit& visit) const;
    // The number of entries removed from the folder.
    int walk(int folderFd, const std::string& path, int depth, const Walk& walk) const;
    bool walkSubFolder(int folderFd, const std::string& path, const Entry& entry, int depth, const Walk& walk) const;
    bool isOld(const struct stat& info) const;
    bool qualifies(int folderFd, const Entry& entry, const Walk& walk) const;
    bool deleteFile(int folderFd, const char* name, const struct stat& seen, Result& result) const;

    std::string m_root;
    uid_t m_owner;
    std::optional<std::int64_t> m_newestAllowed;
};

} // namespace platform

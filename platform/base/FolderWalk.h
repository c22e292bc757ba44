#pragma once

#include "base/UniqueFd.h"

#include <string>
#include <sys/types.h>

namespace platform {

// An absolute folder path opened one step at a time from "/", no step through
// a symbolic link, so that what is held at the end is the folder the path
// names, reached the way it reads: whoever may plant a link somewhere on the
// way steers nothing. For programs that run elevated for a user and take the
// user's folders from their arguments.
class FolderWalk {
public:
    struct Opened {
        UniqueFd folder; // the last step, open for reading
        UniqueFd parent; // the step before it, as a path descriptor
        // EINVAL: the path is not absolute, names "/" itself or holds a "."
        // or ".." step; ELOOP: a step is a symbolic link; ENOTDIR: a step is
        // no folder; otherwise the errno of the open that failed.
        int error = 0;
        // The path as far as the step that failed, for messages; the whole
        // path, cleaned of doubled and trailing slashes, once it was opened.
        std::string path;
        std::string parentPath;
        bool ok() const { return folder.isValid(); }
    };

    static Opened open(const std::string& path);

    enum class Access { ReadWrite, ReadOnly };

    // The existing file `name` directly inside the folder held by folderFd,
    // open for reading and writing (or reading only), when it is a regular
    // file with one link that belongs to owner; otherwise invalid, with errno
    // set (ELOOP: a link, EPERM: another type, owner or link count). The entry
    // is held and checked before it is opened for reading or writing, so a
    // device, FIFO or socket in its place is never opened as one, and nothing
    // is cut: the caller truncates once it has the file.
    static UniqueFd openOwnedFile(int folderFd, const std::string& name, uid_t owner,
        Access access = Access::ReadWrite);

    // The caller's side, for a path it hands to such a program: every step
    // but the last `keptSteps` with its links resolved (realpath), since links
    // above the user's own folders are the user's business; the kept steps
    // stay as written, so a link among them is still refused. Empty when the
    // resolved part does not exist or the path has fewer steps.
    static std::string resolveLinksAbove(const std::string& path, std::size_t keptSteps);
};

} // namespace platform

#pragma once

#include "base/UniqueFd.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// The folder in which the application and sluicer share their run files and
// the pipe. The application chooses it (<data home>/Quorvel/run) and names it
// to sluicer, which runs as root and so takes nothing from the environment:
// it opens the folder as named, holds it open and opens everything inside it
// relative to that descriptor. The folder is accepted only when it was reached
// without a symbolic link on the way (FolderWalk), it and the folder that
// holds it belong to the account, and it is closed to others (0700); files
// must already exist directly inside it.
class RunFolder {
public:
    enum class Refusal {
        None,
        BadPath,     // not an absolute path of plain steps ("." and ".." are none)
        Missing,     // a folder on the way does not exist (or cannot be opened)
        NotAFolder,  // something on the way is not a folder, or is a link
        WrongOwner,  // the folder or the one that holds it belongs to another account
        OpenToOthers // the folder grants group or other users any access
    };

    struct Opened;
    // path: the folder as the application named it; owner: the account that
    // runs the application, which must own it.
    static Opened open(const std::string& path, uid_t owner);

    // The folder's path as opened, doubled and trailing slashes removed; for
    // messages and for the names of the files inside it.
    const std::string& path() const { return m_path; }
    uid_t owner() const { return m_owner; }
    int fd() const { return m_fd.get(); }

    // Opens an existing file given by its full path for reading and writing.
    // Refused (nullopt, errno set) unless the path's folder is this folder and
    // the entry itself is a regular file (not a link: O_NOFOLLOW), with one
    // link, owned by the folder's account.
    std::optional<UniqueFd> openFile(const std::string& fullPath) const;

    // A path for connect() or bind() that reaches the entry through this
    // process's descriptor of the folder (/proc/self/fd/<fd>/<name>), so a
    // folder swapped on disk after it was checked is never used.
    std::string entryAddress(std::string_view name) const;

private:
    RunFolder(std::string path, uid_t owner, UniqueFd fd);

    std::string m_path;
    uid_t m_owner = 0;
    UniqueFd m_fd;
};

struct RunFolder::Opened {
    std::optional<RunFolder> folder;
    Refusal refusal = Refusal::None;
    // What was refused, for messages: the path as far as the step that was
    // ("/home/ana/.local", ".../Quorvel/run").
    std::string refusedPath;
};

} // namespace platform

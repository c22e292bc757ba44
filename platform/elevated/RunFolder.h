#pragma once

#include "base/CurrentUser.h"
#include "base/UniqueFd.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// The folder in which the application and sluicer share their run files:
// <passwd home>/.local/share/Quorvel/run of the account that runs the
// application. sluicer runs as root, so the folder is held open and everything
// inside it is opened relative to that descriptor; Quorvel and run must belong
// to the account and must not be links, run must be closed to others (0700),
// and files must already exist directly inside it.
//
// .local and share may be links, as dotfile managers make them, but only
// links that the account or root owns, to a folder that the account or root
// owns: the rule the kernel's protected symlinks apply, so that no other
// account can steer root into a folder of its choosing. The link is read from
// the entry held open after its owner was checked.
class RunFolder {
public:
    enum class Refusal {
        None,
        NoHome,        // the account has no absolute home folder
        Missing,       // a folder on the way does not exist (or cannot be opened)
        NotAFolder,    // something on the way is not a folder, or Quorvel or run is a link
        UntrustedLink, // .local or share is a link of, or to a folder of, another account
        WrongOwner,    // Quorvel or run belongs to another account
        OpenToOthers   // run grants group or other users any access
    };

    struct Opened;
    static Opened open(const UserAccount& owner);

    // The folder's path as built from the home; for messages and for the
    // socket addresses of entryAddress().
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
    // What was refused, for messages: the home as the account gives it, or
    // the path of the step on the way ("<home>/.local", ".../Quorvel/run").
    std::string refusedPath;
};

} // namespace platform

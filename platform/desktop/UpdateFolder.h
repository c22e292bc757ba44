#pragma once

#include "base/UniqueFd.h"
#include "desktop/InstallerFile.h"

#include <optional>
#include <string>

namespace platform {

// Folders that hold one downloaded installer each, below the product's folder.
// The product folder and every update folder must be real folders (not links)
// of this process's effective user; update folders are 0700.
//
// An update folder is held open from its creation on, and every file in it is
// made, renamed, opened and removed through that descriptor, never by a path:
// whatever happens to the names above it, nothing done here lands elsewhere.
class UpdateFolder {
public:
    // Makes the folder with its missing parents (the folder itself 0700 when
    // new); false when it cannot, or when it is a link or someone else's. A
    // folder that the group or others may write to is closed to them: they
    // could rename an update folder and put a link in its place.
    static bool prepareParent(const std::string& folder);

    // Removes every entry of `folder` whose name starts with `prefix` and that
    // is a folder (with all it holds) or a link (the link alone, never what it
    // points to). Files are left alone; failures are ignored.
    static void removeAll(const std::string& folder, const std::string& prefix);

    // Creates <parent>/<name> with mode 0700 and holds it open; nullopt when it
    // exists already or cannot be made ours.
    static std::optional<UpdateFolder> create(const std::string& parent, const std::string& name);

    // The path it was created at, for messages.
    const std::string& path() const { return m_path; }

    // A new file (0600) of that name, open for writing; -1 (errno set) when it
    // exists already, a link included, or cannot be made.
    UniqueFd createFile(const std::string& name) const;
    // Renames a file of the folder, replacing what has the new name; 0 or the errno.
    int rename(const std::string& from, const std::string& to) const;
    void remove(const std::string& name) const;
    bool holdsFile(const std::string& name) const;
    // The folder's regular file of that name, not through a link.
    std::optional<InstallerFile> openInstaller(const std::string& name) const;

private:
    UpdateFolder(UniqueFd fd, std::string path)
        : m_fd(std::move(fd))
        , m_path(std::move(path))
    {
    }

    UniqueFd m_fd;
    std::string m_path;
};

} // namespace platform

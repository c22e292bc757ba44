#pragma once

#include "base/UniqueFd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {

// The deep-clean folder (<product>/<name>) as the elevated copy sees it, which
// takes the path from its arguments, never from the environment. The path is
// opened once from "/", no step through a link (FolderWalk); both folders must
// belong to the invoking user, the product folder writable by nobody else and
// the deep-clean folder closed to others (0700). From then on every check,
// read, delete and create goes through its descriptor, so a link swapped in
// for a folder or a file later steers nothing.
class DeepCleanFolder {
public:
    // nullopt when either folder is missing, reached through a link, not the
    // user's, or open to others as above.
    static std::optional<DeepCleanFolder> open(const std::string& productPath, const std::string& folderName,
        uid_t owner);

    // The token file: a regular file of the folder's owner with one link (not
    // a link itself, and checked before it is opened), modified between 120 s
    // before and 5 s after nowNs, holding exactly `token`; it is deleted then.
    // False for any failed step, the deletion included.
    bool takeToken(const std::string& fileName, const std::string& token, std::int64_t nowNs) const;
    // Deletes a file of the folder when present (a link is deleted as a link).
    void removeFile(const std::string& fileName) const;
    // Creates a new file (never replacing anything) with mode 0600, owned by the
    // folder's owner, and writes content through its descriptor; false when
    // the name is taken or a step fails. A reader may see it empty until the
    // write is through: the launcher reads it once the copy has ended.
    bool createFile(const std::string& fileName, const std::string& content) const;

    int descriptor() const { return m_folder.get(); }

private:
    DeepCleanFolder(UniqueFd folder, uid_t owner, gid_t group);

    UniqueFd m_folder;
    uid_t m_owner;
    gid_t m_group;
};

} // namespace platform

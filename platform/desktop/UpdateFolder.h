#pragma once

#include <string>

namespace platform {

// Folders that hold one downloaded installer each, below the product's folder.
// The product folder and every update folder must be real folders (not links)
// of this process's effective user; update folders are 0700.
class UpdateFolder {
public:
    // Makes the folder with its missing parents (the folder itself 0700 when
    // new); false when it cannot, or when it is a link or someone else's.
    static bool prepareParent(const std::string& folder);

    // Removes every entry of `folder` whose name starts with `prefix` and that
    // is a folder (with all it holds) or a link (the link alone, never what it
    // points to). Files are left alone; failures are ignored.
    static void removeAll(const std::string& folder, const std::string& prefix);

    // Creates <parent>/<name> with mode 0700; its path, or empty when it
    // exists already or cannot be made ours.
    static std::string create(const std::string& parent, const std::string& name);
};

} // namespace platform

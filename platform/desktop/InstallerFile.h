#pragma once

#include "base/UniqueFd.h"

#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// A downloaded installer held open from its check to its start: the bytes that
// were hashed are the bytes that run, whatever later happens at its path.
class InstallerFile {
public:
    // The regular file `name` of the open folder `folder`, opened read-only
    // without following a link; nullopt when it cannot be.
    static std::optional<InstallerFile> openAt(int folder, const std::string& name);

    // Makes the open file readable, writable and runnable by its owner only.
    bool makeOwnerExecutable() const;

    // The next bytes, up to `size`: their count, 0 at the end, -1 on a read error.
    ssize_t read(char* buffer, std::size_t size);

    // Runs the open file with the arguments (the program name first) in a
    // child of its own session that nothing waits for. 0 once the child runs
    // the installer, else the errno of the step that failed (the exec included).
    int startDetached(const std::vector<std::string>& arguments) const;

private:
    explicit InstallerFile(UniqueFd fd)
        : m_fd(std::move(fd))
    {
    }

    UniqueFd m_fd;
};

} // namespace platform

#pragma once

#include "base/UniqueFd.h"

#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {

// A downloaded package held open from its check to its install: the bytes that
// were hashed are the bytes handed to the elevated side, whatever later
// happens at its path.
class InstallerFile {
public:
    // The regular file `name` of the open folder `folder`, opened read-only
    // without following a link; nullopt when it cannot be.
    static std::optional<InstallerFile> openAt(int folder, const std::string& name);

    // Makes the open file readable and writable by its owner only.
    bool makeOwnerOnly() const;

    // The next bytes, up to `size`: their count, 0 at the end, -1 on a read error.
    ssize_t read(char* buffer, std::size_t size);

    // Back to the first byte, for whoever reads it next; false on failure.
    bool rewind() const;
    // The open descriptor, for a child that takes the file as its input.
    int descriptor() const { return m_fd.get(); }

private:
    explicit InstallerFile(UniqueFd fd)
        : m_fd(std::move(fd))
    {
    }

    UniqueFd m_fd;
};

} // namespace platform

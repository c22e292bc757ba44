/*
 * Opens a package once and does all further work on that descriptor, so that checking, changing
 * the mode and handing over concern the same file.
 */
#include "desktop/InstallerFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<InstallerFile> InstallerFile::openAt(int folder, const std::string& name)
{
    UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    // The type is asked of the open descriptor, not the path, so the answer cannot be about
    // another file.
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return InstallerFile(std::move(fd));
}

bool InstallerFile::makeOwnerOnly() const
{
    return ::fchmod(m_fd.get(), 0600) == 0;
}

ssize_t InstallerFile::read(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(m_fd.get(), buffer, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool InstallerFile::rewind() const
{
    return ::lseek(m_fd.get(), 0, SEEK_SET) == 0;
}

} // namespace platform

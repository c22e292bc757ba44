/*
 * Picks the signal before asking for the lease, keeps errno of whichever call failed, and unlocks
 * only what it obtained.
 */
#include "boost/WriteLease.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>

namespace platform {

WriteLease::WriteLease(int fd)
    : m_fd(fd)
{
    if (::fcntl(fd, F_SETSIG, SIGURG) != 0 || ::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
        m_error = errno;
        return;
    }
    m_held = true;
}

WriteLease::~WriteLease()
{
    if (m_held)
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
}

} // namespace platform

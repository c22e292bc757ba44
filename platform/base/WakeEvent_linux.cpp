#include "base/WakeEvent.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

WakeEvent::WakeEvent()
    : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

void WakeEvent::signal() const
{
    const std::uint64_t one = 1;
    // Only fails when the counter would overflow, and then the event is readable anyway.
    [[maybe_unused]] const ssize_t written = ::write(m_fd.get(), &one, sizeof one);
}

bool WakeEvent::clear() const
{
    std::uint64_t count = 0;
    return ::read(m_fd.get(), &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

} // namespace platform

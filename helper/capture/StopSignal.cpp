/*
 * Ties the stop's own event and any added descriptors into one epoll set, so that a wait polls a
 * single descriptor.
 */
#include "capture/StopSignal.h"

#include <sys/epoll.h>

namespace sluicer {

StopSignal::StopSignal()
    : m_set(::epoll_create1(EPOLL_CLOEXEC))
{
    if (!m_event.isValid() || !alsoOn(m_event.fd()))
        m_set.reset();
}

bool StopSignal::alsoOn(int fd) const
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return m_set.isValid() && ::epoll_ctl(m_set.get(), EPOLL_CTL_ADD, fd, &event) == 0;
}

void StopSignal::give()
{
    // Set before the event, so a woken waiter already finds isGiven() true.
    m_given.store(true);
    m_event.signal();
}

} // namespace sluicer

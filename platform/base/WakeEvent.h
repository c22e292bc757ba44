#pragma once

#include "base/UniqueFd.h"

namespace platform {

// An eventfd that wakes a loop blocked in poll(). signal() is safe in a signal
// handler and from any thread; the event stays readable until clear().
class WakeEvent {
public:
    WakeEvent();

    bool isValid() const { return m_fd.isValid(); }
    int fd() const { return m_fd.get(); }
    void signal() const;
    // true when the event was set.
    bool clear() const;

private:
    UniqueFd m_fd;
};

} // namespace platform

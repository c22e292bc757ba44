#pragma once

#include "base/UniqueFd.h"
#include "base/WakeEvent.h"

#include <atomic>

namespace sluicer {

// A stop that any thread, or a signal handler, may give: a flag that a
// receive reads before it waits, and one descriptor that the wait polls. That
// descriptor (an epoll set) becomes readable when the stop is given or when
// any descriptor added with alsoOn() does, and stays so.
class StopSignal {
public:
    StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Without its event and its set the stop could not end a wait.
    bool isValid() const { return m_event.isValid() && m_set.isValid(); }
    int fd() const { return m_set.get(); }
    bool alsoOn(int fd) const;

    // Only a flag and an eventfd write: safe in a signal handler.
    void give();
    bool isGiven() const { return m_given.load(); }

private:
    platform::WakeEvent m_event;
    platform::UniqueFd m_set;
    std::atomic<bool> m_given{false};
};

} // namespace sluicer

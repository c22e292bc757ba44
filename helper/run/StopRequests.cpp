/*
 * Folds the status file and the parent's end into the run flag, and offers a wait that notices all
 * of them. check() looks at once, checkWhenDue() limits how often that happens, and wait() calls
 * it between short polls.
 */
#include "run/StopRequests.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>

namespace sluicer {

StopRequests::StopRequests(RunFlag& runFlag, RunFiles& runFiles, const platform::ProcessWatch& parent)
    : m_runFlag(runFlag)
    , m_runFiles(runFiles)
    , m_parent(parent)
{
}

bool StopRequests::check()
{
    m_lastStatusCheck = std::chrono::steady_clock::now();
    if (m_runFlag.isRunning() && (m_runFiles.stopRequested() || m_parent.hasEnded()))
        m_runFlag.requestStop();
    return m_runFlag.isRunning();
}

bool StopRequests::checkWhenDue()
{
    // The stored time starts at the clock's epoch, so normally the first call is already due.
    if (std::chrono::steady_clock::now() - m_lastStatusCheck >= StatusCheckInterval)
        return check();
    return m_runFlag.isRunning();
}

StopRequests::Wait StopRequests::wait(int fd, std::chrono::milliseconds timeout)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + timeout;
    for (;;) {
        if (!checkWhenDue())
            return Wait::Stopped;
        const auto now = steady_clock::now();
        // A timeout of zero ends here, before `fd` is polled at all.
        if (now >= deadline)
            return Wait::TimedOut;
        // duration_cast rounds down, so the extra millisecond stops a remainder of 0.4 ms from
        // becoming poll(0) and spinning. With 10.4 ms left the slice is 11 ms; with 900 ms left it
        // is capped at 250 ms.
        const auto slice = std::min(duration_cast<milliseconds>(deadline - now) + milliseconds(1), StatusCheckInterval);
        std::array<pollfd, 3> watched = {
            pollfd{m_runFlag.wakeFd(), POLLIN, 0}, pollfd{m_parent.fd(), POLLIN, 0}, pollfd{fd, POLLIN, 0}};
        // The caller's descriptor is last in the array, so a count of 2 leaves it out when there
        // is none.
        const nfds_t count = fd >= 0 ? 3 : 2;
        const int ready = ::poll(watched.data(), count, static_cast<int>(slice.count()));
        if (ready < 0 && errno != EINTR)
            return Wait::TimedOut;
        // The parent's descriptor has fired, so check now instead of waiting until the status
        // check is due.
        if (ready > 0 && watched[1].revents != 0)
            check();
        // Tested before the caller's descriptor, so that a stop wins when both are ready in the
        // same poll.
        if (!m_runFlag.isRunning())
            return Wait::Stopped;
        if (ready > 0 && fd >= 0 && watched[2].revents != 0)
            return Wait::Readable;
    }
}

} // namespace sluicer

/*
 * Clears the run flag before signalling, so a loop woken by the event already sees the stop.
 */
#include "common/RunFlag.h"

namespace sluicer {

void RunFlag::requestStop()
{
    m_running.store(false);
    m_wake.signal();
}

bool RunFlag::markFatal()
{
    bool expected = false;
    // The exchange succeeds only from false to true, so concurrent callers get a single true.
    return m_fatal.compare_exchange_strong(expected, true);
}

} // namespace sluicer

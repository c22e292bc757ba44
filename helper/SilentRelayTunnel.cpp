/*
 * Keeps the plan and a renewal count under one lock, so renewals and the counters can be used from
 * different threads.
 */
#include "SilentRelayTunnel.h"

namespace sluicer {

bool SilentRelayTunnel::openPaths(RelayPlan plan)
{
    const std::lock_guard guard(m_lock);
    m_plan = std::move(plan);
    return true;
}

void SilentRelayTunnel::renew(const SessionRenewal& renewal)
{
    const std::lock_guard guard(m_lock);
    // Counts paths, not calls: a server with two paths adds two, an unknown server or a closed
    // tunnel none.
    for (const RelayPathConfig& path : m_plan.paths) {
        if (path.serverId == renewal.serverId)
            ++m_renewals;
    }
}

void SilentRelayTunnel::close()
{
    const std::lock_guard guard(m_lock);
    m_plan = RelayPlan{};
}

std::size_t SilentRelayTunnel::pathCount() const
{
    const std::lock_guard guard(m_lock);
    return m_plan.paths.size();
}

std::size_t SilentRelayTunnel::renewalCount() const
{
    const std::lock_guard guard(m_lock);
    return m_renewals;
}

} // namespace sluicer

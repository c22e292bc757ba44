/*
 * Keeps a time stamp per flow under one lock. A lookup renews a fresh stamp, so a flow in steady
 * use stays fresh; stale entries stay in the map until they are stamped again or room is needed.
 */
#include "flows/BypassCache.h"

#include <iterator>

namespace sluicer {

bool BypassCache::refreshIfFresh(const FlowKey& key, std::int64_t now)
{
    const std::lock_guard guard(m_lock);
    const auto found = m_seen.find(key);
    // An entry aged exactly FreshMillis is already stale, the same bound that remember() uses for
    // pruning.
    if (found == m_seen.end() || now - found->second >= FreshMillis)
        return false;
    found->second = now;
    return true;
}

void BypassCache::remember(const FlowKey& key, std::int64_t now)
{
    const std::lock_guard guard(m_lock);
    // A known key is restamped before the limit is checked, so a full map is not pruned for it.
    if (const auto found = m_seen.find(key); found != m_seen.end()) {
        found->second = now;
        return;
    }
    if (m_seen.size() >= Limit) {
        for (auto it = m_seen.begin(); it != m_seen.end();)
            it = now - it->second >= FreshMillis ? m_seen.erase(it) : std::next(it);
        // If all 8192 entries are fresh, the map is emptied, which keeps it bounded.
        if (m_seen.size() >= Limit)
            m_seen.clear();
    }
    m_seen[key] = now;
}

std::size_t BypassCache::size() const
{
    const std::lock_guard guard(m_lock);
    return m_seen.size();
}

} // namespace sluicer

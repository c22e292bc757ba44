#pragma once

#include "flows/UdpFlow.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace sluicer {

// Flows judged not to be the game's, so that their packets go on without a
// look at the port owners for two minutes after the last one. Any capture
// thread; one lock of its own.
class BypassCache {
public:
    static constexpr std::int64_t FreshMillis = 120000;
    static constexpr std::size_t Limit = 8192;

    // Whether the flow has a fresh entry; a fresh one is stamped `now` again.
    bool refreshIfFresh(const FlowKey& key, std::int64_t now);
    // Stamps the flow `now`, making room first: stale entries go, and when
    // that is not enough, all of them.
    void remember(const FlowKey& key, std::int64_t now);
    std::size_t size() const;

private:
    mutable std::mutex m_lock;
    std::unordered_map<FlowKey, std::int64_t, FlowKeyHash> m_seen;
};

} // namespace sluicer

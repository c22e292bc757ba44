#pragma once

#include "flows/UdpFlow.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace sluicer {

// The tunnelled UDP flows by key, and the reverse map through which an answer
// of a server finds the flow that last sent to it. One lock guards both; it is
// never held while the caller works on a flow.
class FlowTable {
public:
    static constexpr std::size_t Limit = 4096;
    static constexpr std::int64_t IdleMillis = 60000;

    struct Created {
        std::shared_ptr<UdpFlow> flow; // empty: the table is full
        bool isNew = false;
    };

    // The known flow, its server's answers now going to it; empty when the
    // key is unknown. One look under the lock; the reverse map is looked at
    // and written only when another flow had the answers.
    std::shared_ptr<UdpFlow> findKnown(const FlowKey& key);
    // The known flow, or a new one made by `make` when there is room; either
    // way the server's answers now go to it.
    template<typename Make>
    Created findOrCreate(const FlowKey& key, Make&& make);
    std::shared_ptr<UdpFlow> findByRemote(std::uint32_t remoteAddress, std::uint16_t remotePort) const;
    // Removes flows idle for longer than IdleMillis at `now` (steady ms).
    std::size_t expire(std::int64_t now);
    std::vector<std::shared_ptr<UdpFlow>> snapshot() const;
    void clear();

private:
    static std::uint64_t remoteKey(std::uint32_t address, std::uint16_t port)
    {
        return (std::uint64_t{address} << 16) | port;
    }

    // The server's answers go to `flow` from now on. Under m_lock.
    void takeAnswers(const std::shared_ptr<UdpFlow>& flow);

    mutable std::mutex m_lock;
    std::unordered_map<FlowKey, std::shared_ptr<UdpFlow>, FlowKeyHash> m_flows;
    std::unordered_map<std::uint64_t, std::shared_ptr<UdpFlow>> m_byRemote;
};

template<typename Make>
FlowTable::Created FlowTable::findOrCreate(const FlowKey& key, Make&& make)
{
    Created created;
    const std::lock_guard guard(m_lock);
    if (const auto found = m_flows.find(key); found != m_flows.end()) {
        created.flow = found->second;
    } else {
        if (m_flows.size() >= Limit)
            return created;
        created.flow = make();
        created.isNew = true;
        m_flows.emplace(key, created.flow);
    }
    takeAnswers(created.flow);
    return created;
}

} // namespace sluicer

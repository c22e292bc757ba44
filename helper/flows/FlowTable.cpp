/*
 * Looks up, expires and lists flows held in two maps under one lock. The main map holds each flow
 * by its key; the reverse map names, for each remote address and port, the one flow that gets the
 * answers. A flag on the flow mirrors the reverse map, so a lookup for the flow that already has
 * the answers skips that map. Flows are handed out as shared pointers, so a caller can go on using
 * one after it leaves the table.
 */
#include "flows/FlowTable.h"

namespace sluicer {

std::shared_ptr<UdpFlow> FlowTable::findKnown(const FlowKey& key)
{
    const std::lock_guard guard(m_lock);
    const auto found = m_flows.find(key);
    if (found == m_flows.end())
        return nullptr;
    const std::shared_ptr<UdpFlow>& flow = found->second;
    if (!flow->hasAnswers)
        takeAnswers(flow);
    return flow;
}

void FlowTable::takeAnswers(const std::shared_ptr<UdpFlow>& flow)
{
    // The subscript creates an empty entry for a remote not seen before, which the code below then
    // fills.
    std::shared_ptr<UdpFlow>& answersTo = m_byRemote[remoteKey(flow->remoteAddress, flow->remotePort)];
    if (answersTo == flow)
        return;
    // The former holder's flag must drop, or its next findKnown() would skip taking the answers
    // back.
    if (answersTo)
        answersTo->hasAnswers = false;
    answersTo = flow;
    flow->hasAnswers = true;
}

std::shared_ptr<UdpFlow> FlowTable::findByRemote(std::uint32_t remoteAddress, std::uint16_t remotePort) const
{
    const std::lock_guard guard(m_lock);
    const auto found = m_byRemote.find(remoteKey(remoteAddress, remotePort));
    return found == m_byRemote.end() ? nullptr : found->second;
}

std::size_t FlowTable::expire(std::int64_t now)
{
    const std::lock_guard guard(m_lock);
    std::size_t removed = 0;
    for (auto it = m_flows.begin(); it != m_flows.end();) {
        const UdpFlow& flow = *it->second;
        // Idle for exactly 60000 ms is kept; 60001 ms is removed.
        if (now - flow.lastActivityMillis.load() <= IdleMillis) {
            ++it;
            continue;
        }
        // The server's answers stay with another of its flows if one took over.
        const auto remote = m_byRemote.find(remoteKey(flow.remoteAddress, flow.remotePort));
        // After this erase, another flow to the same server takes the answers at its next
        // findKnown(), as its flag is false.
        if (remote != m_byRemote.end() && remote->second == it->second)
            m_byRemote.erase(remote);
        it = m_flows.erase(it);
        ++removed;
    }
    return removed;
}

std::vector<std::shared_ptr<UdpFlow>> FlowTable::snapshot() const
{
    const std::lock_guard guard(m_lock);
    std::vector<std::shared_ptr<UdpFlow>> flows;
    flows.reserve(m_flows.size());
    for (const auto& [key, flow] : m_flows)
        flows.push_back(flow);
    // The copies keep the flows alive, so the caller can walk them without the lock while the
    // table changes.
    return flows;
}

void FlowTable::clear()
{
    const std::lock_guard guard(m_lock);
    m_flows.clear();
    m_byRemote.clear();
}

} // namespace sluicer

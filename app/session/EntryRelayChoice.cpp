/*
 * Drops the exit and unmeasured relays, then sorts the rest by ping and cuts the list to length.
 */
#include "session/EntryRelayChoice.h"

#include <algorithm>

namespace {

bool isExit(const TunnelPath& candidate, const TunnelPath& exit)
{
    return candidate.serverId == exit.serverId || (candidate.host == exit.host && candidate.udpPort == exit.udpPort);
}

} // namespace

QList<TunnelPath> pickEntryRelays(const QList<TunnelPath>& candidates, const TunnelPath& exit,
                                  const QHash<int, int>& pings, int requested)
{
    // One path is the exit's own: 3 requested leave 2 entries, while 0 gives -1, a length first()
    // must never receive.
    const int wanted = std::min(requested - 1, MaxEntryRelays);
    if (wanted <= 0)
        return {};
    QList<TunnelPath> measured;
    for (const TunnelPath& candidate : candidates) {
        if (!isExit(candidate, exit) && pings.value(candidate.serverId, -1) >= 0)
            measured.append(candidate);
    }
    std::stable_sort(measured.begin(), measured.end(), [&pings](const TunnelPath& a, const TunnelPath& b) {
        // Every id left here has a ping, so the lookup needs no default.
        return pings.value(a.serverId) < pings.value(b.serverId);
    });
    return measured.first(std::min<qsizetype>(wanted, measured.size()));
}

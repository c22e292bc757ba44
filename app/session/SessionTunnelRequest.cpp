/*
 * Builds the tunnel request from a game's profile or, without one, from its folders, and sets how
 * many paths a session asks for.
 */
#include "session/SessionTunnelRequest.h"

#include "games/GameProfiles.h"

namespace {

constexpr int MultipathCount = 3;
constexpr int SinglePathCount = 1;

} // namespace

TunnelRequest sessionTunnelRequest(const GameProfile* profile, const QStringList& processDirs,
                                   bool reconnectGame, const TunnelPath& exit)
{
    TunnelRequest request;
    if (profile != nullptr) {
        request.udpRanges = portRangesText(profile->udpRanges);
        request.tcpRanges = portRangesText(profile->tcpRanges);
        request.processes = profileExecutables(*profile).join(QLatin1Char(','));
        request.processStrict = profile->isApp;
    } else if (!processDirs.isEmpty()) {
        request.processDirs = processDirs.join(QLatin1Char('|'));
        request.processStrict = true;
        request.udpRanges = QLatin1String(WideUdpRanges);
        request.tcpRanges = QLatin1String(WideTcpRanges);
    }
    request.tcpResetExisting = reconnectGame;
    request.exit = exit;
    // Only the request's copy loses its ticket; the caller's exit keeps its own.
    request.exit.ticket = {};
    return request;
}

bool hasCaptureRanges(const TunnelRequest& request)
{
    // Without a profile or folders, sessionTunnelRequest sets neither text.
    return !request.udpRanges.isEmpty() || !request.tcpRanges.isEmpty();
}

int sessionPathCount(bool multipath, bool hasRelayList)
{
    // A count of 3 lets pickEntryRelays return up to 2 entries beside the exit; a count of 1
    // leaves the exit alone.
    return multipath && hasRelayList ? MultipathCount : SinglePathCount;
}

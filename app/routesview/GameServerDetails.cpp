/*
 * Builds three independent lines from the facts and the route selection, each paired with a flag
 * saying whether its text is real data or a placeholder. Nothing is kept between calls: the clock
 * comes in as an argument, so the same inputs give the same lines.
 */
#include "routesview/GameServerDetails.h"

#include "routesview/RelativeTime.h"
#include "routesview/RouteSelection.h"
#include "routesview/RoutesFacts.h"

#include <QStringList>

#include <algorithm>

GameServerDetails GameServerDetails::from(const RoutesFacts& facts, const RouteSelection& selection, qint64 now)
{
    GameServerDetails details;
    details.inUse = inUseLine(facts, selection);
    details.lastConnection = lastConnectionLine(facts, selection, now);
    details.relay = relayLine(selection);
    return details;
}

GameServerDetails::Line GameServerDetails::inUseLine(const RoutesFacts& facts, const RouteSelection& selection)
{
    if (!selection.here)
        return {tr("nenhum servidor ativo"), false};
    if (facts.liveServer.isEmpty())
        return {tr("aguardando o jogo"), false};
    return {facts.liveServer, true};
}

// The server in use reads "agora": the time kept for it is when it appeared.
GameServerDetails::Line GameServerDetails::lastConnectionLine(const RoutesFacts& facts,
                                                              const RouteSelection& selection, qint64 now)
{
    // Takes the first entry that has an address, so the list must be ordered newest first; entries
    // without one are skipped.
    const auto newest = std::find_if(facts.recentServers.cbegin(), facts.recentServers.cend(),
                                     [](const SeenServer& server) { return !server.address.isEmpty(); });
    if (newest == facts.recentServers.cend())
        return {facts.targetHasGame ? tr("nenhuma neste jogo") : tr("nenhum jogo selecionado"), false};
    const bool live = selection.here && newest->address == facts.liveServer;
    QStringList parts{newest->address, live ? RelativeTime::justNow() : RelativeTime::ago(newest->seenAt, now)};
    // Should the age come back empty, dropping it leaves the address alone instead of a trailing
    // separator.
    parts.removeAll(QString());
    return {parts.join(QStringLiteral("  ·  ")), true};
}

GameServerDetails::Line GameServerDetails::relayLine(const RouteSelection& selection)
{
    if (!selection.selected)
        return {tr("sem rota"), false};
    const RouteEntry& relay = *selection.selected;
    // A negative port means there is none, and the host stands alone; 0 would still be appended.
    const QString port = relay.udpPort >= 0 ? QStringLiteral(":%1").arg(relay.udpPort) : QString();
    return {relay.host + port, true};
}

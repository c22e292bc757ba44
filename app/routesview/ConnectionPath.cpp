#include "routesview/ConnectionPath.h"

#include "routesview/RouteLegs.h"
#include "routesview/RouteSelection.h"
#include "routesview/RoutesFacts.h"

#include <algorithm>

ConnectionPath ConnectionPath::from(const RoutesFacts& facts, const RouteSelection& selection, const RouteLegs& legs)
{
    ConnectionPath path;
    path.setLegTexts(facts);
    path.setNodes(facts, selection, legs);
    path.setNews(facts, selection);
    path.setRoutesInUse(facts, selection);
    return path;
}

QString ConnectionPath::toneWord(Tone tone)
{
    switch (tone) {
    case Tone::Good:
        return QStringLiteral("good");
    case Tone::Warning:
        return QStringLiteral("warning");
    case Tone::Quiet:
        break;
    }
    return QStringLiteral("quiet");
}

// A scan clears the pings before it measures them again, so an unmeasured
// first leg is being measured while one runs.
void ConnectionPath::setLegTexts(const RoutesFacts& facts)
{
    relayLegPending = facts.scanning ? tr("medindo...") : tr("sem medição");
    if (facts.probing)
        gameLegPending = tr("calculando...");
    else
        gameLegPending = facts.targetHasGame ? tr("sem medição") : tr("sem jogo");
}

void ConnectionPath::setNodes(const RoutesFacts& facts, const RouteSelection& selection, const RouteLegs& legs)
{
    relayName = selection.used ? selection.used->placeName() : tr("sem rota");
    relayFlag = selection.used ? selection.used->flag : QString();
    relaySublabel = selection.carrying && facts.pathCount > 1 ? tr("relay · %1 caminhos").arg(facts.pathCount)
                                                              : tr("relay");
    // A live server always wins over the one remembered from the last call.
    if (!facts.liveServer.isEmpty())
        serverSublabel = facts.liveServer;
    else
        serverSublabel = legs.remembered ? tr("última chamada") : facts.gameName;
}

// The tunnel's word on the game's TCP connections belongs to the game with the
// route on, so it counts only here; then a faster route, then what the relays
// measure toward.
void ConnectionPath::setNews(const RoutesFacts& facts, const RouteSelection& selection)
{
    if (selection.carrying && !facts.tcpNote.isEmpty()) {
        news = facts.tcpNote;
        newsTone = facts.tcpNoteWarns ? Tone::Warning : Tone::Good;
    } else if (!facts.hint.isEmpty()) {
        news = facts.hint;
        newsTone = Tone::Warning;
    } else {
        news = facts.summary;
        newsTone = Tone::Quiet;
    }
}

// Never a 0: with no path labels yet, or no route listed, each side counts one.
void ConnectionPath::setRoutesInUse(const RoutesFacts& facts, const RouteSelection& selection)
{
    if (selection.here && facts.tunnelStarting)
        routesInUse = tr("ligando o túnel...");
    else if (selection.carrying)
        routesInUse = tr("%1/%2 rotas em uso").arg(std::max(1, facts.pathCount)).arg(std::max(1, facts.routeCount));
    else if (selection.here)
        routesInUse = tr("sem túnel");
    else if (selection.elsewhere)
        routesInUse = tr("rota em uso por %1").arg(facts.sessionGame);
    else
        routesInUse = tr("nenhuma rota em uso");
}

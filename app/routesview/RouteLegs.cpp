#include "routesview/RouteLegs.h"

#include "routesview/RouteSelection.h"
#include "routesview/RoutesFacts.h"

namespace {

// The session's live ping stands for the leg only while the route carries
// the game; before, the relay's scanned figure does, as for any route.
int relayLeg(const RoutesFacts& facts, const RouteSelection& selection)
{
    if (selection.carrying && facts.pingMs >= 0)
        return facts.pingMs;
    return selection.used ? selection.used->pingMs : -1;
}

int gameLeg(const RoutesFacts& facts, const RouteSelection& selection)
{
    if (selection.here)
        return facts.linkLegMs >= 0 ? facts.linkLegMs : -1;
    return selection.selected ? selection.selected->legMs : -1;
}

} // namespace

RouteLegs RouteLegs::from(const RoutesFacts& facts, const RouteSelection& selection)
{
    RouteLegs legs;
    legs.relayMs = relayLeg(facts, selection);
    legs.gameMs = gameLeg(facts, selection);
    legs.remembered = selection.here && facts.linkRemembered && facts.linkGame == facts.gameName;
    if (legs.relayMs >= 0 && legs.gameMs >= 0)
        legs.totalMs = legs.relayMs + legs.gameMs;
    return legs;
}

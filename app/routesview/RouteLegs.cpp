#include "routesview/RouteLegs.h"

#include "routesview/RouteSelection.h"
#include "routesview/RoutesFacts.h"

#include <algorithm>

namespace {

int relayLeg(const RoutesFacts& facts, const RouteSelection& selection)
{
    if (selection.here && facts.pingMs >= 0)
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
    const RouteFigure figure = RouteFigure::from(facts, selection);
    RouteLegs legs;
    legs.relayMs = relayLeg(facts, selection);
    legs.gameMs = gameLeg(facts, selection);
    legs.remembered = selection.here && facts.linkRemembered && facts.linkGame == facts.gameName;
    legs.totalMs = figure.ms;
    legs.basis = figure.basis;
    // The link takes its figure a tick at a time while the ping to the relay
    // moves with every sample: the relay's part is what the figure counted,
    // not the latest sample, so the path never adds up to another number.
    // A leg larger than the whole figure cannot be part of it.
    if (selection.here && figure.ms >= 0 && legs.gameMs >= 0) {
        legs.gameMs = std::min(legs.gameMs, figure.ms);
        legs.relayMs = figure.ms - legs.gameMs;
    }
    return legs;
}

/*
 * Picks the one latency figure for the route and records where it came from. from uses the link's
 * live figure when the route is on here and the scan's estimate otherwise; it never falls back
 * from one to the other, so a missing live figure stays -1 with basis None.
 */
#include "routesview/RouteFigure.h"

#include "routesview/RouteSelection.h"
#include "routesview/RoutesFacts.h"

namespace {

RouteFigure::Basis basisOfLink(const QString& source)
{
    if (source == QLatin1String("eco"))
        return RouteFigure::Basis::GameTraffic;
    if (source == QLatin1String("primeira"))
        return RouteFigure::Basis::FirstAnswer;
    // Any source other than the two above is labelled Sum.
    return RouteFigure::Basis::Sum;
}

// The link's figure counts only for the game on screen, and only once the
// route carries its server (or the link follows the last call's server).
RouteFigure live(const RoutesFacts& facts)
{
    if (facts.linkGame != facts.gameName)
        return {};
    // Checked before linkViaRoute, so a remembered server keeps the LastCall basis even when its
    // figure is -1.
    if (facts.linkRemembered)
        return {facts.linkGameMs, RouteFigure::Basis::LastCall};
    if (!facts.linkViaRoute || facts.linkGameMs < 0)
        return {};
    return {facts.linkGameMs, basisOfLink(facts.linkSource)};
}

RouteFigure estimate(const RouteSelection& selection)
{
    // Both halves are required: a ping of 30 and a leg of 12 give 42, while 30 with no leg gives
    // no figure.
    if (!selection.selected || selection.selected->pingMs < 0 || selection.selected->legMs < 0)
        return {};
    return {selection.selected->pingMs + selection.selected->legMs, RouteFigure::Basis::Estimate};
}

} // namespace

RouteFigure RouteFigure::from(const RoutesFacts& facts, const RouteSelection& selection)
{
    return selection.here ? live(facts) : estimate(selection);
}

QString RouteFigure::basisWord(Basis basis)
{
    switch (basis) {
    case Basis::Estimate:
        return QStringLiteral("estimate");
    case Basis::Sum:
        return QStringLiteral("sum");
    case Basis::GameTraffic:
        return QStringLiteral("game");
    case Basis::FirstAnswer:
        return QStringLiteral("first");
    case Basis::LastCall:
        return QStringLiteral("lastCall");
    case Basis::None:
        break;
    }
    return {};
}

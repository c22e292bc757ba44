/*
 * Derives the page's route state from the facts; the later fields build on here, selected and
 * used, so those are set first.
 */
#include "routesview/RouteSelection.h"

#include "routesview/RoutesFacts.h"

RouteSelection RouteSelection::from(const RoutesFacts& facts)
{
    RouteSelection selection;
    selection.here = facts.routeOnSelectedGame;
    selection.carrying = selection.here && facts.carrying;
    selection.elsewhere = facts.connected && !selection.here;
    selection.selected = facts.selected;
    // When inUse is empty, used equals selected, so pendingSwitch below stays false.
    selection.used = selection.here && facts.inUse ? facts.inUse : facts.selected;
    selection.pendingSwitch = selection.here && !facts.automatic && selection.selected && selection.used
                              && selection.selected->id != selection.used->id;
    return selection;
}

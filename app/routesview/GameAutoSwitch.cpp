/*
 * Works out the switch and its line of text from one set of facts. The first condition that holds
 * picks the text, so a global switch that is off hides the game's own setting.
 */
#include "routesview/GameAutoSwitch.h"

#include "routesview/RoutesFacts.h"

GameAutoSwitch GameAutoSwitch::from(const RoutesFacts& facts)
{
    GameAutoSwitch box;
    box.on = !facts.gameName.isEmpty() && facts.gameAuto;
    box.lit = box.on && facts.autoEnabled;
    if (!facts.autoEnabled)
        box.note = tr("desligado no geral (topo)");
    else if (!box.on)
        box.note = tr("desligado neste jogo");
    else if (facts.routesLoaded && facts.routeCount == 0)
        box.note = tr("ligado, mas sem relays na lista");
    else if (!facts.directNote.isEmpty())
        box.note = facts.directNote;
    else
        box.note = tr("ligado neste jogo");
    return box;
}

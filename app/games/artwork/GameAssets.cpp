#include "artwork/GameAssets.h"

#include <QtGlobal>

// Outside any namespace, as the initialiser's name requires.
static void registerOnce()
{
    Q_INIT_RESOURCE(game_assets);
}

void GameAssets::ensureRegistered()
{
    static const bool registered = [] {
        registerOnce();
        return true;
    }();
    Q_UNUSED(registered)
}

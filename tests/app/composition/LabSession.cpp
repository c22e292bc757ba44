/*
 * Prepares the stored settings that a composition starts from, and drives the route of one that is
 * already made. The two setters share one native per-user store, while the other two methods act
 * only on the Composition passed in.
 */
#include "LabSession.h"

#include "composition/Composition.h"
#include "relays/RouteChoice.h"
#include "settings/AppConfig.h"

#include <QSettings>
#include <QVariantMap>

namespace {

QSettings settingsStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, AppConfig::productName(),
                     AppConfig::productName());
}

} // namespace

void LabSession::turnAutoConnectOff()
{
    settingsStore().setValue(QStringLiteral("autoConnect/enabled"), false);
}

void LabSession::fixRouteForGame(const QString& game, int routeId)
{
    QSettings settings = settingsStore();
    settings.setValue(QStringLiteral("autoConnect/enabled"), true);
    // The whole map is read, changed and written back, so the other games' choices survive. Relay
    // 2 is stored as "manual|2", replacing any earlier entry under the game's key.
    QVariantMap perGame = settings.value(QStringLiteral("routeChoice/perGame")).toMap();
    perGame.insert(RouteChoice::gameKey(game), QStringLiteral("manual|%1").arg(routeId));
    settings.setValue(QStringLiteral("routeChoice/perGame"), perGame);
}

bool LabSession::connectToChosen(Composition& app)
{
    const int routeId = app.choice().selectedId();
    const QVariantMap route = app.routes().byId(routeId);
    if (route.isEmpty())
        return false;
    app.conn().connectTo(routeId, app.routes().routeLabel(routeId), route.value(QStringLiteral("host")).toString(),
                         route.value(QStringLiteral("udpPort")).toInt());
    // True means the connection was asked for, not that it is up.
    return true;
}

void LabSession::stopRoute(Composition& app)
{
    app.conn().disconnect();
    app.capture().stop();
}

/*
 * Decides which route is selected, from the route timings and a choice of automatic or manual.
 * That choice is the app-wide one while no game is set, and the game's own, kept in the settings
 * store, otherwise. Changes to the configuration, the routes or the game all lead to one
 * recompute, which stores the result and announces it.
 */
#include "relays/RouteChoice.h"

#include "relays/RouteModel.h"
#include "relays/RouteRules.h"
#include "settings/AppConfig.h"

#include <QSettings>
#include <QVariantMap>

namespace {

const QString PerGameKey = QStringLiteral("routeChoice/perGame");
const QString ManualPrefix = QStringLiteral("manual|");

// Opened afresh for every read and write, so other writers are seen.
QSettings settingsStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, AppConfig::productName(),
                     AppConfig::productName());
}

} // namespace

RouteChoice::RouteChoice(RouteModel* routes, AppConfig* config, QObject* parent)
    : QObject(parent)
    , m_routes(routes)
    , m_config(config)
    , m_lastAutomatic(config->autoRoute())
{
    const auto follow = [this] { recompute(false); };
    connect(m_config, &AppConfig::autoRouteChanged, this, follow);
    connect(m_config, &AppConfig::manualRouteIdChanged, this, follow);
    connect(m_routes, &RouteModel::bestChanged, this, follow);
    connect(m_routes, &RouteModel::countChanged, this, follow);
    // Every new list republishes, so the pages read the selection again.
    connect(m_routes, &RouteModel::refreshed, this, [this] { recompute(true); });
    recompute(false);
}

RouteChoice::~RouteChoice() = default;

QString RouteChoice::gameKey(const QString& name)
{
    // Case and spacing do not matter: "  Some   Game " and "some game" share one entry.
    return name.simplified().toLower();
}

bool RouteChoice::automatic() const
{
    return m_game.isEmpty() ? m_config->autoRoute() : m_gameAutomatic;
}

int RouteChoice::manualId() const
{
    return m_game.isEmpty() ? m_config->manualRouteId() : m_gameManualId;
}

int RouteChoice::selectedRow() const
{
    return m_selectedId < 0 ? -1 : m_routes->rowOf(m_selectedId);
}

std::int32_t RouteChoice::currentRouteId() const
{
    // Worked out afresh from the current timings, so it need not equal the selection last
    // published.
    return selectRouteId(m_routes->timings(), automatic(), manualId());
}

bool RouteChoice::isListed(int routeId) const
{
    return m_routes->rowOf(routeId) >= 0;
}

void RouteChoice::choose(int routeId)
{
    // An id that is not in the list is ignored and the stored choice stays.
    if (isListed(routeId))
        store(false, routeId);
}

void RouteChoice::setAutomatic(bool on)
{
    int manual = manualId();
    // Switching to manual fixes the route shown now when the stored one is gone.
    if (!on && !isListed(manual) && m_selectedId >= 0)
        manual = m_selectedId;
    store(on, manual);
}

void RouteChoice::store(bool isAutomatic, int routeId)
{
    if (!m_game.isEmpty()) {
        storeForGame(isAutomatic, routeId);
        return;
    }
    // Their change signals recompute; when neither changes nothing is published.
    m_config->setManualRouteId(routeId);
    // Set after the id: were automatic switched off first, the recompute it triggers would select
    // by the old manual id.
    m_config->setAutoRoute(isAutomatic);
}

void RouteChoice::storeForGame(bool isAutomatic, int routeId)
{
    m_gameAutomatic = isAutomatic;
    m_gameManualId = routeId;
    QSettings settings = settingsStore();
    // The whole map is read again and written back, so the entries of other games survive.
    QVariantMap perGame = settings.value(PerGameKey).toMap();
    // Automatic is what a game without an entry gets, so it is stored by removing the entry.
    if (isAutomatic)
        perGame.remove(m_game);
    else
        perGame.insert(m_game, ManualPrefix + QString::number(routeId));
    settings.setValue(PerGameKey, perGame);
    // No configuration signal fires on this path, so the recompute is called directly.
    recompute(false);
}

void RouteChoice::setGame(const QString& name)
{
    const QString key = gameKey(name);
    if (key == m_game)
        return;
    m_game = key;
    // Start from the defaults, so nothing of the previous game's choice carries over when the new
    // one has no entry.
    m_gameAutomatic = true;
    m_gameManualId = -1;
    if (!key.isEmpty()) {
        const QString entry = settingsStore().value(PerGameKey).toMap().value(key).toString();
        // An entry "manual|42" gives manual route 42; a text without the prefix leaves the game
        // automatic.
        if (entry.startsWith(ManualPrefix)) {
            m_gameAutomatic = false;
            m_gameManualId = entry.mid(ManualPrefix.size()).toInt(); // 0 when no number
        }
    }
    recompute(true);
}

void RouteChoice::recompute(bool forced)
{
    const bool isAutomatic = automatic();
    const int id = selectRouteId(m_routes->timings(), isAutomatic, manualId());
    // A change of mode is published even when it leads to the same route.
    if (!forced && id == m_selectedId && isAutomatic == m_lastAutomatic)
        return;
    // Stored before the signal, so listeners that ask for the selection get the new one.
    m_selectedId = id;
    m_lastAutomatic = isAutomatic;
    emit changed();
}

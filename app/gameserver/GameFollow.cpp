#include "gameserver/GameFollow.h"

#include "games/GameDetector.h"
#include "games/GameModel.h"
#include "gameserver/GameLink.h"
#include "gameserver/GameTarget.h"
#include "gameserver/RouteGamePing.h"
#include "relays/RouteChoice.h"
#include "session/ConnectionController.h"

namespace {

const QLatin1String LiveSource("live");
const QLatin1String LastSource("last");

} // namespace

GameFollow::GameFollow(ConnectionController* connection, GameDetector* detector, GameLink* link, GameTarget* target,
                       RouteChoice* choice, GameModel* games, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_detector(detector)
    , m_link(link)
    , m_target(target)
    , m_choice(choice)
    , m_games(games)
{
    // The route choice follows the selected game from the start, before
    // anything else that does.
    m_choice->setGame(m_connection->gameName());
}

GameFollow::~GameFollow() = default;

int GameFollow::directPing() const
{
    return m_link->directMs();
}

int GameFollow::routeGamePing() const
{
    const GameLinkReading reading{m_link->viaRoute(), m_link->mainRemembered(), m_link->game(), m_link->gameSource(),
                                  m_link->gameMs()};
    return ::routeGamePing(reading, m_connection->sessionGame());
}

bool GameFollow::isTargetLive() const
{
    return m_target->source() == LiveSource;
}

void GameFollow::selectRunningGame()
{
    const QString running = m_detector->runningGame();
    if (!running.isEmpty() && !m_connection->isConnected())
        m_connection->selectGame(running);
}

void GameFollow::followSelectedGame()
{
    // The route choice first: a new game is followed only once its route
    // choice is loaded; its live server and session are then recomputed for
    // it, before it is noted used. Each step reads the selection afresh, as
    // the choice's change may have the automatic route select its game.
    m_choice->setGame(m_connection->gameName());
    m_target->setGame(m_connection->gameName());
    refreshLiveServer();
    updateSessionTarget();
    noteGameUsed();
}

void GameFollow::refreshLiveServer()
{
    // The server GameLink sees belongs to the selected game only when it was
    // watching that game, saw it live, and no session of another game is on.
    QString server;
    if (m_link->game() == m_connection->gameName() && !m_link->mainRemembered())
        server = m_link->mainServer();
    if (m_connection->isConnected() && !m_connection->isRouteOnSelectedGame())
        server.clear();
    m_target->setLiveServer(server);
}

void GameFollow::updateSessionTarget()
{
    const bool inSession = m_connection->isRouteOnSelectedGame();
    m_target->setSession(inSession, inSession ? m_connection->serverId() : -1);
}

void GameFollow::rememberTarget()
{
    // GameLink falls back on the remembered server only while no live one is
    // seen, so a live target is never handed back to it.
    m_link->setRememberedGame(m_connection->gameName());
    m_link->setRememberedServer(m_target->source() == LastSource ? m_target->address() : QString());
}

void GameFollow::noteGameUsed()
{
    // Noted as used on each new selection; a deselection forgets the last
    // noted game, so choosing it again notes it again.
    const QString game = m_connection->gameName();
    if (!game.isEmpty() && game != m_lastNotedGame)
        m_games->noteUsed(game);
    m_lastNotedGame = game;
}

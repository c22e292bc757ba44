/*
 * Binds the snapshot's readers to the live controllers. Each lambda keeps a reference to one
 * controller and reads it only when called, so nothing is sampled here. Copies of the result share
 * those references and are bound by the same lifetime rule.
 */
#include "diagnostics/ControllerDiagnostics.h"

#include "games/GameDetector.h"
#include "gameserver/AutoConnect.h"
#include "gameserver/GameLink.h"
#include "relays/RouteModel.h"
#include "session/ConnectionController.h"

DiagnosticSources controllerDiagnosticSources(const ConnectionController& connection, const GameLink& link,
                                              const GameDetector& detector, const AutoConnect& autoConnect,
                                              const RouteModel& routes)
{
    DiagnosticSources sources;
    sources.connection = [&connection] {
        // Filled by position, so the order must match the fields of Connection. Swapping two of
        // the integers would still compile and put, say, the jitter under the loss.
        return DiagnosticSources::Connection{connection.isConnected(), connection.routeLabel(),
                                             connection.pingMs(),      connection.avgPingMs(),
                                             connection.jitterMs(),    connection.lossPct(),
                                             connection.elapsedSec(),  connection.sessionGame(),
                                             connection.gameName(),    connection.error()};
    };
    sources.gameServer = [&link] {
        // Also by position: directMs comes before gameMs.
        return DiagnosticSources::GameServer{link.mainServer(), link.viaRoute(), link.directMs(), link.gameMs()};
    };
    sources.runningGame = [&detector] {
        return DiagnosticSources::RunningGame{detector.runningGame(), detector.runningProcess()};
    };
    sources.autoSwitch = [&autoConnect] {
        return DiagnosticSources::AutoSwitch{autoConnect.isEnabled(), autoConnect.directNote()};
    };
    sources.loadedRoutes = [&routes] { return routes.rowCount(); };
    return sources;
}

#pragma once

#include "TicketRig.h"
#include "latency/PingEngine.h"
#include "session/ConnectionController.h"
#include "session/TunnelPlanner.h"

// What a route session is built on, over a ticket rig, as the composition
// root builds it: a ping engine whose probes answer pingMs at once, the
// planner on the rig's REST client and ticket manager, and the peers that
// hand them, with the rig's tickets, to a ConnectionController. Must outlive
// the controllers built on it.
class SessionParts {
public:
    SessionParts(TicketRig& rig, int pingMs)
        : m_rig(rig)
        , m_ping(answering(pingMs), PingEngine::DefaultStopWait)
        , m_planner(&rig.client(), &rig.manager())
    {
    }

    PingEngine& ping() { return m_ping; }

    ConnectionController::Peers peers(CaptureController* capture = nullptr, AppConfig* config = nullptr,
                                      RouteModel* routes = nullptr, GameModel* games = nullptr)
    {
        return {&m_rig.client(), capture, &m_rig.manager(), &m_planner, &m_ping, config, routes, games};
    }

private:
    static PingProbes answering(int pingMs)
    {
        PingProbes probes;
        probes.icmp = [pingMs](const QString&, int) { return pingMs; };
        probes.tcp = [pingMs](const QString&, int, int) { return pingMs; };
        return probes;
    }

    TicketRig& m_rig;
    PingEngine m_ping;
    TunnelPlanner m_planner;
};

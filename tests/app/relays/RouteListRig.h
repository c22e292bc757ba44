#pragma once

#include "TicketRig.h"
#include "relays/RouteModel.h"

#include <memory>

// A route model on a signed-in REST client against the service stand-in's
// relay list.
class RouteListRig {
public:
    static constexpr char ServersPath[] = "/api/servers";

    explicit RouteListRig(const SettingsSandbox& sandbox)
        : m_service(sandbox)
        , m_model(std::make_unique<RouteModel>(&m_service.client()))
    {
    }

    // Relay `id` at "relay<id>.test", UDP port 40000 + id unless given.
    static TunnelEndpoints::Relay relay(int id, const QString& city, const QString& country,
                                        const QString& region = QStringLiteral("sa"), int udpPort = 0)
    {
        const int port = udpPort > 0 ? udpPort : 40000 + id;
        return {id, quint32(4000 + id), QStringLiteral("relay%1.test").arg(id), port, 41000 + id, 42000 + id,
                region, country, city};
    }

    ServiceStandIn& server() { return m_service.server(); }
    TunnelEndpoints& tunnel() { return m_service.tunnel(); }
    RouteModel& model() { return *m_model; }
    // For tests that watch the model's end.
    std::unique_ptr<RouteModel>& modelSlot() { return m_model; }

    bool settle() { return m_service.settle(); }

    // The model's list becomes these relays.
    bool load(const QList<TunnelEndpoints::Relay>& relays)
    {
        m_service.tunnel().setRelays(relays);
        m_model->reload();
        return settle() && m_model->count() == relays.size();
    }

private:
    TicketRig m_service;
    std::unique_ptr<RouteModel> m_model;
};

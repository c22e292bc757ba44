#pragma once

#include "ServiceStandIn.h"
#include "SettingsSandbox.h"
#include "TunnelEndpoints.h"
#include "service/ApiClient.h"
#include "settings/AppConfig.h"
#include "tickets/TicketManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

// A signed-in REST client against the service stand-in's tunnel endpoints,
// and a ticket manager on it.
class TicketRig {
public:
    static constexpr char TicketsPath[] = "/api/tunnel/tickets";

    explicit TicketRig(const SettingsSandbox& sandbox)
    {
        const bool isListening = m_server.listen();
        Q_ASSERT(isListening);
        m_tunnel = TunnelEndpoints::install(m_server);
        m_tunnel->setRelays(relays(1, 9));
        qputenv("QUORVEL_API_URL", m_server.baseUrl().toUtf8());
        m_config = std::make_unique<AppConfig>(sandbox.path(QStringLiteral("autostart")));
        qunsetenv("QUORVEL_API_URL");
        m_client = std::make_unique<ApiClient>(m_config.get());
        m_client->setToken(QStringLiteral("qv_test"));
        m_manager = std::make_unique<TicketManager>(m_client.get());
    }

    // Relays first..last on loopback, relay ids 4000 above their serverIds.
    static QList<TunnelEndpoints::Relay> relays(int first, int last, quint16 httpPort = 0)
    {
        QList<TunnelEndpoints::Relay> table;
        for (int id = first; id <= last; ++id)
            table.append({id, quint32(4000 + id), QStringLiteral("127.0.0.1"), 40000 + id, 41000 + id, httpPort,
                          QStringLiteral("Region"), QStringLiteral("BR")});
        return table;
    }

    ServiceStandIn& server() { return m_server; }
    TunnelEndpoints& tunnel() { return *m_tunnel; }
    ApiClient& client() { return *m_client; }
    TicketManager& manager() { return *m_manager; }

    // Every request answered and its callback run.
    bool settle() { return QTest::qWaitFor([this] { return m_client->pendingCount() == 0; }, 15000); }

    QList<RecordedRequest> ticketRequests() const { return m_server.requestsTo("POST", TicketsPath); }

    // The ids one recorded ticket request asked for.
    static QList<int> askedIds(const RecordedRequest& request)
    {
        QList<int> ids;
        for (const QJsonValue& id : request.json().object().value(QStringLiteral("servers")).toArray())
            ids.append(id.toInt());
        return ids;
    }

    // ensure, waited for; the completion's verdict, or nothing when it never came.
    std::optional<bool> ensure(int channel, const QList<int>& ids)
    {
        std::optional<bool> verdict;
        m_manager->ensure(channel, ids, [&verdict](bool ok) { verdict = ok; });
        settle();
        return verdict;
    }

private:
    ServiceStandIn m_server;
    TunnelEndpoints* m_tunnel = nullptr;
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<TicketManager> m_manager;
};

#pragma once

#include "GamesEndpoints.h"
#include "ServiceStandIn.h"
#include "SettingsSandbox.h"
#include "service/ApiClient.h"
#include "settings/AppConfig.h"

#include <QTest>

#include <memory>

// A REST client pointed at a stand-in that serves the game list.
class ServiceRig {
public:
    explicit ServiceRig(const SettingsSandbox& sandbox)
    {
        const bool isListening = m_server.listen();
        Q_ASSERT(isListening);
        m_games = GamesEndpoints::install(m_server);
        // The variable is set just while AppConfig is constructed, so a configuration built later
        // in the process does not pick up this address.
        qputenv("QUORVEL_API_URL", m_server.baseUrl().toUtf8());
        m_config = std::make_unique<AppConfig>(sandbox.path(QStringLiteral("autostart")));
        qunsetenv("QUORVEL_API_URL");
        m_client = std::make_unique<ApiClient>(m_config.get());
    }

    ServiceStandIn& server() { return m_server; }
    GamesEndpoints& games() { return *m_games; }
    ApiClient& client() { return *m_client; }

    // Every request answered and its callback run.
    bool settle() { return QTest::qWaitFor([this] { return m_client->pendingCount() == 0; }, 15000); }

private:
    ServiceStandIn m_server;
    GamesEndpoints* m_games = nullptr;
    // Declared before the client, which is given a raw pointer to it: members are destroyed in
    // reverse order.
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<ApiClient> m_client;
};

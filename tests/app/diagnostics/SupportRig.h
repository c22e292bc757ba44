/*
 * Starts a local service and points a client at it through an environment variable that is set
 * only while AppConfig is constructed. Members are declared in dependency order, so destruction
 * takes the client first, then the config it points to, then the server.
 */
#pragma once

#include "ServiceStandIn.h"
#include "SettingsSandbox.h"
#include "SupportEndpoints.h"
#include "service/ApiClient.h"
#include "settings/AppConfig.h"

#include <QTest>

#include <memory>

// A signed-in REST client against the service stand-in's support endpoints.
class SupportRig {
public:
    explicit SupportRig(const SettingsSandbox& sandbox)
    {
        // listen() is called outside the assertion because Q_ASSERT doesn't evaluate its argument
        // in builds without debug checks.
        const bool isListening = m_server.listen();
        Q_ASSERT(isListening);
        m_support = SupportEndpoints::install(m_server);
        qputenv("QUORVEL_API_URL", m_server.baseUrl().toUtf8());
        m_config = std::make_unique<AppConfig>(sandbox.path(QStringLiteral("autostart")));
        qunsetenv("QUORVEL_API_URL");
        m_client = std::make_unique<ApiClient>(m_config.get());
        m_client->setToken(QStringLiteral("qv_test"));
    }

    ServiceStandIn& server() { return m_server; }
    SupportEndpoints& support() { return *m_support; }
    ApiClient& client() { return *m_client; }
    bool settle() { return QTest::qWaitFor([this] { return m_client->pendingCount() == 0; }, 15000); }

private:
    ServiceStandIn m_server;
    SupportEndpoints* m_support = nullptr;
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<ApiClient> m_client;
};

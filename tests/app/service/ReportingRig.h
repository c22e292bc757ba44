#pragma once

#include "ManualAppClock.h"
#include "ReportingEndpoints.h"
#include "ServiceStandIn.h"
#include "service/ApiClient.h"
#include "settings/AppConfig.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The service stand-in with its reporting endpoints, a REST client that talks
// to it, and the clock a reporter records on. Made inside a SettingsSandbox,
// so the client's settings are the sandbox's.
class ReportingRig {
public:
    static constexpr char Version[] = "0.4.13";

    ReportingRig() { QCoreApplication::setApplicationVersion(QString::fromLatin1(Version)); }

    bool isListening() const { return m_listening; }
    ServiceStandIn& standIn() { return m_standIn; }
    ReportingEndpoints& endpoints() { return *m_endpoints; }
    ApiClient& api() { return m_api; }
    ManualAppClock& clock() { return m_clock; }

    void signIn() { m_api.setToken(QStringLiteral("token-of-a-signed-in-user")); }
    void signOut() { m_api.setToken(QString()); }

    // JSON text with sorted keys, so a table row can spell out a whole object.
    static QByteArray compact(const QJsonObject& object)
    {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    // Lets the event loop turn until every request sent has had its reply;
    // replies that send again are waited for too.
    bool waitForReplies() { return QTest::qWaitFor([this] { return m_api.pendingCount() == 0; }, 10000); }

private:
    static bool listenAndPointClientsAt(ServiceStandIn& standIn)
    {
        if (!standIn.listen())
            return false;
        qputenv("QUORVEL_API_URL", standIn.baseUrl().toUtf8());
        return true;
    }

    ServiceStandIn m_standIn;
    ReportingEndpoints* m_endpoints = ReportingEndpoints::install(m_standIn);
    bool m_listening = listenAndPointClientsAt(m_standIn);
    AppConfig m_config;
    ApiClient m_api{&m_config};
    ManualAppClock m_clock;
};

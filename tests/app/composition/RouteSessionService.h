#pragma once

#include "AuthEndpoints.h"
#include "ServiceStandIn.h"
#include "TunnelEndpoints.h"
#include "composition/Composition.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

// The service's side of route sessions for the composition's tests: two
// relays (1 São Paulo, 2 Miami) whose UDP port is one loopback socket, session
// starts answered with increasing ids and that relay, and end records taken.
class RouteSessionService {
public:
    static inline const QString StartPath = QStringLiteral("/api/connections/start");

    RouteSessionService(ServiceStandIn& standIn, AuthEndpoints& accounts, int firstConnectionId)
        : m_nextConnectionId(firstConnectionId)
    {
        m_relay.bind(QHostAddress::LocalHost);
        const quint16 relayPort = m_relay.localPort();
        TunnelEndpoints* tunnel = TunnelEndpoints::install(standIn);
        tunnel->setRelays({{1, 4001, QStringLiteral("127.0.0.1"), relayPort, 0, 0, QStringLiteral("sa"),
                            QStringLiteral("BR"), QStringLiteral("São Paulo")},
                           {2, 4002, QStringLiteral("127.0.0.1"), relayPort, 0, 0, QStringLiteral("na"),
                            QStringLiteral("US"), QStringLiteral("Miami")}});
        tunnel->useAccounts(accounts);
        standIn.setDefaultHandler("POST", StartPath, [this, relayPort](const RecordedRequest&) {
            return ScriptedReply::json(200, QJsonObject{
                {QStringLiteral("connection"), QJsonObject{{QStringLiteral("id"), m_nextConnectionId++}}},
                {QStringLiteral("server"), QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                                       {QStringLiteral("udpPort"), relayPort}}}});
        });
        standIn.setDefaultHandler("POST", QStringLiteral("/api/connections/*/end"),
                                  [](const RecordedRequest&) { return ScriptedReply::json(200, QJsonObject{}); });
    }

    quint16 relayPort() const { return m_relay.localPort(); }
    // The id the next session start is given.
    int nextConnectionId() const { return m_nextConnectionId; }

    // Signs the demo user in and waits until the relay list and every request
    // it set off are done.
    static bool signIn(Composition& composition)
    {
        QSignalSpy loaded(&composition.routes(), &RouteModel::refreshed);
        composition.auth().login(AuthEndpoints::demoEmail(), AuthEndpoints::demoPassword());
        return QTest::qWaitFor([&] { return composition.auth().authenticated() && !loaded.isEmpty(); })
            && QTest::qWaitFor([&] { return composition.api().pendingCount() == 0; });
    }

private:
    QUdpSocket m_relay;
    int m_nextConnectionId;
};

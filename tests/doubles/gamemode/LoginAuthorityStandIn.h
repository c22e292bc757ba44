#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>

// polkit's authority and logind on a private bus, as far as the check of the
// administrator prompt asks them, served from the test's own thread: every
// call is recorded, and any call that would change the authority (an agent
// offered for the session) is refused as the real one does while another
// agent holds the session.
class LoginAuthorityStandIn : public QDBusVirtualObject {
public:
    struct Options {
        // polkit owns its name on the bus.
        bool polkit = true;
        // logind owns its name on the bus.
        bool logind = true;
        // logind knows the process's session; else, whether the user's
        // display runs in one.
        bool sessionOfItsOwn = true;
        bool displaySession = false;
    };

    LoginAuthorityStandIn(const QString& busAddress, Options options);
    ~LoginAuthorityStandIn() override;
    LoginAuthorityStandIn(const LoginAuthorityStandIn&) = delete;
    LoginAuthorityStandIn& operator=(const LoginAuthorityStandIn&) = delete;

    bool isServing() const { return m_serving; }
    // The members called, in order.
    QStringList calls() const { return m_calls; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage answer(const QDBusMessage& message) const;

    Options m_options;
    QString m_connectionName;
    QDBusConnection m_bus;
    bool m_serving = false;
    QStringList m_calls;
};

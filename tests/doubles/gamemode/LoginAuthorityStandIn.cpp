/*
 * Serves the object tree under /org/freedesktop on the given bus, answering from fixed values that
 * the options choose between. The constructor connects, registers the tree and then claims the
 * service names, so the objects are there before a caller can find them by name. Calls under the
 * tree reach handleMessage, which records the member and sends the reply that answer builds. That
 * choice goes by member name and object path; interface and arguments are not looked at.
 */
#include "LoginAuthorityStandIn.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUuid>

namespace {

const QString PolkitService = QStringLiteral("org.freedesktop.PolicyKit1");
const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString ServedTree = QStringLiteral("/org/freedesktop");
const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");
const QString UserPath = QStringLiteral("/org/freedesktop/login1/user/_1000");
const QString PolkitPath = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");

// logind's User.Display: the session's id and its object.
struct DisplaySession {
    QString id;
    QDBusObjectPath path;
};

} // namespace

Q_DECLARE_METATYPE(DisplaySession)

static QDBusArgument& operator<<(QDBusArgument& argument, const DisplaySession& display)
{
    // The begin and end make one D-Bus structure, signature (so), of the two fields; without them
    // they would travel as separate values.
    argument.beginStructure();
    argument << display.id << display.path;
    argument.endStructure();
    return argument;
}

static const QDBusArgument& operator>>(const QDBusArgument& argument, DisplaySession& display)
{
    argument.beginStructure();
    argument >> display.id >> display.path;
    argument.endStructure();
    return argument;
}

// The random suffix keeps instances apart: connectToBus returns the existing connection when a
// name is already in use. m_connectionName has to stay declared before m_bus, which is initialised
// from it.
LoginAuthorityStandIn::LoginAuthorityStandIn(const QString& busAddress, Options options)
    : m_options(options)
    , m_connectionName(QStringLiteral("authorities-") + QUuid::createUuid().toString(QUuid::Id128))
    , m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName))
{
    // Needed before the first reply that carries a DisplaySession, since QtDBus cannot marshal an
    // unregistered type.
    qDBusRegisterMetaType<DisplaySession>();
    if (!m_bus.isConnected() || !m_bus.registerVirtualObject(ServedTree, this, QDBusConnection::SubPath))
        return;
    // A service switched off counts as success: with polkit false and logind true, owning logind's
    // name is enough.
    m_serving = (!m_options.logind || m_bus.registerService(LogindService))
        && (!m_options.polkit || m_bus.registerService(PolkitService));
}

LoginAuthorityStandIn::~LoginAuthorityStandIn()
{
    m_bus.unregisterService(PolkitService);
    m_bus.unregisterService(LogindService);
    m_bus.unregisterObject(ServedTree, QDBusConnection::UnregisterTree);
    // QtDBus keeps the connection under its name, so destroying m_bus alone would leave it open.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool LoginAuthorityStandIn::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    m_calls << message.member();
    connection.send(answer(message));
    // True tells QtDBus the message is dealt with, errors included, so it sends no reply of its
    // own.
    return true;
}

QDBusMessage LoginAuthorityStandIn::answer(const QDBusMessage& message) const
{
    const QString member = message.member();
    if (member == QLatin1String("Get")) {
        if (message.path() == UserPath) {
            // A D-Bus object path may not be empty, so no session is an empty id with the root
            // path.
            const DisplaySession display = m_options.displaySession
                ? DisplaySession{QStringLiteral("c7"), QDBusObjectPath(SessionPath)}
                : DisplaySession{QString(), QDBusObjectPath(QStringLiteral("/"))};
            return message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(display))));
        }
        const QString value = message.path() == SessionPath ? QStringLiteral("c7")
            : message.path() == PolkitPath                  ? QStringLiteral("js")
                                                            : QString();
        return message.createReply(QVariant::fromValue(QDBusVariant(value)));
    }
    if (member == QLatin1String("GetUser"))
        return message.createReply(QVariant::fromValue(QDBusObjectPath(UserPath)));
    if (member == QLatin1String("GetSessionByPID")) {
        if (!m_options.sessionOfItsOwn)
            return message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                                            QStringLiteral("PID does not belong to any known session"));
        return message.createReply(QVariant::fromValue(QDBusObjectPath(SessionPath)));
    }
    // Every member not matched above ends here.
    return message.createErrorReply(QStringLiteral("org.freedesktop.PolicyKit1.Error.Failed"),
                                    QStringLiteral("An authentication agent already exists for the given subject"));
}

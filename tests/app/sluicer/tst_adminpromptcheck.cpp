// Whether an administrator prompt can be shown, asked of a polkit authority
// and a logind that answer on a bus of the test's own.
#include "PrivateSessionBus.h"
#include "sluicer/AdminPromptCheck.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString PolkitService = QStringLiteral("org.freedesktop.PolicyKit1");
const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");
const QString UserPath = QStringLiteral("/org/freedesktop/login1/user/_1000");

// logind's User.Display: the session's id and its object.
struct DisplaySession {
    QString id;
    QDBusObjectPath path;
};

enum class Agent {
    Registered,  // another agent holds the session
    None,        // the session has none
    OddRefusal,  // the authority refuses for a reason of its own
};

// polkit and logind as far as the check asks them: each call is recorded,
// with the session an agent was offered for.
class FakeAuthorities : public QDBusVirtualObject {
public:
    // A session of the process's own, and one the user's display runs in.
    bool hasSession = true;
    bool hasDisplay = false;
    Agent agent = Agent::Registered;
    QStringList calls;
    QString offeredKind;
    QString offeredSession;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls << message.member();
        connection.send(answer(message));
        return true;
    }

private:
    QDBusMessage answer(const QDBusMessage& message)
    {
        const QString member = message.member();
        if (member == QLatin1String("Get")) {
            if (message.path() == UserPath) {
                const DisplaySession display = hasDisplay ? DisplaySession{QStringLiteral("c7"), QDBusObjectPath(SessionPath)}
                                                          : DisplaySession{QString(), QDBusObjectPath(QStringLiteral("/"))};
                return message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(display))));
            }
            const QString value = message.path() == SessionPath ? QStringLiteral("c7") : QStringLiteral("js");
            return message.createReply(QVariant::fromValue(QDBusVariant(value)));
        }
        if (member == QLatin1String("GetUser"))
            return message.createReply(QVariant::fromValue(QDBusObjectPath(UserPath)));
        if (member == QLatin1String("GetSessionByPID")) {
            if (!hasSession)
                return message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                                                QStringLiteral("PID does not belong to any known session"));
            return message.createReply(QVariant::fromValue(QDBusObjectPath(SessionPath)));
        }
        if (member == QLatin1String("RegisterAuthenticationAgent")) {
            const QDBusArgument subject = message.arguments().value(0).value<QDBusArgument>();
            QVariantMap details;
            subject.beginStructure();
            subject >> offeredKind >> details;
            subject.endStructure();
            offeredSession = details.value(QStringLiteral("session-id")).toString();
            if (agent == Agent::Registered)
                return message.createErrorReply(QStringLiteral("org.freedesktop.PolicyKit1.Error.Failed"),
                    QStringLiteral("An authentication agent already exists for the given subject"));
            if (agent == Agent::OddRefusal)
                return message.createErrorReply(QStringLiteral("org.freedesktop.PolicyKit1.Error.Failed"),
                    QStringLiteral("Cannot determine the session the caller is in"));
        }
        return message.createReply();
    }
};

enum class Fault { None, NoTool, ToolNotExecutable, NoAuthority, NoSession, DisplaySessionOnly, NoBus };

} // namespace

Q_DECLARE_METATYPE(DisplaySession)
Q_DECLARE_METATYPE(Agent)

QDBusArgument& operator<<(QDBusArgument& argument, const DisplaySession& display)
{
    argument.beginStructure();
    argument << display.id << display.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DisplaySession& display)
{
    argument.beginStructure();
    argument >> display.id >> display.path;
    argument.endStructure();
    return argument;
}
Q_DECLARE_METATYPE(Fault)

class AdminPromptCheckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void aCheckAskedForMeanwhileFollows();

private:
    PrivateSessionBus m_bus;
    QTemporaryDir m_folder;
};

void AdminPromptCheckTest::initTestCase()
{
    qDBusRegisterMetaType<DisplaySession>();
    QVERIFY2(!m_bus.address().isEmpty(), "dbus-daemon did not start");
    QVERIFY(m_folder.isValid());
}

void AdminPromptCheckTest::answers_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Agent>("agent");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("calls");

    const QStringList asked{QStringLiteral("Get"), QStringLiteral("GetSessionByPID"), QStringLiteral("Get"),
                            QStringLiteral("RegisterAuthenticationAgent")};
    QTest::newRow("an agent holds the session") << Fault::None << Agent::Registered << AdminPromptCheck::Available << asked;
    // The offer accepted is withdrawn at once, leaving the session as it was.
    QTest::newRow("no agent") << Fault::None << Agent::None << AdminPromptCheck::NoAgent
                              << asked + QStringList{QStringLiteral("UnregisterAuthenticationAgent")};
    QTest::newRow("refused for another reason") << Fault::None << Agent::OddRefusal << AdminPromptCheck::AgentUnknown << asked;
    QTest::newRow("no elevation tool") << Fault::NoTool << Agent::Registered << AdminPromptCheck::NoTool << QStringList();
    QTest::newRow("tool not executable") << Fault::ToolNotExecutable << Agent::Registered << AdminPromptCheck::NoTool
                                         << QStringList();
    QTest::newRow("no polkit on the bus") << Fault::NoAuthority << Agent::Registered << AdminPromptCheck::NoAuthority
                                          << QStringList();
    QTest::newRow("no bus") << Fault::NoBus << Agent::Registered << AdminPromptCheck::NoAuthority << QStringList();
    QTest::newRow("in no login session") << Fault::NoSession << Agent::Registered << AdminPromptCheck::NoSession
                                         << asked.mid(0, 2) + QStringList{QStringLiteral("GetUser"), QStringLiteral("Get")};
    // A program the desktop starts in a scope of the user's service manager:
    // polkit, and the check, take the session of the user's display.
    QTest::newRow("in the display's session") << Fault::DisplaySessionOnly << Agent::Registered
        << AdminPromptCheck::Available
        << asked.mid(0, 2) + QStringList{QStringLiteral("GetUser"), QStringLiteral("Get"),
                                         QStringLiteral("RegisterAuthenticationAgent")};
}

void AdminPromptCheckTest::answers()
{
    QFETCH(Fault, fault);
    QFETCH(Agent, agent);
    QFETCH(QString, state);
    QFETCH(QStringList, calls);

    const QString connectionName = QStringLiteral("authorities-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), connectionName);
    QVERIFY(bus.isConnected());
    FakeAuthorities authorities;
    authorities.agent = agent;
    authorities.hasSession = fault != Fault::NoSession && fault != Fault::DisplaySessionOnly;
    authorities.hasDisplay = fault == Fault::DisplaySessionOnly;
    QVERIFY(bus.registerVirtualObject(QStringLiteral("/org/freedesktop"), &authorities, QDBusConnection::SubPath));
    QVERIFY(bus.registerService(LogindService));
    if (fault != Fault::NoAuthority)
        QVERIFY(bus.registerService(PolkitService));

    const QString tool = m_folder.filePath(QStringLiteral("pkexec"));
    QFile file(tool);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(file.setPermissions(fault == Fault::ToolNotExecutable ? QFile::ReadOwner
                                                                  : QFile::ReadOwner | QFile::ExeOwner));
    AdminPromptCheck::Settings settings;
    settings.tool = fault == Fault::NoTool ? m_folder.filePath(QStringLiteral("missing")) : tool;
    settings.busAddress = fault == Fault::NoBus ? QStringLiteral("unix:path=") + m_folder.filePath(QStringLiteral("nobus"))
                                                : m_bus.address();
    {
        AdminPromptCheck check(settings);
        QCOMPARE(check.state(), AdminPromptCheck::Checking);
        QSignalSpy changed(&check, &AdminPromptCheck::stateChanged);
        check.start();
        QVERIFY(changed.wait(10000));
        QCOMPARE(check.state(), state);
    }
    QCOMPARE(authorities.calls, calls);
    if (calls.contains(QStringLiteral("RegisterAuthenticationAgent"))) {
        QCOMPARE(authorities.offeredKind, QStringLiteral("unix-session"));
        QCOMPARE(authorities.offeredSession, QStringLiteral("c7"));
    }
    bus.unregisterService(PolkitService);
    bus.unregisterService(LogindService);
    bus.unregisterObject(QStringLiteral("/org/freedesktop"), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(connectionName);
}

// "Check again" pressed while a check waits on the bus: a second check
// follows the first, and no answer is lost.
void AdminPromptCheckTest::aCheckAskedForMeanwhileFollows()
{
    const QString connectionName = QStringLiteral("authorities-again");
    QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), connectionName);
    FakeAuthorities authorities;
    authorities.agent = Agent::None;
    QVERIFY(bus.registerVirtualObject(QStringLiteral("/org/freedesktop"), &authorities, QDBusConnection::SubPath));
    QVERIFY(bus.registerService(LogindService));
    QVERIFY(bus.registerService(PolkitService));

    AdminPromptCheck check({QStringLiteral("/bin/sh"), m_bus.address()});
    check.start();
    check.start();
    QTRY_COMPARE(authorities.calls.count(QStringLiteral("UnregisterAuthenticationAgent")), 2);
    QTRY_COMPARE(check.state(), AdminPromptCheck::NoAgent);
    bus.unregisterService(PolkitService);
    bus.unregisterService(LogindService);
    bus.unregisterObject(QStringLiteral("/org/freedesktop"), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(connectionName);
}

QTEST_GUILESS_MAIN(AdminPromptCheckTest)
#include "tst_adminpromptcheck.moc"

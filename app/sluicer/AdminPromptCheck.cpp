/*
 * Finds out whether an administrator prompt can be shown, by testing in turn the tool, the system
 * bus, polkit and the login session; the first one missing names the state. The tests block on
 * D-Bus, so start() runs them on a worker thread and finish() takes the result back on the
 * object's own thread, where the state and the two flags are kept. Calls to start() during a check
 * are folded into one further check.
 */
#include "sluicer/AdminPromptCheck.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

namespace {

const QString PolkitService = QStringLiteral("org.freedesktop.PolicyKit1");
const QString PolkitPath = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
const QString PolkitInterface = QStringLiteral("org.freedesktop.PolicyKit1.Authority");
const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString LogindSession = QStringLiteral("org.freedesktop.login1.Session");
const QString LogindUser = QStringLiteral("org.freedesktop.login1.User");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Connection names are shared by the whole process: connecting under a name in use hands back the
// existing connection, and closing it would cut off the other user. The counter keeps each check's
// name its own.
QAtomicInteger<quint32> connectionCount;

// A connection of the check's own, closed when the check ends.
class CheckBus {
public:
    explicit CheckBus(const QString& address)
        : m_name(QStringLiteral("quorvel-admin-prompt-%1").arg(connectionCount.fetchAndAddRelaxed(1)))
        , m_bus(address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, m_name)
                                  : QDBusConnection::connectToBus(address, m_name))
    {
    }
    ~CheckBus() { QDBusConnection::disconnectFromBus(m_name); }
    CheckBus(const CheckBus&) = delete;
    CheckBus& operator=(const CheckBus&) = delete;

    bool isConnected() const { return m_bus.isConnected(); }
    // Waits for the reply on the calling thread, for at most timeoutMs. One check makes up to four
    // such calls (BackendName, GetSessionByPID, GetUser, Display), so a silent bus can hold it for
    // about four timeouts.
    QDBusMessage call(const QDBusMessage& message, int timeoutMs) const
    {
        return m_bus.call(message, QDBus::Block, timeoutMs);
    }

private:
    QString m_name;
    QDBusConnection m_bus;
};

QDBusMessage propertyGet(const QString& service, const QString& path, const QString& interface,
                         const QString& property)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, PropertiesInterface, QStringLiteral("Get"));
    message << interface << property;
    return message;
}

// A property's value; invalid when the call fails.
QVariant logindProperty(const CheckBus& bus, const QString& path, const QString& interface, const QString& name,
                        int timeoutMs)
{
    const QDBusMessage reply = bus.call(propertyGet(LogindService, path, interface, name), timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps each value in a D-Bus variant, which is taken off here so callers see the plain
    // value.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

// The object logind's manager names for a process or a user; empty when none.
QString logindObject(const CheckBus& bus, const QString& method, uint id, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(LogindService, LogindPath, LogindManager, method);
    // Must stay unsigned: both logind methods take a D-Bus uint32, and a signed int would be sent
    // with another signature.
    call << id;
    const QDBusMessage reply = bus.call(call, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
}

// The login session polkit takes this process for, as polkit finds it: the
// process's own, else the one the user's display runs in (a program the
// desktop starts in a scope of the user's service manager is in no session
// of its own); empty when there is neither.
QString loginSession(const CheckBus& bus, int timeoutMs)
{
    const QString own = logindObject(bus, QStringLiteral("GetSessionByPID"),
                                     static_cast<uint>(QCoreApplication::applicationPid()), timeoutMs);
    // A session object was found, so its Id is the answer even when reading it fails; the display
    // is not tried then.
    if (!own.isEmpty())
        return logindProperty(bus, own, LogindSession, QStringLiteral("Id"), timeoutMs).toString();
    const QString user = logindObject(bus, QStringLiteral("GetUser"), ::getuid(), timeoutMs);
    if (user.isEmpty())
        return {};
    // (so): the session's id, empty when the user has no display, and its object.
    const QVariant display = logindProperty(bus, user, LogindUser, QStringLiteral("Display"), timeoutMs);
    // Qt hands over a structure it has no registered type for as a QDBusArgument. An invalid
    // variant from a failed call does not convert either and ends here.
    if (!display.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = display.value<QDBusArgument>();
    QString id;
    QDBusObjectPath path;
    // The fields must be read in the order they are sent, id first. The path is read only to
    // complete the structure.
    argument.beginStructure();
    argument >> id >> path;
    argument.endStructure();
    return id;
}

} // namespace

const QString AdminPromptCheck::Checking = QStringLiteral("checking");
const QString AdminPromptCheck::Available = QStringLiteral("available");
const QString AdminPromptCheck::NoTool = QStringLiteral("noTool");
const QString AdminPromptCheck::NoBus = QStringLiteral("noBus");
const QString AdminPromptCheck::NoAuthority = QStringLiteral("noAuthority");
const QString AdminPromptCheck::NoSession = QStringLiteral("noSession");
const QString AdminPromptCheck::NoAgent = QStringLiteral("noAgent");

AdminPromptCheck::AdminPromptCheck(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    // A pool of its own lets the destructor wait for this check alone.
    m_pool.setMaxThreadCount(1);
}

AdminPromptCheck::~AdminPromptCheck()
{
    // Holds destruction until a running check returns, which the call timeouts bound. Its result
    // is then dropped, because the continuation is tied to this object.
    m_pool.waitForDone();
}

void AdminPromptCheck::start()
{
    // Three calls during one check still lead to a single repeat, which sees whatever changed
    // after the first had begun.
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    // The worker gets a copy of the settings and calls a static function, so it touches no member
    // and needs no lock.
    QtConcurrent::run(&m_pool, [settings = m_settings] { return check(settings); })
        .then(this, [this](const QString& state) { finish(state); });
}

void AdminPromptCheck::finish(const QString& state)
{
    // Cleared before anything else, or the start() below would only set m_again once more and no
    // check would run again.
    m_running = false;
    if (state != m_state) {
        m_state = state;
        emit stateChanged();
    }
    if (m_again) {
        m_again = false;
        start();
    }
}

QString AdminPromptCheck::check(const Settings& settings)
{
    const QFileInfo tool(settings.tool);
    if (!tool.isFile() || !tool.isExecutable())
        return NoTool;
    const CheckBus bus(settings.busAddress);
    if (!bus.isConnected())
        return NoBus;
    // A property read: polkit answers it without a side effect.
    const QDBusMessage backend = bus.call(
        propertyGet(PolkitService, PolkitPath, PolkitInterface, QStringLiteral("BackendName")),
        settings.callTimeoutMs);
    // Any reply will do, whatever name it holds; an error or a timeout means polkit did not
    // answer.
    if (backend.type() != QDBusMessage::ReplyMessage)
        return NoAuthority;
    return loginSession(bus, settings.callTimeoutMs).isEmpty() ? NoSession : Available;
}

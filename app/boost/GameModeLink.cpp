#include "boost/GameModeLink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

namespace {

const QString BusService = QStringLiteral("org.freedesktop.DBus");
const QString BusPath = QStringLiteral("/org/freedesktop/DBus");
const QString BusInterface = QStringLiteral("org.freedesktop.DBus");

// How long the destructor waits for the daemon to let a game go.
constexpr int ReleaseTimeoutMs = 1000;
// The daemon's answer to a register or unregister that it carried out.
constexpr int Accepted = 0;

// Where the session bus is, as the bus library looks for it, short of its last
// resort: with neither, it would start a bus of its own for this program,
// where no daemon can be found anyway.
bool sessionHasBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

const QString GameModeLink::ServiceName = QStringLiteral("com.feralinteractive.GameMode");
const QString GameModeLink::ObjectPath = QStringLiteral("/com/feralinteractive/GameMode");
const QString GameModeLink::InterfaceName = QStringLiteral("com.feralinteractive.GameMode");

GameModeLink::GameModeLink(const QString& busAddress, QObject* parent)
    : QObject(parent)
    , m_connectionName(busAddress.isEmpty()
              ? QString()
              : QStringLiteral("quorvel-gamemode-%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
{
    if (!busAddress.isEmpty())
        m_bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    else if (sessionHasBus())
        m_bus = QDBusConnection::sessionBus();
    if (!m_bus || !m_bus->isConnected())
        return;
    m_watcher.setConnection(*m_bus);
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    m_watcher.addWatchedService(ServiceName);
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { setPresent(true, m_activatable); });
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        // A daemon that went away forgot every game it held.
        m_held = 0;
        setPresent(false, m_activatable);
    });
    lookForDaemon();
}

GameModeLink::~GameModeLink()
{
    if (m_held != 0 && m_bus && m_bus->isConnected())
        m_bus->call(gameCall(QStringLiteral("UnregisterGameByPID"), m_held), QDBus::Block, ReleaseTimeoutMs);
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

void GameModeLink::hold(std::uint32_t pid)
{
    if (pid == m_wanted)
        return;
    m_wanted = pid;
    m_refused = 0;
    settle();
}

// The daemon either runs now (its name has an owner) or is started by the bus
// at the first call (an activatable name, as Debian's package installs it).
void GameModeLink::lookForDaemon()
{
    QDBusMessage owner
        = QDBusMessage::createMethodCall(BusService, BusPath, BusInterface, QStringLiteral("NameHasOwner"));
    owner << ServiceName;
    auto* ownerCall = new QDBusPendingCallWatcher(m_bus->asyncCall(owner), this);
    connect(ownerCall, &QDBusPendingCallWatcher::finished, this, &GameModeLink::onOwnerAnswer);
    const QDBusMessage activatable
        = QDBusMessage::createMethodCall(BusService, BusPath, BusInterface, QStringLiteral("ListActivatableNames"));
    auto* activatableCall = new QDBusPendingCallWatcher(m_bus->asyncCall(activatable), this);
    connect(activatableCall, &QDBusPendingCallWatcher::finished, this, &GameModeLink::onActivatableAnswer);
}

void GameModeLink::onOwnerAnswer(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    const QDBusPendingReply<bool> reply = *call;
    // The watcher may have seen the name arrive meanwhile; an answer never takes that back.
    setPresent(m_owned || (!reply.isError() && reply.value()), m_activatable);
}

void GameModeLink::onActivatableAnswer(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    const QDBusPendingReply<QStringList> reply = *call;
    setPresent(m_owned, !reply.isError() && reply.value().contains(ServiceName));
}

void GameModeLink::setPresent(bool owned, bool activatable)
{
    m_owned = owned;
    m_activatable = activatable;
    if (!m_owned && !m_activatable)
        m_held = 0;
    settle();
}

void GameModeLink::settle()
{
    const bool present = m_owned || m_activatable;
    if (present && !m_busy) {
        if (m_held != 0 && m_held != m_wanted)
            askDaemon(false, m_held);
        else if (m_held == 0 && m_wanted != 0 && m_wanted != m_refused)
            askDaemon(true, m_wanted);
    }
    if (!present)
        setState(State::Absent);
    else if (m_held != 0 && m_held == m_wanted)
        setState(State::Held);
    else if (m_wanted != 0 && m_wanted == m_refused)
        setState(State::Refused);
    else
        setState(State::Idle);
}

void GameModeLink::askDaemon(bool registering, std::uint32_t pid)
{
    m_busy = true;
    const QString method = registering ? QStringLiteral("RegisterGameByPID") : QStringLiteral("UnregisterGameByPID");
    auto* call = new QDBusPendingCallWatcher(m_bus->asyncCall(gameCall(method, pid)), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
        [this, registering, pid](QDBusPendingCallWatcher* answer) { onGameAnswer(answer, registering, pid); });
}

void GameModeLink::onGameAnswer(QDBusPendingCallWatcher* call, bool registering, std::uint32_t pid)
{
    call->deleteLater();
    m_busy = false;
    const QDBusPendingReply<int> reply = *call;
    const bool accepted = !reply.isError() && reply.value() == Accepted;
    if (registering && accepted)
        m_held = pid;
    else if (registering)
        m_refused = pid;
    else
        // Refused or failed, an unregister leaves nothing of ours held: the
        // daemon holds no such game, or forgets it once its process ends.
        m_held = 0;
    settle();
}

void GameModeLink::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

// The ...ByPID forms name this program as the one asking for the game, which
// the daemon checks against its supervisor rules.
QDBusMessage GameModeLink::gameCall(const QString& method, std::uint32_t pid) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, method);
    message << static_cast<int>(QCoreApplication::applicationPid()) << static_cast<int>(pid);
    return message;
}

#include "shell/AppShell.h"

#include "base/CurrentUser.h"
#include "desktop/InstanceGuard.h"
#include "shell/TrayText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QImage>
#include <QPixmap>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSystemTrayIcon>
#include <QUrl>

namespace {

constexpr int probeTimeoutMs = 400;
constexpr char showMessage[] = "show\n";

QString currentUserName()
{
    const auto user = platform::currentUser();
    return user ? QString::fromStdString(user->name) : QString();
}

} // namespace

const QString AppShell::DesktopId = QStringLiteral(QUORVEL_DESKTOP_ID);

const QList<int> AppShell::IconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

QIcon AppShell::windowIcon()
{
    return QIcon::fromTheme(DesktopId, builtInIcon());
}

// The one picture of 256 pixels alone fills the window's icon property with
// some 256 KiB, which a reader that takes only its first part (xprop, for
// one) shows as no icon at all: the small sizes go first, drawn once here.
QIcon AppShell::builtInIcon()
{
    const QImage picture(QStringLiteral(":/qt/qml/Quorvel/assets/icon.png"));
    QIcon icon;
    if (picture.isNull())
        return icon;
    for (const int size : IconSizes)
        icon.addPixmap(QPixmap::fromImage(picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return icon;
}

AppShell::Names AppShell::defaultNames()
{
    return {
        {QStringLiteral("Global\\Quorvel-SingleInstance"), QStringLiteral("Local\\Quorvel-SingleInstance")},
        serverNameFor(currentUserName()),
    };
}

QString AppShell::serverNameFor(const QString& userName)
{
    // Only ASCII letters are folded, so the name is the same whatever the locale.
    QByteArray bytes = userName.toLocal8Bit();
    for (char& c : bytes) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("quorvel-instance-") + QString::fromLatin1(digest.left(12));
}

AppShell::AppShell(QObject* parent)
    : AppShell(defaultNames(), parent)
{
}

AppShell::AppShell(Names names, QObject* parent)
    // A process with no widgets application (a test, a helper mode) has no tray to ask.
    : AppShell(std::move(names),
          [] {
              return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
                  && QSystemTrayIcon::isSystemTrayAvailable();
          },
          parent)
{
}

AppShell::AppShell(Names names, TrayProbe trayProbe, QObject* parent)
    : QObject(parent)
    , m_names(std::move(names))
    , m_trayProbe(std::move(trayProbe))
    , m_trayAvailable(m_trayProbe())
{
}

void AppShell::checkTray()
{
    const bool available = m_trayProbe();
    if (available == m_trayAvailable)
        return;
    m_trayAvailable = available;
    Q_EMIT trayAvailableChanged();
}

AppShell::~AppShell() = default;

bool AppShell::acquireSingleInstance()
{
    if (!m_guard || !m_guard->isHeld()) {
        if (takeGuard() == GuardOutcome::Exists) {
            askRunningInstanceToShow();
            return false;
        }
    }
    // Holding the guard, or none could be made: a listening instance still wins.
    if (askRunningInstanceToShow())
        return false;
    listen();
    return true;
}

AppShell::GuardOutcome AppShell::takeGuard()
{
    for (const QString& name : std::as_const(m_names.guards)) {
        auto guard = std::make_unique<platform::InstanceGuard>();
        switch (guard->acquire(name.toStdString())) {
        case platform::InstanceGuard::Result::Acquired:
            m_guard = std::move(guard);
            return GuardOutcome::Held;
        case platform::InstanceGuard::Result::AlreadyExists:
        case platform::InstanceGuard::Result::AccessDenied:
            return GuardOutcome::Exists;
        case platform::InstanceGuard::Result::Failed:
            break;
        }
    }
    return GuardOutcome::NoGuard;
}

bool AppShell::askRunningInstanceToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(m_names.server, QIODevice::ReadWrite);
    if (!socket.waitForConnected(probeTimeoutMs))
        return false;
    socket.write(showMessage, sizeof showMessage - 1);
    socket.waitForBytesWritten(probeTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void AppShell::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &AppShell::onNewConnection);
    // Nobody answered the probe, so a socket file under our name is what a
    // crashed instance left behind; without removing it listen() would fail.
    QLocalServer::removeServer(m_names.server);
    // When the name cannot be taken the instance runs on without the show channel.
    m_server->listen(m_names.server);
}

void AppShell::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A later start writes and hangs up at once; it may be gone already.
        if (socket->state() == QLocalSocket::UnconnectedState)
            socket->deleteLater();
        Q_EMIT showRequested();
    }
}

void AppShell::quit()
{
    QCoreApplication::exit(0);
}

bool AppShell::openUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

QString AppShell::trayMenuLine(const QString& text) const
{
    return TrayText::menuLine(text);
}

QString AppShell::trayTooltip(const QString& text) const
{
    return TrayText::tooltip(text);
}

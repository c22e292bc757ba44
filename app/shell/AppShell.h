#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;

namespace platform {
class InstanceGuard;
}

// Keeps the application to one running instance and gives the window its
// services: a request to show itself, a way to quit, and whether the desktop
// has a tray to put it away in.
//
// The guard has two halves: a machine-wide named guard that tells whether an
// instance already runs, and a per-user local server over which a later start
// asks the running instance to show its window.
class AppShell : public QObject {
    Q_OBJECT
    // Whether the desktop shows tray icons (a status-notifier host, or an
    // X11 tray); without one, a window put away is only minimised.
    Q_PROPERTY(bool trayAvailable READ trayAvailable NOTIFY trayAvailableChanged)

public:
    struct Names {
        // Tried in order; the first scope that can be created decides.
        QStringList guards;
        // The show channel; differs per user so one user never reaches another's window.
        QString server;
    };

    // Asked for whether the desktop has a tray, at the start and at each checkTray().
    using TrayProbe = std::function<bool()>;

    // The name the desktop entry, the installed icons and the window share.
    static const QString DesktopId;

    // The product's names for the current user.
    static Names defaultNames();
    // The window's icon: the theme's icon under the desktop entry's name, so
    // the installed program shows the icon its entry shows, with the icon
    // built into the program where the theme has none.
    static QIcon windowIcon();
    // The picture built into the program at the sizes the desktop's icon
    // themes use, smallest first; a null icon where the picture is missing.
    static QIcon builtInIcon();
    static const QList<int> IconSizes;
    // "quorvel-instance-" + the first 12 hex digits of SHA-1 over the lower-cased user name.
    static QString serverNameFor(const QString& userName);

    explicit AppShell(QObject* parent = nullptr);
    AppShell(Names names, QObject* parent = nullptr);
    AppShell(Names names, TrayProbe trayProbe, QObject* parent = nullptr);
    ~AppShell() override;

    // true: this process is the one instance and listens for later starts.
    // false: another instance was found (and asked to show itself, when it answered).
    bool acquireSingleInstance();

    Q_INVOKABLE void quit();
    bool trayAvailable() const { return m_trayAvailable; }
    // Asks again: a panel's tray may come or go while the program runs.
    Q_INVOKABLE void checkTray();
    // Hands an address to the desktop's handler for it (a web address: the
    // user's browser). false when no handler could be started, so the page
    // can give the address to the user; true only says one was started.
    Q_INVOKABLE bool openUrl(const QString& url);
    // A text as the tray shows it: one menu line of a sane length (a long
    // one cut short with an ellipsis), or the icon's whole tooltip in lines
    // of a sane length.
    Q_INVOKABLE QString trayMenuLine(const QString& text) const;
    Q_INVOKABLE QString trayTooltip(const QString& text) const;

Q_SIGNALS:
    void showRequested();
    void trayAvailableChanged();

private:
    enum class GuardOutcome { Held, Exists, NoGuard };

    GuardOutcome takeGuard();
    bool askRunningInstanceToShow() const;
    void listen();
    void onNewConnection();

    Names m_names;
    TrayProbe m_trayProbe;
    bool m_trayAvailable = false;
    std::unique_ptr<platform::InstanceGuard> m_guard;
    QLocalServer* m_server = nullptr;
};

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;

namespace platform {
class InstanceGuard;
}

// Keeps the application to one running instance and gives the window its two
// services: a request to show itself and a way to quit.
//
// The guard has two halves: a machine-wide named guard that tells whether an
// instance already runs, and a per-user local server over which a later start
// asks the running instance to show its window.
class AppShell : public QObject {
    Q_OBJECT

public:
    struct Names {
        // Tried in order; the first scope that can be created decides.
        QStringList guards;
        // The show channel; differs per user so one user never reaches another's window.
        QString server;
    };

    // The product's names for the current user.
    static Names defaultNames();
    // "quorvel-instance-" + the first 12 hex digits of SHA-1 over the lower-cased user name.
    static QString serverNameFor(const QString& userName);

    explicit AppShell(QObject* parent = nullptr);
    AppShell(Names names, QObject* parent = nullptr);
    ~AppShell() override;

    // true: this process is the one instance and listens for later starts.
    // false: another instance was found (and asked to show itself, when it answered).
    bool acquireSingleInstance();

    Q_INVOKABLE void quit();
    // Hands an address to the desktop's handler for it (a web address: the
    // user's browser). false when no handler could be started, so the page
    // can give the address to the user; true only says one was started.
    Q_INVOKABLE bool openUrl(const QString& url);

Q_SIGNALS:
    void showRequested();

private:
    enum class GuardOutcome { Held, Exists, NoGuard };

    GuardOutcome takeGuard();
    bool askRunningInstanceToShow() const;
    void listen();
    void onNewConnection();

    Names m_names;
    std::unique_ptr<platform::InstanceGuard> m_guard;
    QLocalServer* m_server = nullptr;
};

#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A session bus of the test's own: a dbus-daemon started with a minimal
// configuration (no service folders, so nothing on the machine can be started
// on it) and stopped with the object. A service folder of the test's may be
// given, for names the bus can start. Its socket is the test's account's
// alone, unless other accounts must reach it too (a daemon that drops root,
// as polkitd does).
class PrivateSessionBus {
public:
    enum class Reach { Owner, AnyAccount };

    explicit PrivateSessionBus(const QString& serviceFolder = {}, Reach reach = Reach::Owner);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the daemon did not start.
    QString address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

#pragma once

#include "AccountTool.h"
#include "HarnessProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QUuid>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

// An account that exists for one test, with its home in a folder of the test
// and its base directories below it, so the program runs as a user other
// than whoever runs the tests and keeps its files there. Creating it needs root.
class ThrowawayAccount {
public:
    static QFile::Permissions ownerOnly() { return QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner; }

    explicit ThrowawayAccount(const QString& home)
        : m_name(QStringLiteral("qve2e") + QUuid::createUuid().toString(QUuid::Id128).left(8))
        , m_home(home)
    {
        m_created = runAccountTool("useradd",
                                   {"--no-create-home", "--home-dir", home.toStdString(), "--shell",
                                    "/usr/sbin/nologin", "--user-group", m_name.toStdString()})
            == 0;
        const passwd* entry = m_created ? ::getpwnam(qPrintable(m_name)) : nullptr;
        if (entry == nullptr)
            return;
        m_uid = entry->pw_uid;
        m_gid = entry->pw_gid;
        m_valid = makeOwnFolder(home) && makeOwnFolder(runtimeFolder());
    }
    ~ThrowawayAccount()
    {
        if (m_created)
            runAccountTool("userdel", {m_name.toStdString()});
    }
    ThrowawayAccount(const ThrowawayAccount&) = delete;
    ThrowawayAccount& operator=(const ThrowawayAccount&) = delete;

    bool isValid() const { return m_valid; }
    uid_t uid() const { return m_uid; }
    QString home() const { return m_home; }
    QString runtimeFolder() const { return m_home + QStringLiteral("/run"); }
    // The program's own data folder: below the data home of environment().
    QString dataFolder() const { return m_home + QStringLiteral("/.local/share/Quorvel"); }

    // The harness environment with this account's home and folders.
    QProcessEnvironment environment(const QString& suffix, const QString& apiUrl) const
    {
        QProcessEnvironment env = HarnessProcess::environment(m_home + QStringLiteral("/.config"), suffix);
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("QUORVEL_API_URL"), apiUrl);
        // The bus of whoever runs the tests is not the account's.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }

    // Starts program as this account; setpriv execs in place, so the process is the program itself.
    void start(HarnessProcess& process, const QString& program) const
    {
        process.process().setWorkingDirectory(m_home);
        process.start({QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_gid),
                       QStringLiteral("--init-groups"), QStringLiteral("--"), program},
                      QStringLiteral("setpriv"));
    }

private:
    bool makeOwnFolder(const QString& path) const
    {
        return QDir().mkdir(path, ownerOnly()) && ::chown(QFile::encodeName(path).constData(), m_uid, m_gid) == 0;
    }

    QString m_name;
    QString m_home;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_created = false;
    bool m_valid = false;
};

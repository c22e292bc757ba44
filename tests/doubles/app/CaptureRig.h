#pragma once

// What CaptureController's tests share: an application folder with the fake
// sluicer as bin/sluicer (and the real launcher beside it), a throw-away home
// for the run folder, a recording elevation tool whose answer the test sets at
// any time, free ports for the proxy, a clock the test moves, and the
// controller built on all of that.

#include "ManualAppClock.h"
#include "TemporaryHome.h"
#include "sluicer/CaptureController.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

class CaptureRig {
public:
    enum class Launch { Direct, Elevated };

    explicit CaptureRig(Launch launch, const std::function<void(CaptureSettings&)>& adjust = {})
    {
        QDir(m_app.path()).mkpath(QStringLiteral("bin"));
        QFile::copy(QStringLiteral(FAKE_SLUICER), sluicer());
        QFile::setPermissions(sluicer(), executable());
        if (launch == Launch::Elevated) {
            QFile::copy(QStringLiteral(SLUICER_LAUNCH), binFile(QStringLiteral("sluicer-launch")));
            QFile::setPermissions(binFile(QStringLiteral("sluicer-launch")), executable());
        }
        m_settings.applicationFolder = m_app.path();
        m_settings.runFolder = QString::fromStdString(m_home.runFolder());
        m_settings.isElevated = [launch] { return launch == Launch::Direct; };
        m_settings.isDriverAvailable = [] { return true; };
        {
            QTcpServer proxy;
            QTcpServer query;
            proxy.listen(QHostAddress::LocalHost, 0);
            query.listen(QHostAddress::LocalHost, 0);
            m_settings.proxyPort = proxy.serverPort();
            m_settings.queryPort = query.serverPort();
        }
        const QString tool = m_app.path() + QStringLiteral("/elevation.sh");
        // "hold" keeps the prompt open until the application closes it.
        write(tool, QStringLiteral("#!/bin/sh\ncode=\"$(cat '%2/elevation.code')\"\n"
                                   "[ \"$code\" = hold ] && exec sleep 600\n"
                                   "exec '%1' --record '%2/elevation.record' --exit \"$code\" "
                                   "--stderr \"$(cat '%2/elevation.stderr')\" -- \"$@\"\n")
                        .arg(QStringLiteral(FAKE_ELEVATION), m_app.path())
                        .toUtf8());
        QFile::setPermissions(tool, executable());
        m_settings.elevationCommand = {tool};
        setElevationExit(0);
        if (adjust)
            adjust(m_settings);
    }

    ~CaptureRig()
    {
        m_controller.reset();
        // A sluicer a failed test left behind must not outlive the test.
        if (const qint64 pid = sluicerPid(); pid > 0 && isAlive(pid))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

    CaptureSettings& settings() { return m_settings; }
    // The stand-in elevation tool ends with code; errorOutput is what it
    // writes to its standard error first, as pkexec says why it refused. It
    // takes both from files, so they may change while a controller runs.
    void setElevationExit(int code, const QByteArray& errorOutput = {}) const
    {
        write(m_app.path() + QStringLiteral("/elevation.code"), QByteArray::number(code));
        write(m_app.path() + QStringLiteral("/elevation.stderr"), errorOutput);
    }
    // From now on the prompt stays open, as while the player reads it.
    void holdElevation() const { write(m_app.path() + QStringLiteral("/elevation.code"), "hold"); }

    // Built on first use, so a test can change the settings before.
    CaptureController& controller()
    {
        if (!m_controller)
            m_controller = std::make_unique<CaptureController>(m_settings, m_clock);
        return *m_controller;
    }

    // What the controller times sluicer's start and statistics with.
    ManualAppClock& clock() { return m_clock; }

    // The fake's script, one command a line.
    void script(const QStringList& lines) const { write(sluicer() + QStringLiteral(".script"), lines.join('\n').toUtf8()); }
    // The next sluicer started is a program the pipe refuses.
    void planImpostor() const
    {
        const QString impostor = sluicer() + QStringLiteral(".impostor");
        QFile::copy(QStringLiteral(FAKE_SLUICER), impostor);
        QFile::setPermissions(impostor, executable());
    }
    void makeSluicerUnrunnable() const { QFile::setPermissions(sluicer(), QFile::ReadOwner | QFile::WriteOwner); }
    void removeSluicer() const { QFile::remove(sluicer()); }

    QString sluicer() const { return binFile(QStringLiteral("sluicer")); }
    QString launcher() const { return QFileInfo(binFile(QStringLiteral("sluicer-launch"))).canonicalFilePath(); }

    // What the fake recorded.
    QByteArrayList sluicerArguments() const { return nulSeparated(read(sluicer() + QStringLiteral(".args"))); }
    QByteArray configLine() const { return read(sluicer() + QStringLiteral(".config")); }
    QByteArray laterPipeLines() const { return read(sluicer() + QStringLiteral(".pipe")); }
    QStringList sluicerLog() const
    {
        return QString::fromUtf8(read(sluicer() + QStringLiteral(".log"))).split('\n', Qt::SkipEmptyParts);
    }
    bool impostorEnded() const
    {
        return read(sluicer() + QStringLiteral(".impostor.log")).contains("end ");
    }
    bool sluicerStarted() const { return QFile::exists(sluicer() + QStringLiteral(".log")); }
    bool sluicerLogged(const QString& line) const { return sluicerLog().contains(line); }
    // What the elevation tool was asked to run; empty when it never ran.
    QByteArrayList elevationRecord() const { return nulSeparated(read(elevationRecordPath())); }
    bool elevationRan() const { return QFile::exists(elevationRecordPath()); }

    qint64 sluicerPid() const
    {
        const QStringList lines = sluicerLog().filter(QRegularExpression(QStringLiteral("^pid ")));
        return lines.isEmpty() ? 0 : lines.last().mid(4).toLongLong();
    }
    // Alive and not a zombie waiting for its parent.
    static bool isAlive(qint64 pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return false;
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    }
    bool sluicerGone() const { return sluicerPid() > 0 && !isAlive(sluicerPid()); }

    // The installed program's layout, on the rig's own folders: bin/ is its
    // private folder, this user stands for root and the walk of the folders
    // above ends at the rig's application folder.
    void useAdministeredLayout()
    {
        m_settings.administeredFolder = binFolder();
        m_settings.administratorUid = ::geteuid();
        m_settings.administeredWalkEnd = m_app.path();
        // Whatever the umask made of them, as a package installs them.
        ::chmod(QFile::encodeName(m_settings.administeredFolder).constData(), 0755);
        ::chmod(QFile::encodeName(m_app.path()).constData(), 0755);
    }
    QString applicationFolder() const { return m_app.path(); }
    QString binFolder() const { return m_app.path() + QStringLiteral("/bin"); }

    QString runFolder() const { return QString::fromStdString(m_home.runFolder()); }
    QStringList runFolderEntries() const
    {
        return QDir(runFolder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList runFiles(const QString& suffix) const
    {
        return runFolderEntries().filter(QRegularExpression(QStringLiteral("^quorvel-helper-\\d+\\") + suffix + '$'));
    }
    bool pipeLeft() const
    {
        return !runFolderEntries().filter(QRegularExpression(QStringLiteral("^quorvel-[0-9a-f]{32}$"))).isEmpty();
    }
    // Another test's connection may hold the number for a moment as its own
    // local port, so callers ask again for a while before they conclude.
    bool proxyPortFree() const
    {
        QTcpServer server;
        return server.listen(QHostAddress::LocalHost, static_cast<quint16>(m_settings.proxyPort));
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

private:
    QString binFile(const QString& name) const { return m_app.path() + QStringLiteral("/bin/") + name; }
    QString elevationRecordPath() const { return m_app.path() + QStringLiteral("/elevation.record"); }

    static QFile::Permissions executable()
    {
        return QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther;
    }

    static QByteArrayList nulSeparated(const QByteArray& bytes)
    {
        QByteArrayList parts = bytes.split('\0');
        if (!parts.isEmpty() && parts.last().isEmpty())
            parts.removeLast();
        return parts;
    }

    TemporaryHome m_home;
    QTemporaryDir m_app;
    CaptureSettings m_settings;
    ManualAppClock m_clock;
    std::unique_ptr<CaptureController> m_controller;
};

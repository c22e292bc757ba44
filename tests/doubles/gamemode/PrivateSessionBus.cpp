/*
 * Writes a bus configuration into a temporary folder, runs dbus-daemon on it and takes the address
 * from the daemon's first output line. The socket lies in the same folder, so the folder has to
 * outlive the daemon. A failure at a step before the address is read returns early and leaves the
 * address empty.
 */
#include "PrivateSessionBus.h"

#include <QFile>

namespace {

constexpr int StartTimeoutMs = 10000;

QString configuration(const QString& socketFolder, const QString& serviceFolder, bool anyAccount)
{
    // A session bus by default accepts only the account it runs as; the extra user rule at %2
    // lifts that.
    QString text = QStringLiteral(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:dir=%1</listen>\n"
        "  <policy context=\"default\">\n"
        "%2"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n").arg(socketFolder, anyAccount ? QStringLiteral("    <allow user=\"*\"/>\n") : QString());
    if (!serviceFolder.isEmpty())
        text += QStringLiteral("  <servicedir>%1</servicedir>\n").arg(serviceFolder);
    return text + QStringLiteral("</busconfig>\n");
}

} // namespace

PrivateSessionBus::PrivateSessionBus(const QString& serviceFolder, Reach reach)
{
    // QTemporaryDir creates the folder for its owner alone, and other accounts need to pass
    // through it to reach the socket.
    if (reach == Reach::AnyAccount
        && !QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                       | QFile::ExeOther))
        return;
    const QString configPath = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)
        || config.write(configuration(m_folder.path(), serviceFolder, reach == Reach::AnyAccount).toUtf8()) < 0)
        return;
    // Flushes the text to disk before the daemon reads it.
    config.close();
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
        QStringLiteral("--print-address=1")});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start();
    if (!m_daemon.waitForStarted(StartTimeoutMs))
        return;
    // Output may arrive in pieces, so this waits for a whole line, giving up when a wait times out
    // or the daemon ends.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(StartTimeoutMs)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    // Waiting also reaps the process before the QProcess member is destroyed.
    if (!m_daemon.waitForFinished(StartTimeoutMs)) {
        m_daemon.kill();
        m_daemon.waitForFinished(StartTimeoutMs);
    }
}

/*
 * Runs a game program as a child process and steers it by command lines on its standard input.
 * start() blocks until the child prints its ready line; after that a timer has sendNext() write
 * one datagram command a tick, while readOutput() counts the echo replies among the printed lines.
 */
#include "LabGame.h"

#include <csignal>
#include <grp.h>
#include <unistd.h>

namespace {

constexpr int StartWaitMs = 10000;
constexpr int StopWaitMs = 3000;

} // namespace

LabGame::LabGame(QObject* parent)
    : QObject(parent)
{
    m_ticks.setInterval(TickMs);
    connect(&m_ticks, &QTimer::timeout, this, &LabGame::sendNext);
    // Also runs inside stop(), whose wait emits finished, so ended() follows a requested stop too.
    connect(&m_process, &QProcess::finished, this, [this] {
        m_ticks.stop();
        emit ended();
    });
}

LabGame::~LabGame()
{
    stop();
}

bool LabGame::start(const QString& program, const QString& server, quint16 port, const QString& tag,
                    std::optional<std::pair<uid_t, gid_t>> user)
{
    m_target = QStringLiteral("%1 %2 ").arg(server).arg(port);
    m_tag = tag;
    // Until the game said it is ready, its output is read here.
    disconnect(&m_process, &QProcess::readyReadStandardOutput, this, &LabGame::readOutput);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // Signals a lab program keeps blocked for itself must reach the game.
    m_process.setChildProcessModifier([user] {
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // The user id goes last: once root is given up, the groups could no longer be changed.
        if (user && (::setgroups(0, nullptr) != 0 || ::setgid(user->second) != 0 || ::setuid(user->first) != 0))
            ::_exit(127);
    });
    m_process.start(program, {QString::number(OwnPort)});
    if (!m_process.waitForStarted(StartWaitMs) || !m_process.waitForReadyRead(StartWaitMs)) {
        m_error = m_process.errorString();
        return false;
    }
    const QByteArray first = m_process.readLine();
    if (!first.startsWith("ready")) {
        m_error = QStringLiteral("it said ") + QString::fromLatin1(first);
        return false;
    }
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &LabGame::readOutput, Qt::UniqueConnection);
    m_ticks.start();
    return true;
}

void LabGame::stop()
{
    m_ticks.stop();
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the game ends when its input closes
    // Blocks for up to StopWaitMs, and as long again after a kill.
    if (!m_process.waitForFinished(StopWaitMs)) {
        m_process.kill();
        m_process.waitForFinished(StopWaitMs);
    }
}

void LabGame::readOutput()
{
    // A partial line stays buffered until its line feed arrives.
    while (m_process.canReadLine()) {
        if (m_process.readLine().startsWith("echo "))
            ++m_echoReplies;
    }
}

void LabGame::sendNext()
{
    // With m_next at 7 this asks for one datagram, numbered 7: "send <address> <port> 7 1 <tag>".
    QString commands = QStringLiteral("send ") + m_target + QString::number(m_next) + QStringLiteral(" 1 ") + m_tag
        + QLatin1Char('\n');
    // Echo requests count separately, so their sequence numbers stay consecutive although they go
    // out only on some ticks.
    if (m_echoRequests && m_next % EchoEveryTicks == 0)
        commands += QStringLiteral("echo ") + m_target + QString::number(m_nextEcho++) + QLatin1Char('\n');
    ++m_next;
    m_process.write(commands.toLatin1());
}

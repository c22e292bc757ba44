// The application's pipe and TCP proxy as one program, for the end-to-end
// test: run as the test user on the game host, it is sluicer's parent, so
// sluicer's query server answers the real proxy's questions. It speaks the
// line protocol of sluicer's stand-in application.
//
//   quorvel-proxy-host [SLUICER]
//
// SLUICER is the only client the pipe admits; by default the program
// "sluicer" beside this one, as the end-to-end tests lay them out.
// Prints, one per line: "pid <pid>", "pipe <name>", "status <path>",
// "stats <path>", "listening"; later "connected" or "broken" for the pipe.
// Commands on standard input, one per line:
//   send <line>    queue the line (and a line feed) on the pipe
//   proxy <port> <query port> <relay host> <relay port> <session id hex> <ticket base64> <key hex>
//                  starts the proxy with that channel-1 ticket: "proxy
//                  listening" or "proxy failed"
//   renew <session id hex> <ticket base64> <key hex>
//                  hands the proxy a renewed ticket
//   counts         "counts <accepted> <relayed> <failed> <active> <destinations>"
//                  (destinations joined by commas, "-" for none)
//   exit           end
#include "sluicer/HelperPipe.h"
#include "tcpproxy/GameTcpProxy.h"
#include "tickets/TunnelTicket.h"

#include "StandInBasics.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace {

using standin::say;
using standin::writeFile;

constexpr int ExitCannotServe = 1;
constexpr int ExitUsage = 2;
constexpr qint64 TicketLifetimeMs = 600000;



TunnelTicket ticketFrom(const QString& sessionIdHex, const QString& ticketBase64, const QString& keyHex)
{
    TunnelTicket ticket;
    ticket.sessionId = QByteArray::fromHex(sessionIdHex.toLatin1());
    ticket.ticket = QByteArray::fromBase64(ticketBase64.toLatin1());
    ticket.sessionKey = QByteArray::fromHex(keyHex.toLatin1());
    ticket.deadline = QDeadlineTimer(TicketLifetimeMs);
    return ticket;
}

class ProxyHost : public QObject {
public:
    explicit ProxyHost(const QString& sluicer)
        : m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        m_pipe.setExpectedClientPath(sluicer);
        connect(&m_pipe, &HelperPipe::connected, this, [] { say(QStringLiteral("connected")); });
        connect(&m_pipe, &HelperPipe::broken, this, [] { say(QStringLiteral("broken")); });
        connect(&m_input, &QSocketNotifier::activated, this, [this] { readCommands(); });
    }

    bool start()
    {
        const passwd* user = ::getpwuid(::getuid());
        if (user == nullptr || !m_pipe.listen())
            return false;
        const QString base = QString::fromLocal8Bit(user->pw_dir) + QStringLiteral("/.local/share/Quorvel/run/")
            + QStringLiteral("quorvel-helper-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString status = base + QStringLiteral(".status");
        const QString stats = base + QStringLiteral(".stats");
        if (!writeFile(status, "STARTING") || !writeFile(stats, {}))
            return false;
        say(QStringLiteral("pid ") + QString::number(QCoreApplication::applicationPid()));
        say(QStringLiteral("pipe ") + m_pipe.name());
        say(QStringLiteral("status ") + status);
        say(QStringLiteral("stats ") + stats);
        say(QStringLiteral("listening"));
        return true;
    }

private:
    void readCommands()
    {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        m_pending.append(buffer, got);
        for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            handle(line);
        }
    }

    void handle(const QString& line)
    {
        const QStringList words = line.split(QLatin1Char(' '));
        const QString& verb = words.first();
        if (verb == QLatin1String("send") && words.size() > 1) {
            QByteArray message = line.mid(5).toUtf8();
            message.append('\n');
            m_pipe.send(std::move(message));
        } else if (verb == QLatin1String("proxy") && words.size() == 8) {
            const bool isListening = m_proxy.start(words[3], words[4].toInt(), ticketFrom(words[5], words[6], words[7]),
                                                   words[1].toInt(), words[2].toInt());
            say(isListening ? QStringLiteral("proxy listening") : QStringLiteral("proxy failed"));
        } else if (verb == QLatin1String("renew") && words.size() == 4) {
            m_proxy.renewTicket(ticketFrom(words[1], words[2], words[3]));
        } else if (verb == QLatin1String("counts")) {
            const QStringList destinations = m_proxy.destinations();
            say(QStringLiteral("counts %1 %2 %3 %4 %5")
                    .arg(m_proxy.acceptedCount())
                    .arg(m_proxy.relayedCount())
                    .arg(m_proxy.failedCount())
                    .arg(m_proxy.activeCount())
                    .arg(destinations.isEmpty() ? QStringLiteral("-") : destinations.join(QLatin1Char(','))));
        } else if (verb == QLatin1String("exit")) {
            QCoreApplication::quit();
        }
    }

    HelperPipe m_pipe;
    GameTcpProxy m_proxy;
    QSocketNotifier m_input;
    QByteArray m_pending;
};


} // namespace

int main(int argc, char* argv[])
{
    standin::useOwnHome();
    QCoreApplication app(argc, argv);
    if (argc > 2) {
        QTextStream(stderr) << "usage: quorvel-proxy-host [SLUICER]\n";
        return ExitUsage;
    }
    ProxyHost host(argc == 2 ? QString::fromLocal8Bit(argv[1])
                             : QCoreApplication::applicationDirPath() + QStringLiteral("/sluicer"));
    if (!host.start())
        return ExitCannotServe;
    return app.exec();
}

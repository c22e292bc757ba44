// The route session's controllers as a program of their own, for the route
// test's case of an unprivileged user: run as that user on the route lab's
// game host, it starts sluicer through the elevation command it is given and
// tells, one line each, what the controllers show. Commands on standard
// input, one a line: "connect" (to the relay the choice designates),
// "disconnect" and "quit"; it also ends when its input closes.
//
//   quorvel-route-session-driver TOKEN APPLICATION_FOLDER ELEVATION_COMMAND...
//
// QUORVEL_API_URL names the service. Lines written:
//   selected <game>        the detected game is selected and a relay chosen
//   connected <0|1>        the session went on or off
//   state <state> <error>  sluicer's side changed state
//   stats <packets> <tick> new statistics
//   ping <ms>              a new ping figure of the session
#include "RouteSessionRig.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int ExitUsage = 2;
constexpr int ScanMs = 300;

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void report(RouteSessionRig& rig)
{
    const auto selected = [&rig] {
        if (!rig.conn.gameName().isEmpty() && rig.choice.selectedId() >= 0)
            say(QStringLiteral("selected ") + rig.conn.gameName());
    };
    QObject::connect(&rig.conn, &ConnectionController::gameChanged, &rig, selected);
    QObject::connect(&rig.choice, &RouteChoice::changed, &rig, selected);
    QObject::connect(&rig.conn, &ConnectionController::connectedChanged, &rig,
                     [&rig] { say(QStringLiteral("connected %1").arg(rig.conn.isConnected() ? 1 : 0)); });
    QObject::connect(&rig.capture, &CaptureController::stateChanged, &rig,
                     [&rig] { say(QStringLiteral("state ") + rig.capture.state() + QLatin1Char(' ') + rig.capture.lastError()); });
    QObject::connect(&rig.capture, &CaptureController::statsChanged, &rig, [&rig] {
        const QVariantMap stats = rig.capture.stats();
        say(QStringLiteral("stats %1 %2").arg(stats.value(QStringLiteral("packets"), -1).toLongLong())
                .arg(stats.value(QStringLiteral("tick"), -1).toLongLong()));
    });
    QObject::connect(&rig.conn, &ConnectionController::statsChanged, &rig,
                     [&rig] { say(QStringLiteral("ping %1").arg(rig.conn.pingMs())); });
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    if (arguments.size() < 3) {
        QTextStream(stderr) << "usage: TOKEN APPLICATION_FOLDER ELEVATION_COMMAND...\n";
        return ExitUsage;
    }
    CaptureSettings settings;
    const QString token = arguments.takeFirst();
    settings.applicationFolder = arguments.takeFirst();
    settings.elevationCommand = arguments;
    RouteSessionRig rig(settings, token);
    report(rig);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char bytes[256];
        const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got <= 0) {
            app.quit();
            return;
        }
        pending.append(bytes, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QByteArray command = pending.left(end).trimmed();
            if (command == "connect")
                rig.connectToChosen();
            else if (command == "disconnect")
                rig.conn.disconnect();
            else if (command == "quit")
                app.quit();
        }
    });
    rig.start(ScanMs);
    return app.exec();
}

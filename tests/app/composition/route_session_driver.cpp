// The application's back end (the whole composition, without a window) as a
// program of its own, for the route test's case of an unprivileged user: run
// as that user on the route lab's game host, signed in to the lab's service
// with the account named by QUORVEL_HARNESS_LOGIN_EMAIL and _PASSWORD, it
// starts sluicer through the elevation command it is given and tells, one
// line each, what the controllers show. The route goes on only when told:
// AutoConnect is switched off in the user's settings first. Commands on
// standard input, one a line: "connect" (to the relay the choice
// designates), "disconnect" and "quit"; it also ends when its input closes.
//
//   quorvel-route-session-driver APPLICATION_FOLDER ELEVATION_COMMAND...
//
// QUORVEL_API_URL names the service. Lines written:
//   signed-in              the sign-in went through
//   selected <game>        the detected game is selected and a relay chosen
//   connected <0|1>        the session went on or off
//   state <state> <error>  sluicer's side changed state
//   stats <packets> <tick> new statistics
//   ping <ms>              a new ping figure of the session
#include "CompositionRig.h"
#include "LabSession.h"

#include <QGuiApplication>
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

void report(Composition& app)
{
    ConnectionController& conn = app.conn();
    CaptureController& capture = app.capture();
    RouteChoice& choice = app.choice();
    const auto selected = [&conn, &choice] {
        if (!conn.gameName().isEmpty() && choice.selectedId() >= 0)
            say(QStringLiteral("selected ") + conn.gameName());
    };
    QObject::connect(&app.auth(), &AuthController::authenticatedChanged, &app, [&app] {
        if (app.auth().authenticated())
            say(QStringLiteral("signed-in"));
    });
    QObject::connect(&conn, &ConnectionController::gameChanged, &app, selected);
    QObject::connect(&choice, &RouteChoice::changed, &app, selected);
    QObject::connect(&conn, &ConnectionController::connectedChanged, &app,
                     [&conn] { say(QStringLiteral("connected %1").arg(conn.isConnected() ? 1 : 0)); });
    QObject::connect(&capture, &CaptureController::stateChanged, &app,
                     [&capture] { say(QStringLiteral("state ") + capture.state() + QLatin1Char(' ') + capture.lastError()); });
    QObject::connect(&capture, &CaptureController::statsChanged, &app, [&capture] {
        const QVariantMap stats = capture.stats();
        say(QStringLiteral("stats %1 %2").arg(stats.value(QStringLiteral("packets"), -1).toLongLong())
                .arg(stats.value(QStringLiteral("tick"), -1).toLongLong()));
    });
    QObject::connect(&conn, &ConnectionController::statsChanged, &app,
                     [&conn] { say(QStringLiteral("ping %1").arg(conn.pingMs())); });
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments();
    arguments.removeFirst();
    if (arguments.size() < 2) {
        QTextStream(stderr) << "usage: APPLICATION_FOLDER ELEVATION_COMMAND...\n";
        return ExitUsage;
    }
    CaptureSettings settings;
    settings.applicationFolder = arguments.takeFirst();
    settings.elevationCommand = arguments;
    LabSession::turnAutoConnectOff();
    CompositionRig rig(qEnvironmentVariable("QUORVEL_API_URL"), QStringLiteral("driver"), settings);
    Composition& app = *rig.composition;
    report(app);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char bytes[256];
        const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got <= 0) {
            application.quit();
            return;
        }
        pending.append(bytes, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QByteArray command = pending.left(end).trimmed();
            if (command == "connect")
                LabSession::connectToChosen(app);
            else if (command == "disconnect")
                app.conn().disconnect();
            else if (command == "quit")
                application.quit();
        }
    });
    app.auth().login(qEnvironmentVariable("QUORVEL_HARNESS_LOGIN_EMAIL"),
                     qEnvironmentVariable("QUORVEL_HARNESS_LOGIN_PASSWORD"));
    app.detector().start(ScanMs);
    const int code = application.exec();
    LabSession::stopRoute(app);
    return code;
}

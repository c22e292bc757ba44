// quorvel-route-lab: the route lab (RouteLab) as a program, so a person can
// watch a route: brings up the namespaces, the relays, the game's server, the
// service stand-in on the game host's loopback and the game, then runs the
// command inside the game host with QUORVEL_API_URL naming the stand-in.
// Everything ends when the command does, or on SIGINT or SIGTERM (passed on
// to the command). Root only. The game also sends latency echo requests to
// its server, so the application can tell the game's own round trip.
//
//   quorvel-route-lab [--state-file PATH] [--game-standin PATH] [--game-after-presence]
//                     [-- COMMAND [ARGUMENT...]]
//
// With --game-after-presence the game starts only when the first presence
// record reaches the service: the application is signed in and its window
// up, so a person sees the game appear and the route follow it.
//
// Without a command the lab stays up until it is stopped. Prints what it
// made, one line each, before the command starts. Exits with the command's
// exit code; 1 when the lab cannot come up, 2 on bad usage.
#include "AuthEndpoints.h"
#include "RecordedRequest.h"
#include "RouteLab.h"
#include "StopSignals.h"
#include "UpdateEndpoints.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QTextStream>

#include <csignal>
#include <memory>

namespace {

constexpr int ExitCannotServe = 1;
constexpr int ExitUsage = 2;
constexpr int CommandStopWaitMs = 5000;

void describeGame(RouteLab& lab)
{
    QTextStream(stdout) << "route lab: game \"" << RouteLab::GameExecutable << "\" (" << RouteLab::GameTitle << ", pid "
                        << lab.game().pid() << ") sends to " << RouteLab::serverAddress() << ":" << RouteLab::ServerPort
                        << " every " << LabGame::TickMs << " ms, an echo request every "
                        << LabGame::TickMs * LabGame::EchoEveryTicks << " ms" << Qt::endl;
}

void describe(RouteLab& lab)
{
    QTextStream out(stdout);
    out << "route lab: game host " << RouteLab::gameHostAddress() << " (namespace " << lab.gameHostNamespace() << ")\n"
        << "route lab: service stand-in " << lab.serviceUrl() << " on the game host's loopback\n"
        << "route lab: exit relay " << RouteLab::exitRelayAddress() << ":" << lab.exitRelayPort() << " ("
        << RouteLab::ExitCity << ", " << RouteLab::ExitCountry << "), its leg to the server "
        << RouteLab::ExitLegMs << " ms\n"
        << "route lab: " << AuthEndpoints::demoAccountNotice() << Qt::endl;
}

// The game starts at the first presence record, once.
void startGameAtPresence(RouteLab& lab, QCoreApplication& app, QTextStream& err)
{
    QTextStream(stdout) << "route lab: the game starts once the application is signed in" << Qt::endl;
    auto started = std::make_shared<bool>(false);
    QObject::connect(&lab.service(), &ServiceStandIn::requestReceived, &app,
                     [&lab, &app, &err, started](const RecordedRequest& request) {
                         if (*started || request.method() != "POST" || request.path() != QLatin1String("/api/presence"))
                             return;
                         *started = true;
                         if (!lab.startGame()) {
                             err << "route lab: " << lab.errorString() << Qt::endl;
                             app.exit(ExitCannotServe);
                             return;
                         }
                         describeGame(lab);
                     });
}

// The command keeps the lab's environment and gets the stand-in's address;
// the signals the lab keeps for itself are open to it again.
void startCommand(QProcess& command, const QStringList& arguments, const QString& serviceUrl)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_API_URL"), serviceUrl);
    command.setProcessEnvironment(environment);
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    command.setInputChannelMode(QProcess::ForwardedInputChannel);
    command.setChildProcessModifier([] {
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
    });
    command.start(arguments.first(), arguments.mid(1));
}

} // namespace

int main(int argc, char* argv[])
{
    StopSignals stopSignals;
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("quorvel-route-lab"));
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Namespaces, relays, service and game for a route, "
                                                    "and a command run on the game host."));
    parser.addHelpOption();
    const QCommandLineOption stateOption(QStringLiteral("state-file"),
                                         QStringLiteral("File that keeps the service's accounts and sessions."),
                                         QStringLiteral("PATH"));
    const QCommandLineOption gameOption(QStringLiteral("game-standin"), QStringLiteral("The game stand-in program."),
                                        QStringLiteral("PATH"), QStringLiteral(QUORVEL_GAME_STANDIN));
    const QCommandLineOption afterPresenceOption(
        QStringLiteral("game-after-presence"),
        QStringLiteral("Start the game when the application first reports its presence."));
    parser.addOptions({stateOption, gameOption, afterPresenceOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What runs on the game host."),
                                 QStringLiteral("[-- COMMAND [ARGUMENT...]]"));
    parser.process(app);
    if (!stopSignals.startWatching()) {
        err << "cannot watch SIGINT and SIGTERM" << Qt::endl;
        return ExitUsage;
    }

    const bool gameAfterPresence = parser.isSet(afterPresenceOption);
    RouteLab lab({.gameStandIn = parser.value(gameOption), .stateFile = parser.value(stateOption), .gameEchoes = true});
    if (!lab.start() || (!gameAfterPresence && !lab.startGame())) {
        err << "route lab: " << lab.errorString() << Qt::endl;
        return ExitCannotServe;
    }
    // Nothing newer, so the application never updates itself in the lab.
    UpdateEndpoints::install(lab.service());
    describe(lab);
    if (gameAfterPresence)
        startGameAtPresence(lab, app, err);
    else
        describeGame(lab);

    QProcess command;
    const QStringList arguments = parser.positionalArguments();
    QObject::connect(&command, &QProcess::finished, &app, [&app](int code) { app.exit(code); });
    QObject::connect(&command, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        err << "route lab: cannot run " << arguments.first() << Qt::endl;
        app.exit(ExitUsage);
    });
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, [&](int signalNumber) {
        if (command.state() == QProcess::NotRunning) {
            app.exit(0);
            return;
        }
        ::kill(static_cast<pid_t>(command.processId()), signalNumber);
        if (!command.waitForFinished(CommandStopWaitMs))
            command.kill();
    });
    const QMetaObject::Connection gameEnded = QObject::connect(
        &lab.game(), &LabGame::ended, &app, [&err] { err << "route lab: the game ended" << Qt::endl; });
    if (!arguments.isEmpty())
        startCommand(command, arguments, lab.serviceUrl());
    const int code = app.exec();
    QObject::disconnect(gameEnded); // the lab ends it now
    return code;
}

// A stand-in for the game-mode daemon on a test's private bus:
//   quorvel_gamemode_standin --log <file> [--address <bus>] [--refuse]
// Without --address it takes the bus that started it (DBUS_STARTER_ADDRESS).
// It notes "ready" in the log once it owns the daemon's name, then serves
// until it is ended or its bus goes away.
#include "GameModeStandIn.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("call log"), QStringLiteral("file"));
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("bus address"), QStringLiteral("address"));
    const QCommandLineOption refuse(QStringLiteral("refuse"), QStringLiteral("refuse every game"));
    parser.addOptions({log, address, refuse});
    parser.process(app);

    const QString busAddress
        = parser.isSet(address) ? parser.value(address) : qEnvironmentVariable("DBUS_STARTER_ADDRESS");
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QStringLiteral("standin"));
    GameModeStandIn daemon(parser.value(log), parser.isSet(refuse) ? -1 : 0);
    if (!bus.registerObject(QStringLiteral("/com/feralinteractive/GameMode"), &daemon, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("com.feralinteractive.GameMode")))
        return 1;
    daemon.note(QStringLiteral("ready"));
    // A daemon the bus started has no test to end it: it ends with the bus.
    QTimer busWatch;
    QObject::connect(&busWatch, &QTimer::timeout, &app, [&] {
        if (!bus.isConnected())
            app.quit();
    });
    busWatch.start(100);
    return app.exec();
}

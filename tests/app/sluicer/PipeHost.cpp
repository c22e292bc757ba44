// The application's end of the pipe as a program of its own, so that a test
// run as root can have it run by an ordinary account, as the application is:
//
//   quorvel_pipe_host <expected client> <account home>
//
// It listens below the home's run folder, queues the line "secret" and prints
// "socket <path>", then "connected" or "broken" for the first client. It ends
// when its standard input closes.
#include "sluicer/HelperPipe.h"

#include "StandInBasics.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString home = QString::fromLocal8Bit(argv[2]);
    HelperPipe pipe;
    pipe.setRunFolder(home + QStringLiteral("/.local/share/Quorvel/run"));
    pipe.setExpectedClientPath(QString::fromLocal8Bit(argv[1]));
    QObject::connect(&pipe, &HelperPipe::connected, [] { standin::say(QStringLiteral("connected")); });
    QObject::connect(&pipe, &HelperPipe::broken, [] { standin::say(QStringLiteral("broken")); });
    if (!pipe.listen())
        return 1;
    pipe.send(QByteArray("secret\n"));
    standin::say(QStringLiteral("socket %1/.local/share/Quorvel/run/%2")
                     .arg(home, pipe.name().section(QLatin1Char('\\'), -1)));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            QCoreApplication::quit();
    });
    return app.exec();
}

// quorvel-service-standin: the service stand-in as a process of its own, for
// the local run of the application and for end-to-end scripts.
//
//   quorvel-service-standin [--port N] [--url-file PATH] [--state-file PATH]
//
// Serves the sign-in, reporting and game list endpoints. Prints the base URL
// as one line on standard output once it listens; with --url-file it also
// writes that line to PATH, atomically, so a script can wait for the file.
// The demo account's credentials go to standard error. With --state-file the
// accounts and sessions live in PATH too, so a restart keeps users signed in.
// Exits with 0 on SIGTERM or SIGINT, 1 when it cannot serve, 2 on bad usage.

#include "AuthEndpoints.h"
#include "GamesEndpoints.h"
#include "ReportingEndpoints.h"
#include "ServiceStandIn.h"
#include "StopSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>

#include <optional>

namespace {

constexpr int ExitCannotServe = 1;
constexpr int ExitUsage = 2;

struct Options
{
    quint16 port = 0;
    QString urlFile;
    QString stateFile;
};

std::optional<Options> parseOptions(const QCoreApplication &app, QString *problem)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for the service's REST API."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1; 0 picks a free one."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption urlFileOption(QStringLiteral("url-file"),
                                           QStringLiteral("File that receives the base URL once listening."),
                                           QStringLiteral("PATH"));
    const QCommandLineOption stateFileOption(QStringLiteral("state-file"),
                                             QStringLiteral("File that keeps accounts and sessions across runs."),
                                             QStringLiteral("PATH"));
    parser.addOptions({portOption, urlFileOption, stateFileOption});
    parser.process(app);

    Options options;
    bool isNumber = false;
    const uint port = parser.value(portOption).toUInt(&isNumber);
    if (!isNumber || port > 65535) {
        *problem = QStringLiteral("--port takes a number from 0 to 65535");
        return std::nullopt;
    }
    options.port = static_cast<quint16>(port);
    options.urlFile = parser.value(urlFileOption);
    options.stateFile = parser.value(stateFileOption);
    return options;
}

// The service's endpoints over one account book; reporting asks the book
// whether a bearer token belongs to a signed-in user.
bool installEndpoints(ServiceStandIn &standIn, const QString &stateFile, QString *problem)
{
    AuthEndpoints auth(standIn);
    if (!stateFile.isEmpty() && !auth.persistTo(stateFile, problem))
        return false;
    ReportingEndpoints::install(standIn)->setTokenCheck([auth](const QString &token) { return auth.isLive(token); });
    GamesEndpoints::install(standIn);
    return true;
}

bool writeUrlFile(const QString &path, const QString &url)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(url.toUtf8() + '\n');
    return file.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    StopSignals stopSignals;
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("quorvel-service-standin"));
    QTextStream err(stderr);

    QString problem;
    const std::optional<Options> options = parseOptions(app, &problem);
    if (!options) {
        err << problem << Qt::endl;
        return ExitUsage;
    }
    if (!stopSignals.startWatching()) {
        err << "cannot watch SIGINT and SIGTERM" << Qt::endl;
        return ExitCannotServe;
    }
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, &QCoreApplication::quit);

    ServiceStandIn standIn;
    if (!installEndpoints(standIn, options->stateFile, &problem)) {
        err << problem << Qt::endl;
        return ExitCannotServe;
    }
    if (!standIn.listen(options->port)) {
        err << "cannot listen on 127.0.0.1:" << options->port << ": " << standIn.errorString() << Qt::endl;
        return ExitCannotServe;
    }
    // Before the URL, so whoever waits for the URL finds the notice already there.
    err << AuthEndpoints::demoAccountNotice() << Qt::endl;
    if (!options->urlFile.isEmpty() && !writeUrlFile(options->urlFile, standIn.baseUrl())) {
        err << "cannot write " << options->urlFile << Qt::endl;
        return ExitCannotServe;
    }
    QTextStream(stdout) << standIn.baseUrl() << Qt::endl;
    return app.exec();
}

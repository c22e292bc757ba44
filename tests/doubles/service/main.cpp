// quorvel-service-standin: the service stand-in as a process of its own, for
// the local run of the application and for end-to-end scripts.
//
//   quorvel-service-standin [--port N] [--url-file PATH] [--state-file PATH]
//       [--relay-secret HEX] [--relay SPEC]... [--local-relays N] [--ticket-lifetime S]
//       [--ticket-allowance N] [--renew-after S] [--max-paths N]
//       [--offer-release VERSION --installer PATH [--installer-serves KIND]]
//
// Serves the sign-in, reporting, game list, relay list, tunnel, session
// history, crash, report and update endpoints (the update one answers 204:
// nothing newer, unless --offer-release offers VERSION in a manifest signed
// with the build's test key, naming the stand-in's own installer endpoint,
// which serves the file PATH as KIND says: good, wrong-bytes, past-cap,
// length-above-cap or stall). A relay SPEC is "serverId,relayId,host,udpPort,tcpPort,httpPort,region,country[,city]";
// --local-relays starts N exit relays of its own on 127.0.0.1 (at most 5,
// ids from 1, before any SPEC), each with its probe port; tickets
// are minted with the relays' secret (random unless given), live 600 s or
// the shorter lifetime given, and the ticket reply names renewAfter and
// maxPaths only when given. Prints the base URL
// as one line on standard output once it listens; with --url-file it also
// writes that line to PATH, atomically, so a script can wait for the file.
// The demo account's credentials go to standard error. With --state-file the
// accounts and sessions live in PATH too, so a restart keeps users signed in.
// Exits with 0 on SIGTERM or SIGINT, 1 when it cannot serve, 2 on bad usage.

// The relays' header comes before any of Qt's.
#include "LocalRelays.h"

#include "AuthEndpoints.h"
#include "ServiceEndpoints.h"
#include "ServiceStandIn.h"
#include "StopSignals.h"
#include "UpdateEndpoints.h"

#include <QCommandLineParser>
#include <QFile>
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
    int localRelays = 0;
    ServiceEndpoints::Options service;
    QString releaseVersion;
    QByteArray installer;
    InstallerServer::Download installerDownload;
};

// nullopt with a problem when set but not a whole number.
std::optional<int> numberOption(const QCommandLineParser &parser, const QCommandLineOption &option, bool *ok)
{
    if (!parser.isSet(option))
        return std::nullopt;
    const int value = parser.value(option).toInt(ok);
    return *ok ? std::optional<int>(value) : std::nullopt;
}

// false, with problem, when a tunnel option does not read.
bool parseTunnelOptions(QCommandLineParser &parser, Options &options, QString *problem)
{
    const QCommandLineOption secretOption(QStringLiteral("relay-secret"),
                                          QStringLiteral("The relays' secret, in hex."), QStringLiteral("HEX"));
    const QCommandLineOption relayOption(
        QStringLiteral("relay"), QStringLiteral("serverId,relayId,host,udpPort,tcpPort,httpPort,region,country[,city]"),
        QStringLiteral("SPEC"));
    const QCommandLineOption lifetimeOption(QStringLiteral("ticket-lifetime"),
                                            QStringLiteral("Ticket lifetime in seconds, at most 600."), QStringLiteral("S"));
    const QCommandLineOption allowanceOption(QStringLiteral("ticket-allowance"),
                                             QStringLiteral("Extra paths a ticket admits, 0 to 8."), QStringLiteral("N"));
    const QCommandLineOption renewOption(QStringLiteral("renew-after"),
                                         QStringLiteral("The ticket reply's renewAfter."), QStringLiteral("S"));
    const QCommandLineOption maxPathsOption(QStringLiteral("max-paths"),
                                            QStringLiteral("The ticket reply's maxPaths."), QStringLiteral("N"));
    const QCommandLineOption localOption(QStringLiteral("local-relays"),
                                         QStringLiteral("Exit relays of its own on 127.0.0.1, listed first; at most 5."),
                                         QStringLiteral("N"));
    parser.addOptions({secretOption, relayOption, lifetimeOption, allowanceOption, renewOption, maxPathsOption,
                       localOption});
    if (!parser.parse(QCoreApplication::arguments()))
        return true; // the caller's process() reports it
    bool ok = true;
    options.service.ticketLifetime = numberOption(parser, lifetimeOption, &ok);
    options.service.ticketAllowance = ok ? numberOption(parser, allowanceOption, &ok) : std::nullopt;
    options.service.renewAfter = ok ? numberOption(parser, renewOption, &ok) : std::nullopt;
    options.service.maxPaths = ok ? numberOption(parser, maxPathsOption, &ok) : std::nullopt;
    const std::optional<int> local = ok ? numberOption(parser, localOption, &ok) : std::nullopt;
    if (!ok) {
        *problem = QStringLiteral("--ticket-lifetime, --ticket-allowance, --renew-after, --max-paths and "
                                  "--local-relays take whole numbers");
        return false;
    }
    options.localRelays = local.value_or(0);
    if (options.localRelays < 0 || options.localRelays > LocalRelays::MaxCount) {
        *problem = QStringLiteral("--local-relays takes 0 to 5");
        return false;
    }
    const QByteArray secretHex = parser.value(secretOption).toLatin1();
    options.service.relaySecret = QByteArray::fromHex(secretHex);
    if (parser.isSet(secretOption) && (options.service.relaySecret.isEmpty() || options.service.relaySecret.toHex() != secretHex.toLower())) {
        *problem = QStringLiteral("--relay-secret takes hex digits");
        return false;
    }
    for (const QString &spec : parser.values(relayOption)) {
        const std::optional<TunnelEndpoints::Relay> relay = TunnelEndpoints::parseRelay(spec);
        if (!relay) {
            *problem = QStringLiteral("--relay takes serverId,relayId,host,udpPort,tcpPort,httpPort,region,country[,city]");
            return false;
        }
        options.service.relays.append(*relay);
    }
    return true;
}

struct UpdateOptions
{
    QCommandLineOption release{QStringLiteral("offer-release"),
                               QStringLiteral("Offer this newer version, signed with the test key."),
                               QStringLiteral("VERSION")};
    QCommandLineOption installer{QStringLiteral("installer"), QStringLiteral("The offered release's installer."),
                                 QStringLiteral("PATH")};
    QCommandLineOption serves{QStringLiteral("installer-serves"),
                              QStringLiteral("good, wrong-bytes, past-cap, length-above-cap or stall."),
                              QStringLiteral("KIND"), QStringLiteral("good")};
};

// false, with problem, when an update option does not read.
bool readUpdateOptions(const QCommandLineParser &parser, const UpdateOptions &names, Options &options, QString *problem)
{
    if (!parser.isSet(names.release))
        return true;
    options.releaseVersion = parser.value(names.release);
    QFile installer(parser.value(names.installer));
    if (!parser.isSet(names.installer) || !installer.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("--offer-release needs --installer with a readable file");
        return false;
    }
    options.installer = installer.readAll();
    const std::optional<InstallerServer::Download> download =
        InstallerServer::named(parser.value(names.serves), options.installer);
    if (!download) {
        *problem = QStringLiteral("--installer-serves takes good, wrong-bytes, past-cap, length-above-cap or stall");
        return false;
    }
    options.installerDownload = *download;
    return true;
}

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
    const UpdateOptions update;
    parser.addOptions({update.release, update.installer, update.serves});
    Options options;
    if (!parseTunnelOptions(parser, options, problem))
        return std::nullopt;
    parser.process(app);
    if (!readUpdateOptions(parser, update, options, problem))
        return std::nullopt;

    bool isNumber = false;
    const uint port = parser.value(portOption).toUInt(&isNumber);
    if (!isNumber || port > 65535) {
        *problem = QStringLiteral("--port takes a number from 0 to 65535");
        return std::nullopt;
    }
    options.port = static_cast<quint16>(port);
    options.urlFile = parser.value(urlFileOption);
    options.service.stateFile = parser.value(stateFileOption);
    return options;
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

    // The local relays and the tickets the service hands out for them share
    // one secret: the one given, else a fresh one.
    ServiceEndpoints::Options service = options->service;
    if (service.relaySecret.isEmpty()) {
        const TicketMint fresh;
        service.relaySecret = QByteArray(reinterpret_cast<const char *>(fresh.secret().data()),
                                         static_cast<qsizetype>(fresh.secret().size()));
    }
    const LocalRelays localRelays(options->localRelays, service.relaySecret);
    service.relays = localRelays.relays() + service.relays;

    ServiceStandIn standIn;
    if (!ServiceEndpoints::install(standIn, service, &problem)) {
        err << problem << Qt::endl;
        return ExitCannotServe;
    }
    // Nothing newer by default, so a run against the stand-in never updates itself.
    UpdateEndpoints *updates = UpdateEndpoints::install(standIn);
    if (!options->releaseVersion.isEmpty()) {
        if (!updates->offer(options->releaseVersion, options->installer)) {
            err << "cannot sign the release's manifest with the test key" << Qt::endl;
            return ExitCannotServe;
        }
        updates->installers().setDownload(options->installerDownload);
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

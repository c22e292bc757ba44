// The application's tunnel planning as one program, for the end-to-end test:
// run as the test user on the game host, it serves the service stand-in on
// its own loopback, plans a session through the real planner and ticket
// manager, makes the run files, listens on sluicer's pipe and sends it the
// config, then pipes every channel-0 renewal.
//
//   quorvel-planning-standin SECRET_HEX LIFETIME_S RENEW_AFTER_S SLUICER PROCESS EXIT_SPEC ENTRY_SPEC...
//
// A SPEC is the service stand-in's "serverId,relayId,host,udpPort,tcpPort,
// httpPort,region,country". Prints, one per line: "argument <arg>" for each
// of sluicer's arguments, then "planned"; later "connected", "renewed <n>"
// for every renewal piped, "broken", or "failed <text>" when the plan fails.
#include "ServiceStandIn.h"
#include "TunnelEndpoints.h"
#include "service/ApiClient.h"
#include "session/TunnelPlanner.h"
#include "settings/AppConfig.h"
#include "sluicer/HelperArguments.h"
#include "sluicer/HelperMessages.h"
#include "sluicer/HelperPipe.h"
#include "tickets/TicketManager.h"

#include "StandInBasics.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

using standin::say;
using standin::writeFile;

constexpr int ExitUsage = 2;
constexpr int ExitCannotServe = 1;
constexpr int ExtraPaths = 2;
// The exit and ExtraPaths entries: with the two entries the end-to-end test passes, 1 + 2 = 3
// tickets, which is the count printed after each renewal.
constexpr int RequestedPaths = 3;
constexpr int EntryPingMs = 10;




// Control goes from start() to the planner and comes back through its planned signal to
// onPlanned(), which prints the arguments; after that the event loop passes renewals on to the
// pipe until the process is ended.
class PlanningSession : public QObject {
public:
    // Each takeFirst() removes one argument, and members are initialised in the order they are
    // declared, not in the order listed here. Moving the members from m_secret to m_process around
    // in the class would hand them the wrong arguments.
    PlanningSession(QStringList arguments)
        : m_secret(QByteArray::fromHex(arguments.takeFirst().toLatin1()))
        , m_lifetimeSeconds(arguments.takeFirst().toInt())
        , m_renewAfterSeconds(arguments.takeFirst().toInt())
        , m_sluicer(arguments.takeFirst())
        , m_process(arguments.takeFirst())
    {
        // What is left are the relay specs, exit first. One that does not parse is dropped, and
        // start() notices only if fewer than two remain.
        for (const QString& spec : arguments) {
            if (const std::optional<TunnelEndpoints::Relay> relay = TunnelEndpoints::parseRelay(spec))
                m_relays.append(*relay);
        }
    }

    bool start()
    {
        if (m_relays.size() < 2 || !m_server.listen())
            return false;
        TunnelEndpoints* tunnel = TunnelEndpoints::install(m_server);
        tunnel->setRelays(m_relays);
        tunnel->setSecret(m_secret);
        tunnel->setLifetimeSeconds(m_lifetimeSeconds);
        tunnel->setAllowance(ExtraPaths);
        tunnel->setRenewAfter(m_renewAfterSeconds);
        tunnel->setMaxPaths(ExtraPaths);
        // Set once the server listens and its address is known, and before the AppConfig that the
        // client is built on.
        qputenv("QUORVEL_API_URL", m_server.baseUrl().toUtf8());
        m_config = std::make_unique<AppConfig>();
        m_api = std::make_unique<ApiClient>(m_config.get());
        m_api->setToken(QStringLiteral("qv_planning"));
        m_tickets = std::make_unique<TicketManager>(m_api.get());
        m_planner = std::make_unique<TunnelPlanner>(m_api.get(), m_tickets.get());
        connect(m_planner.get(), &TunnelPlanner::planned, this, &PlanningSession::onPlanned);
        connect(m_planner.get(), &TunnelPlanner::failed, this,
                [](const TranslatableText& error) { say(QStringLiteral("failed ") + error.text()); });
        // Both signals are connected by now, so neither outcome can be missed.
        m_planner->plan(request(), RequestedPaths, entryPings());
        return true;
    }

private:
    TunnelRequest request() const
    {
        const TunnelEndpoints::Relay& exit = m_relays.first();
        TunnelRequest request;
        request.exit = TunnelPath{exit.serverId, exit.host, exit.udpPort, exit.httpPort, exit.region, {}};
        // Holds port 27015, to which the end-to-end test has its game send.
        request.udpRanges = QStringLiteral("27015-27030");
        request.processes = m_process;
        return request;
    }

    QHash<int, int> entryPings() const
    {
        QHash<int, int> pings;
        // Starts at 1 because index 0 is the exit, and only entries are given a ping.
        for (qsizetype i = 1; i < m_relays.size(); ++i)
            pings.insert(m_relays.at(i).serverId, EntryPingMs);
        return pings;
    }

    void onPlanned(TunnelRequest request)
    {
        connect(&m_pipe, &HelperPipe::connected, this, [] { say(QStringLiteral("connected")); });
        connect(&m_pipe, &HelperPipe::broken, this, [] { say(QStringLiteral("broken")); });
        m_pipe.setExpectedClientPath(m_sluicer);
        if (!m_pipe.listen() || !makeRunFiles(request)) {
            say(QStringLiteral("failed run files"));
            return;
        }
        request.pipeName = m_pipe.name();
        request.parentPid = QCoreApplication::applicationPid();
        // Sluicer is not running yet: it is started from the arguments printed below, so the
        // config waits in the pipe until it connects.
        m_pipe.send(configMessage(request));
        trackRenewals(request);
        // Comes after the run files, pipe name and parent pid are filled in, since the arguments
        // are made from the request.
        for (const QString& argument : helperArguments(request))
            say(QStringLiteral("argument ") + argument);
        say(QStringLiteral("planned"));
    }

    // Beside the pipe's socket, as the application makes them.
    bool makeRunFiles(TunnelRequest& request) const
    {
        const passwd* user = ::getpwuid(::getuid());
        if (!user)
            return false;
        const QString base = QString::fromLocal8Bit(user->pw_dir) + QStringLiteral("/.local/share/Quorvel/run/")
            + QStringLiteral("quorvel-helper-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        request.statusFile = base + QStringLiteral(".status");
        request.statsFile = base + QStringLiteral(".stats");
        return writeFile(request.statusFile, "STARTING") && writeFile(request.statsFile, {});
    }

    void trackRenewals(const TunnelRequest& request)
    {
        QList<int> ids{request.exit.serverId};
        for (const TunnelPath& entry : request.entries)
            ids.append(entry.serverId);
        // Connected before setServers(), so that no renewal can go by unheard. Channel 0 is the
        // one whose tickets are sent down the pipe.
        connect(m_tickets.get(), &TicketManager::renewed, this, [this](int channel, const QList<TunnelTicket>& tickets) {
            if (channel != 0)
                return;
            m_pipe.send(renewMessage(tickets));
            say(QStringLiteral("renewed ") + QString::number(tickets.size()));
        });
        m_tickets->setServers(0, ids);
    }

    QByteArray m_secret;
    int m_lifetimeSeconds = 0;
    int m_renewAfterSeconds = 0;
    QString m_sluicer;
    QString m_process;
    QList<TunnelEndpoints::Relay> m_relays;
    // Destruction runs upwards from the last member: pipe, planner, ticket manager, client,
    // config, then the server. Each object is gone before the ones it was given a pointer to.
    ServiceStandIn m_server;
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<TicketManager> m_tickets;
    std::unique_ptr<TunnelPlanner> m_planner;
    HelperPipe m_pipe;
};

} // namespace

int main(int argc, char* argv[])
{
    standin::useOwnHome();
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    // Five fixed arguments, the exit and at least one entry: 5 + 1 + 1 = 7, which agrees with the
    // two relays start() asks for.
    if (arguments.size() < 7) {
        QTextStream(stderr) << "usage: SECRET LIFETIME RENEW_AFTER SLUICER PROCESS EXIT ENTRY...\n";
        return ExitUsage;
    }
    PlanningSession session(arguments);
    if (!session.start())
        return ExitCannotServe;
    return app.exec();
}

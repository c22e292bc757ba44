// The relay stand-in has a member named like one of Qt's keywords: it comes
// before any Qt header.
#include "GameNetwork.h"

#include "RouteLab.h"

#include <QFile>

// ServerPort is written out in the header, where GameNetwork is merely forward-declared. This
// stops the build if the two ports ever part, since the probe's answer is set for ServerPort and
// datagramsFrom() asks for arrivals on it.
static_assert(RouteLab::ServerPort == GameNetwork::GamePort);

RouteLab::RouteLab(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

RouteLab::~RouteLab()
{
    // The game first, then the thread leaves the game host; the namespaces,
    // relays and server go last, with the network.
    m_game.stop();
    // m_entered turns true only after enterGameHost() succeeded, so a lab whose start() failed
    // early, with m_network still null, skips this call.
    if (m_entered)
        m_network->leaveGameHost();
}

// Stores the reason for errorString() and returns false, so a failing step can record and leave in
// one statement.
bool RouteLab::fail(const QString& problem)
{
    m_error = problem;
    return false;
}

// The steps build on each other: the service needs the network's ticket secret and relay ports,
// and it must listen after the thread entered the game host, or its socket would belong to another
// namespace's loopback. After a failure, what was already made stays until the destructor runs.
bool RouteLab::start()
{
    if (::geteuid() != 0)
        return fail(QStringLiteral("the route lab makes network namespaces: run it as root"));
    if (!m_programs.isValid())
        return fail(QStringLiteral("no temporary folder for the game"));
    m_network = std::make_unique<GameNetwork>();
    if (!m_network->isValid())
        return fail(QStringLiteral("the namespaces, links, relays or game server could not be made"));
    m_network->exitProbe().setRtt(GameNetwork::Server, ServerPort, ExitLegMs);
    m_entered = m_network->enterGameHost();
    if (!m_entered)
        return fail(QStringLiteral("could not enter the game host's namespace"));

    ServiceEndpoints::Options service;
    service.stateFile = m_options.stateFile;
    const RelayCrypto::Bytes& secret = m_network->mint().secret();
    // The size is passed because the secret is raw bytes: without it, QByteArray would stop at the
    // first zero byte.
    service.relaySecret = QByteArray(reinterpret_cast<const char*>(secret.data()), static_cast<qsizetype>(secret.size()));
    service.relays = {exitRelay()};
    QString problem;
    m_endpoints = ServiceEndpoints::install(m_service, service, &problem);
    if (!m_endpoints)
        return fail(problem);
    if (!m_service.listen())
        return fail(QStringLiteral("the service stand-in cannot listen: ") + m_service.errorString());
    return true;
}

// Only the exit relay is listed: the lab's entry relays cannot act as exits,
// and a relay scan could rank one of them first.
TunnelEndpoints::Relay RouteLab::exitRelay() const
{
    const int port = m_network->exitRelay().port();
    TunnelEndpoints::Relay relay;
    relay.serverId = ExitServerId;
    relay.relayId = GameNetwork::ExitRelayId;
    relay.host = QString::fromLatin1(GameNetwork::ExitRelay);
    relay.udpPort = port;
    relay.tcpPort = port;
    relay.httpPort = m_network->exitProbe().port();
    relay.region = QStringLiteral("sa");
    relay.country = QString::fromLatin1(ExitCountry);
    relay.city = QString::fromLatin1(ExitCity);
    return relay;
}

bool RouteLab::startGame(std::optional<std::pair<uid_t, gid_t>> user)
{
    const QString copy = m_programs.filePath(QString::fromLatin1(GameExecutable));
    // QFile::copy() refuses to overwrite, so the copy left by an earlier startGame() has to go
    // first. On the first call there is nothing to remove, which is why the result is ignored.
    QFile::remove(copy);
    if (!QFile::copy(m_options.gameStandIn, copy))
        return fail(QStringLiteral("cannot copy the game stand-in ") + m_options.gameStandIn);
    // QTemporaryDir makes its folder for the owner alone, and a game started as another `user`
    // could not reach its program there. The bits are added to those already set.
    QFile::setPermissions(m_programs.path(), QFile::permissions(m_programs.path()) | QFile::ExeOther
                                                 | QFile::ReadOther | QFile::ExeGroup | QFile::ReadGroup);
    m_game.setEchoRequests(m_options.gameEchoes);
    if (!m_game.start(copy, QString::fromLatin1(GameNetwork::Server), ServerPort, QString::fromLatin1(DatagramTag),
                      user))
        return fail(QStringLiteral("the game stand-in did not start: ") + m_game.errorString());
    return true;
}

void RouteLab::stopGame()
{
    m_game.stop();
}

QString RouteLab::gameHostAddress()
{
    return QString::fromLatin1(GameNetwork::GameHost);
}

QString RouteLab::exitRelayAddress()
{
    return QString::fromLatin1(GameNetwork::ExitRelay);
}

QString RouteLab::serverAddress()
{
    return QString::fromLatin1(GameNetwork::Server);
}

quint16 RouteLab::exitRelayPort() const
{
    return m_network->exitRelay().port();
}

RelayProbeServer& RouteLab::exitProbe() const
{
    return m_network->exitProbe();
}

QString RouteLab::gameHostNamespace() const
{
    return QString::fromStdString(m_network->namespaces().nameOf(GameNetwork::GameRole));
}

QString RouteLab::gameHostMangleTable() const
{
    return QString::fromStdString(m_network->gameHostMangleTable());
}

int RouteLab::datagramsFrom(const QString& address) const
{
    // The colon closes the address: without it, an address ending in .1 would also count senders
    // ending in .10 or .12. The dash does the same for the tag, so "lab-7" counts and "label-7"
    // does not.
    const std::string prefix = address.toStdString() + ":";
    const std::string tag = std::string(DatagramTag) + "-";
    int count = 0;
    for (const GameServer::Arrival& arrival : m_network->server().datagrams(ServerPort))
        count += arrival.from.starts_with(prefix) && arrival.payload.starts_with(tag) ? 1 : 0;
    return count;
}

// The tunnel planner through the real REST client and ticket manager against
// the service stand-in: when it fetches the routing list, which entry relays
// it keeps, what the tickets decide, its host lookups (scripted, and one real
// lookup of localhost), and that an overtaken plan ends silently.
#include "TicketRig.h"

#include "ScriptedHostResolver.h"
#include "session/TunnelPlanner.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

using Pings = QHash<int, int>;
using Hosts = QHash<int, QString>;
using Answers = QHash<QString, QList<QHostAddress>>;

// Lets an optional int be a column type in allowanceLimitsTheEntries(). The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Used both to script the routing answer and to count how often the list was fetched.
constexpr char RoutingPath[] = "/api/servers/routing";

// Expected when the channel 0 tickets are refused; TcpFailure is the counterpart for channel 1.
const QString GeneralFailure = QStringLiteral("Não foi possível obter acesso à rota agora. Tente de novo em instantes.");
const QString TcpFailure = QStringLiteral("Não foi possível obter acesso à rota para as conexões TCP do jogo.");

// 40, 25, 25 and 60 ms for relays 2 to 5: the two 25s win, in list order.
const Pings FourPings{{2, 40}, {3, 25}, {4, 25}, {5, 60}};

QList<int> idsOf(const QList<TunnelPath>& paths)
{
    QList<int> ids;
    for (const TunnelPath& path : paths)
        ids.append(path.serverId);
    return ids;
}

// Keyed by relay id, so a comparison checks which entry has which host but not the order of the
// entries; idsOf() is there for the order.
Hosts hostsOf(const QList<TunnelPath>& paths)
{
    Hosts hosts;
    for (const TunnelPath& path : paths)
        hosts.insert(path.serverId, path.host);
    return hosts;
}

// Does no checking of its own, so rows can also use it to build entries with an unusable id or
// host.
QJsonObject routingEntry(int id, const QString& host, int udpPort)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("host"), host}, {QStringLiteral("udp_port"), udpPort},
                       {QStringLiteral("http_port"), 0}, {QStringLiteral("region"), QStringLiteral("R")},
                       {QStringLiteral("country"), QStringLiteral("BR")}};
}

} // namespace

// Every test sets up the rig, starts a plan and then reads its single outcome through
// plannedRequest() or failure(). The rig supplies the client, the ticket manager and the service,
// whose relay table feeds the tickets; lookups are answered from a script the tests fill in.
// Hosts, allowances and scripted replies must be in place before plan() is called.
class TunnelPlannerTest : public QObject {
    Q_OBJECT

public:
    // Keeps a reference only, so the sandbox has to outlive the test object.
    explicit TunnelPlannerTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void cleanup();

    void requestedPathsDecideTheRouting_data();
    void requestedPathsDecideTheRouting();
    void unusableRoutingLeavesTheExitAlone_data();
    void unusableRoutingLeavesTheExitAlone();
    void allowanceLimitsTheEntries_data();
    void allowanceLimitsTheEntries();
    void entryWithoutTicketIsPassedOver();
    void entryWhoseTicketNamesTheExitIsDropped();
    void refusedTicketsFailThePlan_data();
    void refusedTicketsFailThePlan();
    void hostNamesAreResolved_data();
    void hostNamesAreResolved();
    void localhostResolvesThroughTheSystem();
    void leadingZerosLeaveAsPlainDecimal_data();
    void leadingZerosLeaveAsPlainDecimal();
    void overtakenPlanIsSilent_data();
    void overtakenPlanIsSilent();

private:
    // The relay table's hosts replaced where given; the rest stay on loopback.
    void setHosts(const Hosts& hosts);
    // Copies the exit from the relay table as it is at the time of the call, so whether setHosts()
    // runs before or after matters.
    TunnelRequest requestFor(int exitId, const QString& tcpRanges = {}) const;
    // The single outcome of the plan, after every reply and lookup is in.
    std::optional<TunnelRequest> plannedRequest();
    QString failure();
    void drain();

    const SettingsSandbox& m_sandbox;
    std::unique_ptr<TicketRig> m_rig;
    // Shared with the resolver inside the planner: tests write the answers and the held flag here
    // and read back which names were asked for and which lookups are waiting.
    std::shared_ptr<ScriptedHostResolver::Script> m_lookups;
    std::unique_ptr<TunnelPlanner> m_planner;
    std::unique_ptr<QSignalSpy> m_planned;
    std::unique_ptr<QSignalSpy> m_failed;
};

// Qt Test calls this before every data row, so no ticket, scripted reply or recorded signal passes
// from one row to the next.
void TunnelPlannerTest::init()
{
    m_rig = std::make_unique<TicketRig>(m_sandbox);
    m_lookups = std::make_shared<ScriptedHostResolver::Script>();
    // The planner gets plain pointers into the rig, so the rig must exist first and go last.
    m_planner = std::make_unique<TunnelPlanner>(&m_rig->client(), &m_rig->manager(),
                                                std::make_unique<ScriptedHostResolver>(m_lookups));
    m_planned = std::make_unique<QSignalSpy>(m_planner.get(), &TunnelPlanner::planned);
    m_failed = std::make_unique<QSignalSpy>(m_planner.get(), &TunnelPlanner::failed);
}

// Takes things down in the reverse order of init(): the spies before the planner they watch, the
// planner before the rig whose client and manager it points to.
void TunnelPlannerTest::cleanup()
{
    m_failed.reset();
    m_planned.reset();
    m_planner.reset();
    m_rig.reset();
}

void TunnelPlannerTest::setHosts(const Hosts& hosts)
{
    // Works on a copy of the table, which takes effect only once it is handed back with
    // setRelays().
    QList<TunnelEndpoints::Relay> relays = m_rig->tunnel().relays();
    for (TunnelEndpoints::Relay& relay : relays)
        relay.host = hosts.value(relay.serverId, relay.host);
    m_rig->tunnel().setRelays(relays);
}

TunnelRequest TunnelPlannerTest::requestFor(int exitId, const QString& tcpRanges) const
{
    TunnelRequest request;
    // An id that is not in the table leaves the exit default-constructed; no error is raised.
    for (const TunnelEndpoints::Relay& relay : m_rig->tunnel().relays()) {
        if (relay.serverId == exitId)
            request.exit = TunnelPath{relay.serverId, relay.host, relay.udpPort, relay.httpPort, relay.region, {}};
    }
    request.udpRanges = QStringLiteral("27015-27030");
    request.tcpRanges = tcpRanges;
    request.processes = QStringLiteral("game.bin");
    request.processDirs = QStringLiteral("/games/one|/games/two");
    return request;
}

// Replies and held lookups can set each other off, so the service is settled again after the
// lookups are released. Events are processed after each round so that queued results arrive before
// the spies are counted.
void TunnelPlannerTest::drain()
{
    m_rig->settle();
    m_lookups->release();
    QCoreApplication::processEvents();
    m_rig->settle();
    QCoreApplication::processEvents();
}

// Returns nothing on a timeout, on a failure or when more than one signal came. Draining after the
// first signal is what exposes a second one; counting at once would miss it.
std::optional<TunnelRequest> TunnelPlannerTest::plannedRequest()
{
    if (!QTest::qWaitFor([this] { return !m_planned->isEmpty() || !m_failed->isEmpty(); }, 15000))
        return std::nullopt;
    drain();
    if (m_planned->size() != 1 || !m_failed->isEmpty())
        return std::nullopt;
    return m_planned->at(0).at(0).value<TunnelRequest>();
}

// The counterpart of plannedRequest() for plans that must fail. The bracketed texts match no real
// message, so the comparison in the test fails and its output says what went wrong.
QString TunnelPlannerTest::failure()
{
    if (!QTest::qWaitFor([this] { return !m_planned->isEmpty() || !m_failed->isEmpty(); }, 15000))
        return QStringLiteral("(nothing)");
    drain();
    if (m_failed->size() != 1 || !m_planned->isEmpty())
        return QStringLiteral("(not one failure)");
    return m_failed->at(0).at(0).value<TranslatableText>().text();
}

void TunnelPlannerTest::requestedPathsDecideTheRouting_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<Pings>("pings");
    QTest::addColumn<QString>("udpRanges");
    QTest::addColumn<int>("routingRequests");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<int>("requestedPaths");

    // With one path there is nothing to choose, so the routing list is not fetched and
    // requestedPaths stays 0 instead of 1.
    QTest::newRow("one path") << 1 << FourPings << "27015" << 0 << QList<int>{} << 0;
    QTest::newRow("two paths") << 2 << FourPings << "27015" << 1 << QList<int>{3} << 2;
    QTest::newRow("three paths, 40 25 25 60") << 3 << FourPings << "27015" << 1 << QList<int>{3, 4} << 3;
    // requestedPaths reports the number asked for, 4, although only two entries are chosen.
    QTest::newRow("four paths, still two entries") << 4 << FourPings << "27015" << 1 << QList<int>{3, 4} << 4;
    // Entries are ranked by ping, so with no pings at all the list could not be used and is not
    // fetched.
    QTest::newRow("three paths, no pings") << 3 << Pings{} << "27015" << 0 << QList<int>{} << 0;
    // Empty UDP ranges make extra entries pointless, and the plan goes on with the exit alone.
    QTest::newRow("three paths, TCP-only game") << 3 << FourPings << "" << 0 << QList<int>{} << 0;
    // Here the ping table is not empty, so the list is fetched, but its one measurement belongs to
    // the exit and no entry can be chosen. requestedPaths is 3 all the same, unlike in the rows
    // that skip the list.
    QTest::newRow("three paths, only the exit measured") << 3 << Pings{{1, 5}} << "27015" << 1 << QList<int>{} << 3;
}

void TunnelPlannerTest::requestedPathsDecideTheRouting()
{
    QFETCH(int, requested);
    QFETCH(Pings, pings);
    QFETCH(QString, udpRanges);
    QFETCH(int, routingRequests);
    QFETCH(QList<int>, entries);
    QFETCH(int, requestedPaths);

    // TCP ranges are set in every row, so every plan must also bring back a TCP ticket.
    TunnelRequest request = requestFor(1, QStringLiteral("443"));
    request.udpRanges = udpRanges;
    // Leftovers of the caller are never planned with.
    request.entries = {requestFor(6).exit};
    m_planner->plan(request, requested, pings);
    const auto plan = plannedRequest();
    QVERIFY(plan);

    QCOMPARE(m_rig->server().requestsTo("GET", RoutingPath).size(), routingRequests);
    QCOMPARE(idsOf(plan->entries), entries);
    QCOMPARE(plan->requestedPaths, requestedPaths);
    // No row changes the allowance, so the rig's own figure of 2 comes through, even where a
    // single path was asked for.
    QCOMPARE(plan->maxPaths, 2);
    // The first ticket request names the exit and then the entries in their ranked order. value(0)
    // yields an empty request when none was sent, so that case fails the comparison instead of
    // crashing.
    QCOMPARE(TicketRig::askedIds(m_rig->ticketRequests().value(0)), QList<int>{1} + entries);

    QVERIFY(isTicketValid(plan->exit.ticket));
    QCOMPARE(plan->exit.ticket.serverId, 1);
    for (const TunnelPath& entry : plan->entries) {
        QVERIFY(isTicketValid(entry.ticket));
        // Each entry must hold the ticket issued for it, not merely a valid one; tickets handed
        // out by position could be swapped.
        QCOMPARE(entry.ticket.serverId, entry.serverId);
        QCOMPARE(entry.udpPort, 40000 + entry.serverId);
    }
    QVERIFY(isTicketValid(plan->tcpTicket));
    QCOMPARE(plan->tcpTicket.serverId, 1);
    // The TCP ticket is for the same relay as the exit's UDP ticket but has to open a session of
    // its own.
    QVERIFY(plan->tcpTicket.sessionId != plan->exit.ticket.sessionId);
    QCOMPARE(plan->udpRanges, udpRanges);
    QCOMPARE(plan->processes, request.processes);
    QCOMPARE(plan->processDirs, request.processDirs);
}

void TunnelPlannerTest::unusableRoutingLeavesTheExitAlone_data()
{
    // Each reply is a different way for the routing list to be useless. They share one
    // expectation: the plan succeeds with the exit and no entries.
    QTest::addColumn<ScriptedReply>("reply");

    QTest::newRow("500") << ScriptedReply::error(500, QStringLiteral("internal"));
    // A 401 on the routing list does not fail the plan; whether access is given is left to the
    // tickets.
    QTest::newRow("401") << ScriptedReply::error(401, QStringLiteral("session_expired"));
    QTest::newRow("an array") << ScriptedReply::raw(200, "[1,2]", "application/json");
    QTest::newRow("not JSON") << ScriptedReply::raw(200, "servers", "text/plain");
    QTest::newRow("servers not an array")
        << ScriptedReply::json(200, QJsonObject{{QStringLiteral("servers"), QStringLiteral("2,3")}});
    // Every element fails for its own reason: a number, a string, an object with nothing but an
    // id, a negative id, and a host with a blank in it. Relays 2 and 4 do have pings, so it is the
    // malformed element and not a missing measurement that rules them out.
    QTest::newRow("unusable elements")
        << ScriptedReply::json(200, QJsonObject{{QStringLiteral("servers"),
                                                 QJsonArray{3, QStringLiteral("x"), QJsonObject{{QStringLiteral("id"), 4}},
                                                            routingEntry(-5, QStringLiteral("127.0.0.1"), 40005),
                                                            routingEntry(2, QStringLiteral("a b"), 40002)}}});
    QTest::newRow("no answer in time") << ScriptedReply::neverAnswer();
}

void TunnelPlannerTest::unusableRoutingLeavesTheExitAlone()
{
    QFETCH(ScriptedReply, reply);
    // Ends the unanswered request after 300 ms, well within the 15 seconds plannedRequest() waits.
    m_rig->client().setJsonTimeoutMs(300);
    // Repeats the reply for every request to this path, so fetching again would not bring a usable
    // list.
    m_rig->server().script("GET", RoutingPath, reply, ServiceStandIn::Repeat::Always);

    m_planner->plan(requestFor(1), 3, FourPings);
    const auto plan = plannedRequest();
    QVERIFY(plan);
    QCOMPARE(plan->exit.serverId, 1);
    QVERIFY(isTicketValid(plan->exit.ticket));
    QCOMPARE(idsOf(plan->entries), QList<int>{});
    // The list was asked for, so the wish for three paths stays on record even though no entry
    // came of it.
    QCOMPARE(plan->requestedPaths, 3);
}

void TunnelPlannerTest::allowanceLimitsTheEntries_data()
{
    // Two sources can state the allowance: the ticket and the reply around it. An empty optional
    // means that the reply says nothing.
    QTest::addColumn<int>("ticketAllowance");
    QTest::addColumn<std::optional<int>>("replyAllowance");
    QTest::addColumn<int>("maxPaths");
    QTest::addColumn<QList<int>>("entries");

    QTest::newRow("ticket 0, reply silent") << 0 << std::optional<int>{} << 0 << QList<int>{};
    QTest::newRow("ticket 1, reply silent") << 1 << std::optional<int>{} << 1 << QList<int>{3};
    QTest::newRow("ticket 2, reply silent") << 2 << std::optional<int>{} << 2 << QList<int>{3, 4};
    // The allowance of 8 is reported unchanged in maxPaths, while the choice itself still stops at
    // two entries.
    QTest::newRow("ticket 8, reply silent: still two entries") << 8 << std::optional<int>{} << 8 << QList<int>{3, 4};
    // The reply's figure wins in both directions: here it lowers 2 to 1, in the next row it raises
    // 0 to 2.
    QTest::newRow("reply 1 outranks ticket 2") << 2 << std::optional<int>(1) << 1 << QList<int>{3};
    QTest::newRow("reply 2 outranks ticket 0") << 0 << std::optional<int>(2) << 2 << QList<int>{3, 4};
    // A 0 in the reply counts as no statement, so the ticket's 1 applies; taken literally it would
    // leave no entries.
    QTest::newRow("reply 0 leaves it to the ticket") << 1 << std::optional<int>(0) << 1 << QList<int>{3};
}

void TunnelPlannerTest::allowanceLimitsTheEntries()
{
    QFETCH(int, ticketAllowance);
    QFETCH(std::optional<int>, replyAllowance);
    QFETCH(int, maxPaths);
    QFETCH(QList<int>, entries);
    m_rig->tunnel().setAllowance(ticketAllowance);
    m_rig->tunnel().setMaxPaths(replyAllowance);

    m_planner->plan(requestFor(1), 3, FourPings);
    const auto plan = plannedRequest();
    QVERIFY(plan);
    QCOMPARE(plan->maxPaths, maxPaths);
    QCOMPARE(idsOf(plan->entries), entries);
    QCOMPARE(plan->requestedPaths, 3);
}

void TunnelPlannerTest::entryWithoutTicketIsPassedOver()
{
    // Relay 17 is listed and fastest, but the service has no ticket for it.
    m_rig->tunnel().setAllowance(1);
    // Replaces the routing answer alone. The rig's relay table, from which tickets are issued,
    // stays as it was and has no relay 17.
    m_rig->server().reply("GET", RoutingPath, 200,
                          QJsonObject{{QStringLiteral("servers"),
                                       QJsonArray{routingEntry(17, QStringLiteral("127.0.0.1"), 40017),
                                                  routingEntry(3, QStringLiteral("127.0.0.1"), 40003),
                                                  routingEntry(4, QStringLiteral("127.0.0.1"), 40004)}}});

    // The choice takes 17 at 5 ms and 3 at 25 ms. Relay 17 gets no ticket, so the one allowed
    // entry must go to 3. Cutting the list to the allowance before looking at the tickets would
    // leave no entry at all.
    m_planner->plan(requestFor(1), 3, Pings{{17, 5}, {3, 25}, {4, 30}});
    const auto plan = plannedRequest();
    QVERIFY(plan);
    QCOMPARE(idsOf(plan->entries), QList<int>{3});
    QCOMPARE(plan->maxPaths, 1);
}

void TunnelPlannerTest::entryWhoseTicketNamesTheExitIsDropped()
{
    // The routing list puts relay 2 elsewhere; its ticket names the exit's
    // host and UDP port.
    QList<TunnelEndpoints::Relay> relays = TicketRig::relays(1, 4);
    // Index 1 is relay 2 and index 0 the exit, relay 1. Its ticket will therefore point to the
    // very endpoint of the exit.
    relays[1].udpPort = relays[0].udpPort;
    m_rig->tunnel().setRelays(relays);
    // Relay 2 is listed with a host and port of its own, so it passes the choice's check against
    // the exit, and the clash appears only once the ticket is there.
    m_rig->server().reply("GET", RoutingPath, 200,
                          QJsonObject{{QStringLiteral("servers"),
                                       QJsonArray{routingEntry(1, QStringLiteral("127.0.0.1"), 40001),
                                                  routingEntry(2, QStringLiteral("127.0.0.2"), 40002),
                                                  routingEntry(3, QStringLiteral("127.0.0.1"), 40003),
                                                  routingEntry(4, QStringLiteral("127.0.0.1"), 40004)}}});

    m_planner->plan(requestFor(1), 3, Pings{{2, 10}, {3, 20}, {4, 30}});
    const auto plan = plannedRequest();
    QVERIFY(plan);
    // Shows that relay 2 was chosen and asked for, so it is dropped after the tickets and not
    // before.
    QCOMPARE(TicketRig::askedIds(m_rig->ticketRequests().value(0)), (QList<int>{1, 2, 3}));
    // Relay 4 does not move up for the dropped entry; it was never asked for, so there is no
    // ticket for it.
    QCOMPARE(idsOf(plan->entries), QList<int>{3});
}

void TunnelPlannerTest::refusedTicketsFailThePlan_data()
{
    // The channel whose ticket request is refused; the other one is answered normally.
    QTest::addColumn<int>("channel");
    QTest::addColumn<ScriptedReply>("refusal");
    QTest::addColumn<QString>("expected");

    // A successful status with an empty ticket list, which has to end the plan just like an error
    // status.
    const ScriptedReply noTickets = ScriptedReply::json(200, QJsonObject{{QStringLiteral("tickets"), QJsonArray{}}});
    // The service's code does not reach the text here: device_blocked has a sentence of its own in
    // tunnelDenialText(), yet the planner's general one is expected.
    QTest::newRow("channel 0, 403") << 0 << ScriptedReply::error(403, QStringLiteral("device_blocked"))
                                    << GeneralFailure;
    QTest::newRow("channel 0, 500") << 0 << ScriptedReply::error(500, QStringLiteral("x")) << GeneralFailure;
    QTest::newRow("channel 0, no tickets") << 0 << noTickets << GeneralFailure;
    QTest::newRow("channel 1, 403") << 1 << ScriptedReply::error(403, QStringLiteral("plan_ended")) << TcpFailure;
    // A body without any code must not disturb the outcome; the channel decides the text.
    QTest::newRow("channel 1, 401 without a code") << 1 << ScriptedReply::json(401, QJsonObject{}) << TcpFailure;
    QTest::newRow("channel 1, 500") << 1 << ScriptedReply::error(500, QStringLiteral("x")) << TcpFailure;
    QTest::newRow("channel 1, no tickets") << 1 << noTickets << TcpFailure;
}

void TunnelPlannerTest::refusedTicketsFailThePlan()
{
    QFETCH(int, channel);
    QFETCH(ScriptedReply, refusal);
    QFETCH(QString, expected);
    // Captures by value because the rig keeps the function beyond this statement. Returning
    // nothing lets the service answer as usual.
    m_rig->tunnel().setSessionCheck([channel, refusal](const RecordedRequest& request) -> std::optional<ScriptedReply> {
        // toInt() gives 0 for a missing value, so a request that names no channel is treated as
        // channel 0.
        if (request.json().object().value(QStringLiteral("channel")).toInt() == channel)
            return refusal;
        return std::nullopt;
    });

    // The TCP ranges make the plan need a channel 1 ticket; without them the channel 1 refusals
    // would never be met.
    m_planner->plan(requestFor(1, QStringLiteral("443,8080")), 3, FourPings);
    QCOMPARE(failure(), expected);
}

void TunnelPlannerTest::hostNamesAreResolved_data()
{
    QTest::addColumn<Hosts>("hosts");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QString>("exitHost");
    QTest::addColumn<Hosts>("entries");
    // The names expected to be looked up, in alphabetical order because the test sorts what it
    // recorded. Numeric hosts are not among them, since they need no lookup.
    QTest::addColumn<QStringList>("asked");

    const QHostAddress v6(QStringLiteral("2001:db8::1"));
    const QHostAddress first(QStringLiteral("192.0.2.10"));
    const QHostAddress second(QStringLiteral("192.0.2.11"));
    // The IPv6 address comes first and is skipped; of the two IPv4 ones the first is taken.
    QTest::newRow("first IPv4 address, after an IPv6 one")
        << Hosts{{1, QStringLiteral("exit.test")}} << Answers{{QStringLiteral("exit.test"), {v6, first, second}}}
        << "192.0.2.10" << Hosts{{3, QStringLiteral("127.0.0.1")}, {4, QStringLiteral("127.0.0.1")}}
        << QStringList{QStringLiteral("exit.test")};
    // An unresolved exit keeps its name and the plan still succeeds. An entry in the same position
    // is dropped, as the later rows show.
    QTest::newRow("exit that does not resolve stays a name")
        << Hosts{{1, QStringLiteral("nowhere.test")}} << Answers{} << "nowhere.test"
        << Hosts{{3, QStringLiteral("127.0.0.1")}, {4, QStringLiteral("127.0.0.1")}}
        << QStringList{QStringLiteral("nowhere.test")};
    QTest::newRow("exit with IPv6 only stays a name")
        << Hosts{{1, QStringLiteral("six.test")}} << Answers{{QStringLiteral("six.test"), {v6}}} << "six.test"
        << Hosts{{3, QStringLiteral("127.0.0.1")}, {4, QStringLiteral("127.0.0.1")}}
        << QStringList{QStringLiteral("six.test")};
    // Only relay 4 remains, with its resolved address; relay 3 is faster but has no IPv4 address
    // to offer.
    QTest::newRow("entry with IPv6 only is dropped")
        << Hosts{{3, QStringLiteral("six.test")}, {4, QStringLiteral("four.test")}}
        << Answers{{QStringLiteral("six.test"), {v6}}, {QStringLiteral("four.test"), {second}}} << "127.0.0.1"
        << Hosts{{4, QStringLiteral("192.0.2.11")}}
        << QStringList{QStringLiteral("four.test"), QStringLiteral("six.test")};
    QTest::newRow("entry that does not resolve is dropped")
        << Hosts{{3, QStringLiteral("three.test")}, {4, QStringLiteral("nowhere.test")}}
        << Answers{{QStringLiteral("three.test"), {first}}} << "127.0.0.1"
        << Hosts{{3, QStringLiteral("192.0.2.10")}}
        << QStringList{QStringLiteral("nowhere.test"), QStringLiteral("three.test")};
}

void TunnelPlannerTest::hostNamesAreResolved()
{
    QFETCH(Hosts, hosts);
    QFETCH(Answers, answers);
    QFETCH(QString, exitHost);
    QFETCH(Hosts, entries);
    QFETCH(QStringList, asked);
    // Has to come before requestFor(), which copies the exit's host from the table. The request
    // and the ticket then carry the same name, and the exit rows expect it to be looked up once.
    setHosts(hosts);
    m_lookups->answers = answers;

    m_planner->plan(requestFor(1), 3, FourPings);
    const auto plan = plannedRequest();
    QVERIFY(plan);
    QCOMPARE(plan->exit.host, exitHost);
    QCOMPARE(hostsOf(plan->entries), entries);
    // Sorting a copy leaves the order of the lookups open, which no part of the plan depends on.
    QStringList lookedUp = m_lookups->asked;
    lookedUp.sort();
    QCOMPARE(lookedUp, asked);
}

void TunnelPlannerTest::localhostResolvesThroughTheSystem()
{
    setHosts({{1, QStringLiteral("localhost")}});
    // Built without a resolver, so it uses the planner's default one. The spies of init() watch
    // m_planner, which is why this planner needs its own.
    TunnelPlanner planner(&m_rig->client(), &m_rig->manager());
    QSignalSpy planned(&planner, &TunnelPlanner::planned);
    QSignalSpy failed(&planner, &TunnelPlanner::failed);

    planner.plan(requestFor(1), 1, {});
    // The answer comes from the system, hence a generous limit; waiting returns as soon as the
    // signal arrives.
    QVERIFY(QTest::qWaitFor([&planned] { return !planned.isEmpty(); }, 15000));
    QVERIFY(failed.isEmpty());
    // The IPv4 loopback address is required even where the system also knows localhost by an IPv6
    // address.
    QCOMPARE(planned.at(0).at(0).value<TunnelRequest>().exit.host, QStringLiteral("127.0.0.1"));
}

void TunnelPlannerTest::leadingZerosLeaveAsPlainDecimal_data()
{
    QTest::addColumn<QString>("requestHost");
    QTest::addColumn<Hosts>("hosts");
    QTest::addColumn<QString>("exitHost");
    QTest::addColumn<Hosts>("entries");

    const Hosts plainEntries{{3, QStringLiteral("127.0.0.1")}, {4, QStringLiteral("127.0.0.1")}};
    // The table's empty host gives a ticket without one, so the host in the caller's request is
    // used, and that too must be rewritten.
    QTest::newRow("the caller's exit host, ticket without one")
        << "010.0.0.1" << Hosts{{1, QString()}} << "10.0.0.1" << plainEntries;
    // The ticket's host takes precedence over the one the caller passed in, and every part loses
    // its zeros: 000 becomes 0 and 001 becomes 1.
    QTest::newRow("the exit ticket's host") << "127.0.0.1" << Hosts{{1, QStringLiteral("010.000.000.001")}}
                                            << "10.0.0.1" << plainEntries;
    // Entries are rewritten in the same way, and the 099 shows that the digits are read as
    // decimal, since 9 is no octal digit.
    QTest::newRow("entry hosts")
        << "127.0.0.1" << Hosts{{3, QStringLiteral("010.0.0.3")}, {4, QStringLiteral("127.000.000.099")}}
        << "127.0.0.1" << Hosts{{3, QStringLiteral("10.0.0.3")}, {4, QStringLiteral("127.0.0.99")}};
}

void TunnelPlannerTest::leadingZerosLeaveAsPlainDecimal()
{
    QFETCH(QString, requestHost);
    QFETCH(Hosts, hosts);
    QFETCH(QString, exitHost);
    QFETCH(Hosts, entries);
    TunnelRequest request = requestFor(1);
    // Set by hand so that the caller's host and the ticket's host can differ within a row;
    // requestFor() would take both from the same table.
    request.exit.host = requestHost;
    setHosts(hosts);

    m_planner->plan(request, 3, FourPings);
    const auto plan = plannedRequest();
    QVERIFY(plan);
    QCOMPARE(plan->exit.host, exitHost);
    QCOMPARE(hostsOf(plan->entries), entries);
    // Such a host must be recognised as an address and never reach the resolver. Many system
    // resolvers read a leading zero as octal and would turn 010 into 8.
    QVERIFY(m_lookups->asked.isEmpty());
}

void TunnelPlannerTest::overtakenPlanIsSilent_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("replan");

    // Four waiting points, each left once by cancel() and once by a new plan, which makes eight
    // rows.
    for (const char* stage : {"routing", "channel-0 tickets", "channel-1 ticket", "host lookups"}) {
        QTest::addRow("%s, cancelled", stage) << QString::fromLatin1(stage) << false;
        QTest::addRow("%s, planned again", stage) << QString::fromLatin1(stage) << true;
    }
}

void TunnelPlannerTest::overtakenPlanIsSilent()
{
    QFETCH(QString, stage);
    QFETCH(bool, replan);

    TunnelRequest first = requestFor(1);
    // With one path the routing list is skipped, so a plan without further preparation waits at
    // its channel 0 tickets. That is why this stage has no branch below.
    int requested = 1;
    if (stage == QLatin1String("routing")) {
        requested = 3;
    } else if (stage == QLatin1String("channel-1 ticket")) {
        // With the channel 0 ticket already obtained, the one request the plan still has to wait
        // for is that of channel 1.
        QCOMPARE(m_rig->ensure(0, {1}), std::optional<bool>(true));
        first.tcpRanges = QStringLiteral("443");
    } else if (stage == QLatin1String("host lookups")) {
        // Must come before the ticket is obtained, so that the ticket already carries the name
        // that needs a lookup.
        setHosts({{1, QStringLiteral("exit.test")}});
        m_lookups->answers.insert(QStringLiteral("exit.test"), {QHostAddress(QStringLiteral("192.0.2.1"))});
        // Keeps the lookup open until drain() releases it; otherwise the plan could finish before
        // it is overtaken.
        m_lookups->held = true;
        QCOMPARE(m_rig->ensure(0, {1}), std::optional<bool>(true));
    }
    // Counted after the preparation above, so the tickets fetched there are not mistaken for
    // requests of the plan.
    const qsizetype ticketRequestsBefore = m_rig->ticketRequests().size();

    m_planner->plan(first, requested, FourPings);
    // The first plan is waiting at its stage now.
    if (stage == QLatin1String("host lookups"))
        QCOMPARE(m_lookups->waiting.size(), 1);
    else
        QCOMPARE(m_rig->client().pendingCount(), 1);
    // Without this a plan that had already ended would make the silence below meaningless.
    QVERIFY(m_planned->isEmpty() && m_failed->isEmpty());

    if (replan)
        m_planner->plan(requestFor(2), 1, {});
    else
        m_planner->cancel();
    // Lets the replies and lookups of the overtaken plan arrive in full, since their late arrival
    // is what could set off a stray signal.
    drain();

    QVERIFY(m_failed->isEmpty());
    if (!replan) {
        QVERIFY(m_planned->isEmpty());
        // What was already under way still completed, and nothing more was sent.
        QCOMPARE(m_rig->ticketRequests().size(), ticketRequestsBefore + (stage == QLatin1String("channel-0 tickets") ? 1 : 0)
                                                     + (stage == QLatin1String("channel-1 ticket") ? 1 : 0));
        return;
    }
    // The second plan asks for relay 2, so a single signal with that id shows that the result is
    // its own and that the first plan added nothing.
    QCOMPARE(m_planned->size(), 1);
    QCOMPARE(m_planned->at(0).at(0).value<TunnelRequest>().exit.serverId, 2);
}

// The test class has to be constructed with a sandbox, while Qt's own main macros
// default-construct it.
QUORVEL_SANDBOXED_TEST_MAIN(TunnelPlannerTest, QCoreApplication)
#include "tst_tunnelplanner.moc"

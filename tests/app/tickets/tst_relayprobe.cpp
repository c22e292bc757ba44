// The relay probe: its URL and reply rules, and whole probes against the
// relay stand-in's probe port with tickets the service stand-in mints for it.
#include "TicketRig.h"
#include "tickets/RelayProbe.h"

#include "RelayProbeServer.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Server 1 goes with relay 4001, the same 4000 + server id pairing that the rig's relays follow.
constexpr int RelayServerId = 1;
constexpr std::uint32_t RelayId = 4001;
// Kept well under the 15 s that the probe helper waits, so a probe that runs into its limit still
// delivers its -1 before the helper gives up.
constexpr int LimitMs = 4000;
const std::string TargetIp = "10.1.2.3";
constexpr std::uint16_t TargetPort = 27015;

} // namespace

class RelayProbeTest : public QObject {
    Q_OBJECT

public:
    explicit RelayProbeTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void cleanup();

    void replyBodies_data();
    void replyBodies();
    void urls_data();
    void urls();

    void probeCarriesTheRelayTicket();
    void refusedTicketIsRenewedOnce_data();
    void refusedTicketIsRenewedOnce();
    void withoutManagerNoTicketIsSent();
    void badRelayAnswersGiveMinusOne_data();
    void badRelayAnswersGiveMinusOne();
    void redirectIsNotFollowed();
    void nothingIsReportedOnceTheContextIsGone_data();
    void nothingIsReportedOnceTheContextIsGone();

private:
    QUrl targetUrl(const RelayProbeServer& relay) const;
    // The probe's result, or nothing when no completion came.
    std::optional<int> probe(TicketManager* manager, const QUrl& url, int limitMs = LimitMs);

    // Borrowed, not owned: the sandbox has to outlive the test object, since each init() builds a
    // new rig from it.
    const SettingsSandbox& m_sandbox;
    std::unique_ptr<TicketRig> m_rig;
    std::unique_ptr<RelayProbeServer> m_relay;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void RelayProbeTest::init()
{
    m_rig = std::make_unique<TicketRig>(m_sandbox);
    m_relay = std::make_unique<RelayProbeServer>(m_rig->tunnel().mint(), RelayId);
    // A half value on purpose: a successful probe reports 13, so the tests that expect 13 cover
    // the rounding as well.
    m_relay->setRtt(TargetIp, TargetPort, 12.5);
    m_network = std::make_unique<QNetworkAccessManager>();
    // The relay listens on loopback, so a proxy set for the application must not get between it
    // and the client.
    m_network->setProxy(QNetworkProxy::NoProxy);
}

// Teardown runs against the order of init(): the network client goes before the relay it talks to,
// and the relay before the rig whose mint it was given.
void RelayProbeTest::cleanup()
{
    m_network.reset();
    m_relay.reset();
    m_rig.reset();
}

// The relay is a parameter because the redirect test needs the same target behind a second relay.
// Both URLs differ in nothing but the port.
QUrl RelayProbeTest::targetUrl(const RelayProbeServer& relay) const
{
    return relayProbeUrl(QStringLiteral("127.0.0.1"), relay.port(), QString::fromStdString(TargetIp), TargetPort,
                         false);
}

std::optional<int> RelayProbeTest::probe(TicketManager* manager, const QUrl& url, int limitMs)
{
    std::optional<int> result;
    // Declared after the result, so it is destroyed first. If the wait runs out, the completion is
    // cut off with the context and can't write into a local that is gone.
    QObject context;
    TicketManager::probe(manager, m_network.get(), RelayServerId, url, limitMs, &context,
                         [&result](int rttMs) { result = rttMs; });
    (void)QTest::qWaitFor([&result] { return result.has_value(); }, 15000);
    return result;
}

void RelayProbeTest::replyBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("rttMs");

    // Readings are rounded to whole milliseconds, with a half going up: 12.5 gives 13 and 12.4
    // gives 12.
    QTest::newRow("half rounds up") << QByteArray(R"({"rttMs": 12.5})") << 13;
    QTest::newRow("below half rounds down") << QByteArray(R"({"rttMs": 12.4})") << 12;
    QTest::newRow("zero") << QByteArray(R"({"rttMs": 0})") << 0;
    QTest::newRow("upper bound") << QByteArray(R"({"rttMs": 60000})") << 60000;
    // The range is checked before rounding: 60000.4 would round to the permitted 60000, yet it has
    // to be refused.
    QTest::newRow("just above the bound") << QByteArray(R"({"rttMs": 60000.4})") << -1;
    QTest::newRow("negative") << QByteArray(R"({"rttMs": -1})") << -1;
    // A number in quotes is not converted; the member must be a JSON number.
    QTest::newRow("text") << QByteArray(R"({"rttMs": "12"})") << -1;
    QTest::newRow("missing") << QByteArray(R"({"rtt": 12})") << -1;
    QTest::newRow("array") << QByteArray(R"([{"rttMs": 12}])") << -1;
    QTest::newRow("not JSON") << QByteArray("12") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void RelayProbeTest::replyBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, rttMs);
    QCOMPARE(parseProbeReply(body), rttMs);
}

void RelayProbeTest::urls_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("voice");
    QTest::addColumn<QString>("url");

    QTest::newRow("game server") << "203.0.113.9" << "198.51.100.7" << false
                                 << "http://203.0.113.9:8080/probe?ip=198.51.100.7&port=27015";
    // The voice marker is appended after the port, and the comparison is on the whole string, so
    // the order of the parameters counts.
    QTest::newRow("voice server last") << "203.0.113.9" << "198.51.100.7" << true
                                       << "http://203.0.113.9:8080/probe?ip=198.51.100.7&port=27015&proto=dvoice";
    // Octets with leading zeros are read as decimal, in the relay's host and in the target alike:
    // 010 becomes 10, not the octal 8.
    QTest::newRow("leading zeros") << "010.000.001.002" << "010.0.0.1" << false
                                   << "http://10.0.1.2:8080/probe?ip=10.0.0.1&port=27015";
    QTest::newRow("host name") << "relay.example.net" << "198.51.100.7" << false
                               << "http://relay.example.net:8080/probe?ip=198.51.100.7&port=27015";
}

void RelayProbeTest::urls()
{
    QFETCH(QString, host);
    QFETCH(QString, target);
    QFETCH(bool, voice);
    QFETCH(QString, url);
    QCOMPARE(relayProbeUrl(host, 8080, target, 27015, voice).toString(QUrl::FullyEncoded), url);
}

void RelayProbeTest::probeCarriesTheRelayTicket()
{
    QCOMPARE(probe(&m_rig->manager(), targetUrl(*m_relay)), std::optional<int>(13));

    const auto probes = m_relay->probes();
    QCOMPARE(probes.size(), std::size_t(1));
    const TunnelTicket ticket = m_rig->manager().ticketFor(1, RelayServerId, 0);
    QVERIFY(isTicketValid(ticket));
    // A probe without a ticket compares as an empty string and fails here. QCOMPARE then leaves
    // the test, so the dereference below is reached only with a ticket present.
    QCOMPARE(probes[0].ticket.value_or(""), ticket.ticket.toBase64().toStdString());
    // A ticket blob has 56 bytes; Base64 turns its 19 started groups of three into 19 * 4 = 76
    // characters.
    QCOMPARE(probes[0].ticket->size(), std::size_t(76));
    QCOMPARE(probes[0].query, "ip=" + TargetIp + "&port=" + std::to_string(TargetPort));
    const QList<RecordedRequest> asked = m_rig->ticketRequests();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].json().object().value(QStringLiteral("channel")).toInt(), 1);

    // A second probe uses the ticket it holds.
    m_relay->setRtt(TargetIp, TargetPort, 40.0);
    // The changed reading shows that the relay was really asked again, while the request count
    // stays at one.
    QCOMPARE(probe(&m_rig->manager(), targetUrl(*m_relay)), std::optional<int>(40));
    QCOMPARE(m_rig->ticketRequests().size(), 1);
}

void RelayProbeTest::refusedTicketIsRenewedOnce_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("renewalFails");
    QTest::addColumn<int>("rttMs");
    QTest::addColumn<int>("probes");

    // The columns trace the retry: one refusal leads to a renewal and a second probe that
    // succeeds. A second refusal ends it without a third probe, and a failed renewal ends it after
    // the first.
    QTest::newRow("one refusal") << 1 << false << 13 << 2;
    QTest::newRow("two refusals") << 2 << false << -1 << 2;
    QTest::newRow("renewal fails") << 1 << true << -1 << 1;
}

void RelayProbeTest::refusedTicketIsRenewedOnce()
{
    QFETCH(int, refusals);
    QFETCH(bool, renewalFails);
    QFETCH(int, rttMs);
    QFETCH(int, probes);

    // Channel 1 is the one probes draw from, so this ticket serves the first attempt. Clearing the
    // record afterwards leaves just the renewal to be counted.
    QCOMPARE(m_rig->ensure(1, {RelayServerId}), std::optional<bool>(true));
    m_rig->server().clearRecord();
    m_relay->refuseNext(refusals);
    // Set up after the ticket is held; any earlier, the failure would be spent on the fetch above
    // and not on the renewal.
    if (renewalFails)
        m_rig->server().failNext("POST", TicketRig::TicketsPath, 503, QStringLiteral("busy"));

    QCOMPARE(probe(&m_rig->manager(), targetUrl(*m_relay)), std::optional<int>(rttMs));

    QCOMPARE(int(m_relay->probes().size()), probes);
    // The held ticket was fresh: only the forced renewal asks the service.
    const QList<RecordedRequest> asked = m_rig->ticketRequests();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(TicketRig::askedIds(asked[0]), QList<int>{RelayServerId});
    QCOMPARE(asked[0].json().object().value(QStringLiteral("channel")).toInt(), 1);
}

void RelayProbeTest::withoutManagerNoTicketIsSent()
{
    // The probe still goes out, but bare. The relay has a reading for this target, so the -1 comes
    // from the missing ticket.
    QCOMPARE(probe(nullptr, targetUrl(*m_relay)), std::optional<int>(-1));

    const auto probes = m_relay->probes();
    QCOMPARE(probes.size(), std::size_t(1));
    QVERIFY(!probes[0].ticket.has_value());
    QCOMPARE(m_rig->server().requests().size(), 0);
}

void RelayProbeTest::badRelayAnswersGiveMinusOne_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("silent");

    QTest::newRow("not JSON") << QByteArray("pong") << false;
    QTest::newRow("out of range") << QByteArray(R"({"rttMs": 60001})") << false;
    // Both padded bodies carry a valid reading of 12, so it is their size alone that must turn
    // them into -1. In the second, the padding by itself fills the cap and the JSON around it goes
    // over.
    QTest::newRow("huge") << QByteArray(R"({"rttMs": 12, "pad": ")" + QByteArray(64 * 1024, 'x') + "\"}") << false;
    QTest::newRow("just over the cap")
        << QByteArray(R"({"rttMs": 12, "pad": ")" + QByteArray(MaxProbeReplyBytes, 'x') + "\"}") << false;
    QTest::newRow("never answers") << QByteArray() << true;
}

void RelayProbeTest::badRelayAnswersGiveMinusOne()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, silent);

    m_relay->setBody(body.toStdString());
    m_relay->setSilent(silent);
    // A shorter limit than usual, so the silent row ends after a second.
    QCOMPARE(probe(&m_rig->manager(), targetUrl(*m_relay), 1000), std::optional<int>(-1));
    // Only a refused ticket earns a second attempt; an unusable answer or a timeout does not.
    QCOMPARE(m_relay->probes().size(), std::size_t(1));
}

void RelayProbeTest::redirectIsNotFollowed()
{
    // The target would take the same ticket and answer.
    RelayProbeServer elsewhere(m_rig->tunnel().mint(), RelayId);
    elsewhere.setRtt(TargetIp, TargetPort, 5.0);
    m_relay->redirectTo(targetUrl(elsewhere).toString().toStdString());

    // Had the redirect been followed, the result would be 5.
    QCOMPARE(probe(&m_rig->manager(), targetUrl(*m_relay)), std::optional<int>(-1));
    QCOMPARE(m_relay->probes().size(), std::size_t(1));
    QVERIFY(elsewhere.probes().empty());
}

void RelayProbeTest::nothingIsReportedOnceTheContextIsGone_data()
{
    QTest::addColumn<bool>("withManager");
    QTest::newRow("gone while the ticket is fetched") << true;
    QTest::newRow("gone while the relay answers") << false;
}

void RelayProbeTest::nothingIsReportedOnceTheContextIsGone()
{
    QFETCH(bool, withManager);

    bool called = false;
    // Watches the client directly, because with the context gone no completion is left to tell
    // that the reply has arrived.
    QSignalSpy finished(m_network.get(), &QNetworkAccessManager::finished);
    auto context = std::make_unique<QObject>();
    TicketManager::probe(withManager ? &m_rig->manager() : nullptr, m_network.get(), RelayServerId,
                         targetUrl(*m_relay), LimitMs, context.get(), [&called](int) { called = true; });
    // Destroyed before the event loop runs again, so neither the ticket reply nor the relay's
    // answer can have been handled yet.
    context.reset();

    // With a manager the ticket is fetched first, and losing the context must keep the probe from
    // being sent at all. Without one the request is already on its way, so the relay sees it and
    // only the report is dropped.
    if (withManager) {
        QVERIFY(m_rig->settle());
        QCOMPARE(m_rig->ticketRequests().size(), 1);
        QVERIFY(m_relay->probes().empty());
    } else {
        QVERIFY(finished.wait());
        QCOMPARE(m_relay->probes().size(), std::size_t(1));
    }
    // Gives a completion that was queued late its chance to run before the flag is read.
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

QUORVEL_SANDBOXED_TEST_MAIN(RelayProbeTest, QCoreApplication)
#include "tst_relayprobe.moc"

// The game TCP proxy up to the relay's handshake: starting and stopping, the
// destination query against a scripted query server, relays that never
// answer, and the counters each outcome leaves.
#include "ProxyBench.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr std::uint32_t DocumentationServer = 0xCB007105; // 203.0.113.5
constexpr std::uint16_t HttpsPort = 443;

// A port on loopback where nothing listens: bound, then released.
quint16 closedPort()
{
    QTcpServer server;
    // With no port given, the system picks a free one.
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// A relay that takes connections and keeps whatever they send, answering nothing.
class MuteRelay : public QObject {
public:
    // Connections are accepted, and bytes collected, only while the test's thread runs its event
    // loop, as in QTest::qWaitFor.
    MuteRelay()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                // Qt makes an accepted socket a child of the server; from here on the relay owns
                // it.
                client->setParent(this);
                m_clients.append(client);
                // Bytes from all connections go into one buffer, so its content can be checked by
                // offset only when a single game connects.
                connect(client, &QTcpSocket::readyRead, this, [this, client] { m_received += client->readAll(); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    const QByteArray& received() const { return m_received; }
    // Counts the connections ever taken: a client that has closed stays in the list.
    int connections() const { return static_cast<int>(m_clients.size()); }

private:
    QTcpServer m_server;
    QList<QTcpSocket*> m_clients;
    QByteArray m_received;
};

} // namespace

// Each test builds its own ProxyBench, so counters, ports and sessions don't carry over from one
// to the next.
class GameTcpProxyTest : public QObject {
    Q_OBJECT

private slots:
    void startRefuses_data();
    void startRefuses();
    void takenPortIsRefused();
    void renewalBeforeAnyStartDoesNothing();

    void failedQueryEndsTheSession_data();
    void failedQueryEndsTheSession();
    void answeredQuerySendsTheHello();
    void relayThatNeverRepliesEndsTheSession();
    void refusedRelayEndsTheSession();

    void stopEndsEverySession();
    void startWhileListeningStartsAfresh();
    void burstOfUnknownConnections();
};

// Each row spoils one argument and leaves the others valid, so a refusal can only come from that
// one.
void GameTcpProxyTest::startRefuses_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("relayPort");
    QTest::addColumn<TunnelTicket>("ticket");
    QTest::addColumn<int>("listenPort");

    const TunnelTicket good = ProxyBench::ticket();
    TunnelTicket shortKey = good;
    // Leaves 31 of the 32 key bytes.
    shortKey.sessionKey.chop(1);
    QTest::newRow("empty host") << QString() << 4000 << good << 0;
    QTest::newRow("relay port 0") << QStringLiteral("127.0.0.1") << 0 << good << 0;
    QTest::newRow("relay port 65536") << QStringLiteral("127.0.0.1") << 65536 << good << 0;
    QTest::newRow("short session id") << QStringLiteral("127.0.0.1") << 4000
                                      << ProxyBench::ticket(QByteArray(7, '\x11')) << 0;
    // At 55 bytes the blob still holds the whole session id at bytes 8..15, so its length is the
    // only thing wrong.
    QTest::newRow("short blob") << QStringLiteral("127.0.0.1") << 4000
                                << ProxyBench::ticket(QByteArray(8, '\x11'), 600000, 55) << 0;
    QTest::newRow("short key") << QStringLiteral("127.0.0.1") << 4000 << shortKey << 0;
    // A lifetime of 0 ms gives a deadline that has already passed when start() sees it.
    QTest::newRow("expired") << QStringLiteral("127.0.0.1") << 4000 << ProxyBench::ticket(QByteArray(8, '\x11'), 0)
                             << 0;
    QTest::newRow("listen port 70000") << QStringLiteral("127.0.0.1") << 4000 << good << 70000;
}

void GameTcpProxyTest::startRefuses()
{
    QFETCH(QString, host);
    QFETCH(int, relayPort);
    QFETCH(TunnelTicket, ticket);
    QFETCH(int, listenPort);
    ProxyBench bench;
    // A good start comes first, so that the refused one is also seen to end the listening already
    // under way: the port must go from non-zero to 0.
    QVERIFY(bench.start(closedPort()));
    QVERIFY(bench.proxy().listeningPort() != 0);

    QVERIFY(!bench.proxy().start(host, relayPort, ticket, listenPort, bench.query().port()));
    QCOMPARE(bench.proxy().listeningPort(), 0);
}

void GameTcpProxyTest::takenPortIsRefused()
{
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost));
    ProxyBench bench;
    // `other` keeps its loopback port for the whole test, so the proxy's bind to the same port has
    // to fail.
    QVERIFY(!bench.proxy().start(QStringLiteral("127.0.0.1"), 4000, ProxyBench::ticket(), other.serverPort(),
                                 bench.query().port()));
    QCOMPARE(bench.proxy().listeningPort(), 0);

    // Idle with its thread running: the next start on a free port works.
    QVERIFY(bench.start(closedPort()));
    QVERIFY(bench.proxy().listeningPort() != 0);
    QVERIFY(bench.proxy().listeningPort() != other.serverPort());
}

void GameTcpProxyTest::renewalBeforeAnyStartDoesNothing()
{
    ProxyBench bench;
    bench.proxy().renewTicket(ProxyBench::ticket());
    bench.proxy().stop();
    QCOMPARE(bench.proxy().listeningPort(), 0);
    // The proxy's thread is found as its QObject child, so this line depends on that parentage.
    // Neither call above may have started the thread.
    QVERIFY(bench.proxy().findChild<QThread*>()->isRunning() == false);
}

void GameTcpProxyTest::failedQueryEndsTheSession_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<quint32>("address");
    QTest::addColumn<quint16>("port");
    QTest::addColumn<bool>("isTrusted");
    QTest::addColumn<bool>("isQueryListening");
    QTest::addColumn<bool>("isAsked");

    using B = QueryServerStandIn::Behaviour;
    QTest::newRow("six zero bytes") << int(B::Zeros) << 0U << quint16(0) << true << true << true;
    QTest::newRow("address 0.0.0.0") << int(B::Answer) << 0U << HttpsPort << true << true << true;
    QTest::newRow("port 0") << int(B::Answer) << DocumentationServer << quint16(0) << true << true << true;
    QTest::newRow("silent") << int(B::Silent) << 0U << quint16(0) << true << true << true;
    QTest::newRow("closes at once") << int(B::CloseAtOnce) << 0U << quint16(0) << true << true << false;
    QTest::newRow("nobody listens") << int(B::Answer) << DocumentationServer << HttpsPort << true << false << false;
    // The answer would be a good one, but the check turns the server down, and then the question
    // must not be sent either.
    QTest::newRow("untrusted server") << int(B::Answer) << DocumentationServer << HttpsPort << false << true << false;
}

void GameTcpProxyTest::failedQueryEndsTheSession()
{
    QFETCH(int, behaviour);
    QFETCH(quint32, address);
    QFETCH(quint16, port);
    QFETCH(bool, isTrusted);
    QFETCH(bool, isQueryListening);
    QFETCH(bool, isAsked);
    ProxyBench bench([isTrusted](const QTcpSocket&) { return isTrusted; });
    bench.query().setBehaviour(static_cast<QueryServerStandIn::Behaviour>(behaviour));
    bench.query().setDestination(address, port);
    MuteRelay relay;
    const int queryPort = isQueryListening ? bench.query().port() : closedPort();
    QVERIFY(bench.proxy().start(QStringLiteral("127.0.0.1"), relay.port(), ProxyBench::ticket(), 0, queryPort));

    QTcpSocket* game = bench.connectGame();
    QVERIFY(game != nullptr);
    // Taken while the socket is connected: Qt resets the local port to 0 once it closes.
    const quint16 gamePort = game->localPort();
    // In the "silent" row the end comes from the bench's QueryLimit of 300 ms, well within the 10
    // seconds waited here.
    QVERIFY(ProxyBench::waitClosed(*game));
    QVERIFY(bench.waitIdle());

    QCOMPARE(bench.proxy().acceptedCount(), 1);
    QCOMPARE(bench.proxy().failedCount(), 1);
    QCOMPARE(bench.proxy().relayedCount(), 0);
    QVERIFY(bench.proxy().destinations().isEmpty());
    // The relay is up and reachable in every row, so no connection means the proxy does not go to
    // it without a destination.
    QCOMPARE(relay.connections(), 0);
    if (isAsked)
        QCOMPARE(bench.query().questions(), QList<quint16>{gamePort});
    else
        QVERIFY(bench.query().questions().isEmpty());
}

void GameTcpProxyTest::answeredQuerySendsTheHello()
{
    ProxyBench bench;
    bench.query().setDestination(DocumentationServer, HttpsPort);
    MuteRelay relay;
    // Eight different bytes, so a reordered session id would show; the bench's default id repeats
    // one byte.
    const TunnelTicket ticket = ProxyBench::ticket(QByteArray::fromHex("0102030405060708"));
    QVERIFY(bench.start(relay.port(), ticket));

    // The pointer can be dropped because the bench owns the socket and keeps it open.
    QVERIFY(bench.connectGame() != nullptr);
    // The hello may arrive in pieces, so the wait is for at least 114 bytes; the exact comparison
    // below then catches surplus ones.
    QVERIFY(QTest::qWaitFor([&relay] { return relay.received().size() >= 114; }, ProxyBench::WaitMs));
    const QByteArray hello = relay.received();
    QCOMPARE(hello.size(), 114);
    QCOMPARE(hello.left(4), QByteArray::fromHex("cafe0410"));
    QCOMPARE(hello.mid(4, 8), ticket.sessionId);
    QCOMPARE(hello.mid(12, 8), QByteArray(8, '\0'));
    // The checks reach up to byte 75 (4 + 8 + 8 + 56 = 76 bytes); the last 38 count only towards
    // the length.
    QCOMPARE(hello.mid(20, 56), ticket.ticket);
    // Not established: no destination listed yet, the session still counted.
    QVERIFY(bench.proxy().destinations().isEmpty());
    QCOMPARE(bench.proxy().activeCount(), 1);
}

void GameTcpProxyTest::relayThatNeverRepliesEndsTheSession()
{
    ProxyBench bench;
    bench.query().setDestination(DocumentationServer, HttpsPort);
    MuteRelay relay;
    QVERIFY(bench.start(relay.port()));

    QTcpSocket* game = bench.connectGame();
    QVERIFY(game != nullptr);
    // Seeing the connection first proves that the query was answered, so the failure counted below
    // belongs to the relay stage.
    QVERIFY(QTest::qWaitFor([&relay] { return relay.connections() == 1; }, ProxyBench::WaitMs));
    QCOMPARE(bench.proxy().activeCount(), 1);
    // Nothing but the proxy's own time limit ends this session, since the relay keeps its side
    // open and stays mute.
    QVERIFY(ProxyBench::waitClosed(*game));
    QVERIFY(bench.waitIdle());
    QCOMPARE(bench.proxy().failedCount(), 1);
    QCOMPARE(bench.proxy().relayedCount(), 0);
}

void GameTcpProxyTest::refusedRelayEndsTheSession()
{
    ProxyBench bench;
    bench.query().setDestination(DocumentationServer, HttpsPort);
    // The query succeeds here and the relay's port refuses the connect, so the session fails
    // without a relay ever having accepted it.
    QVERIFY(bench.start(closedPort()));

    QTcpSocket* game = bench.connectGame();
    QVERIFY(game != nullptr);
    QVERIFY(ProxyBench::waitClosed(*game));
    QVERIFY(bench.waitIdle());
    QCOMPARE(bench.proxy().acceptedCount(), 1);
    QCOMPARE(bench.proxy().failedCount(), 1);
}

void GameTcpProxyTest::stopEndsEverySession()
{
    ProxyBench bench;
    // A silent query server holds the sessions at their first step, so the closed relay port is
    // never tried.
    bench.query().setBehaviour(QueryServerStandIn::Behaviour::Silent);
    QVERIFY(bench.start(closedPort()));
    QList<QTcpSocket*> games;
    for (int i = 0; i < 3; ++i)
        games.append(bench.connectGame());
    // Three questions mean that all three sessions are under way. The steps up to stop() have to
    // fit into the query limit, which would otherwise end the sessions first.
    QVERIFY(QTest::qWaitFor([&bench] { return bench.query().questions().size() == 3; }, ProxyBench::WaitMs));
    QCOMPARE(bench.proxy().activeCount(), 3);

    bench.proxy().stop();
    // Read straight after stop() with no wait between, so stop() may return only when its sessions
    // are ended and counted. Sessions cut off this way count as failed.
    QCOMPARE(bench.proxy().activeCount(), 0);
    QCOMPARE(bench.proxy().failedCount(), 3);
    QCOMPARE(bench.proxy().listeningPort(), 0);
    for (QTcpSocket* game : games)
        QVERIFY(ProxyBench::waitClosed(*game));
}

void GameTcpProxyTest::startWhileListeningStartsAfresh()
{
    ProxyBench bench;
    bench.query().setBehaviour(QueryServerStandIn::Behaviour::Silent);
    QVERIFY(bench.start(closedPort()));
    QTcpSocket* first = bench.connectGame();
    QVERIFY(QTest::qWaitFor([&bench] { return bench.query().questions().size() == 1; }, ProxyBench::WaitMs));

    // The second start must drop the waiting session and also clear the counters: a plain stop()
    // would leave 1 accepted and 1 failed.
    QVERIFY(bench.start(closedPort()));
    QCOMPARE(bench.proxy().activeCount(), 0);
    QCOMPARE(bench.proxy().acceptedCount(), 0);
    QCOMPARE(bench.proxy().failedCount(), 0);
    QVERIFY(ProxyBench::waitClosed(*first));

    // The bench asks for the listening port at each connect, so this game reaches the new listener
    // even if the port has changed.
    QVERIFY(bench.connectGame() != nullptr);
    QVERIFY(QTest::qWaitFor([&bench] { return bench.proxy().acceptedCount() == 1; }, ProxyBench::WaitMs));
}

void GameTcpProxyTest::burstOfUnknownConnections()
{
    constexpr int Burst = 100;
    ProxyBench bench;
    bench.query().setBehaviour(QueryServerStandIn::Behaviour::Zeros);
    QVERIFY(bench.start(closedPort()));
    QList<QTcpSocket*> games;
    for (int i = 0; i < Burst; ++i) {
        QTcpSocket* game = bench.connectGame();
        QVERIFY(game != nullptr);
        games.append(game);
    }
    for (QTcpSocket* game : games)
        QVERIFY(ProxyBench::waitClosed(*game));
    QVERIFY(bench.waitIdle());
    // A session fails whether the zeros or the query limit ends it, so both totals must be 100
    // however slowly the answers come.
    QCOMPARE(bench.proxy().acceptedCount(), Burst);
    QCOMPARE(bench.proxy().failedCount(), Burst);
}

QTEST_GUILESS_MAIN(GameTcpProxyTest)
#include "tst_gametcpproxy.moc"

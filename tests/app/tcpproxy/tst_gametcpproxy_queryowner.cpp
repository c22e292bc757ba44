// The proxy takes destinations only from a query server run by root, as
// sluicer is: one run by another account could steer relay streams on the
// player's ticket wherever it liked. And it carries only connections that
// sluicer handed over: another account that connects from a port of the
// game's would otherwise get a stream to the game's server on the player's
// ticket. Root is needed to make sockets under another account.
#include "ProxyBench.h"

#include <QtTest>

namespace {

constexpr std::uint32_t Nobody = 65534;

} // namespace

class GameTcpProxyQueryOwnerTest : public QObject {
    Q_OBJECT

private slots:
    void onlyRootIsAsked_data();
    void onlyRootIsAsked();
    void onlySluicersClientsAreCarried_data();
    void onlySluicersClientsAreCarried();
};

void GameTcpProxyQueryOwnerTest::onlyRootIsAsked_data()
{
    QTest::addColumn<quint32>("owner");
    QTest::addColumn<bool>("isAsked");
    QTest::newRow("root") << 0U << true;
    QTest::newRow("another account") << Nobody << false;
}

void GameTcpProxyQueryOwnerTest::onlyRootIsAsked()
{
    QFETCH(quint32, owner);
    QFETCH(bool, isAsked);
    ProxyBench bench(isRootQueryServer, owner);
    bench.query().setBehaviour(QueryServerStandIn::Behaviour::Zeros);
    QTcpServer relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost));
    QVERIFY(bench.start(relay.serverPort()));

    QTcpSocket* game = bench.connectGame();
    QVERIFY(game != nullptr);
    QVERIFY(ProxyBench::waitClosed(*game));
    QVERIFY(bench.waitIdle());
    QCOMPARE(bench.proxy().failedCount(), 1);
    QCOMPARE(bench.query().questions().size(), isAsked ? 1 : 0);
}

void GameTcpProxyQueryOwnerTest::onlySluicersClientsAreCarried_data()
{
    QTest::addColumn<quint32>("client");
    QTest::addColumn<bool>("isCarried");
    QTest::newRow("root") << 0U << true;
    QTest::newRow("another account") << Nobody << false;
}

void GameTcpProxyQueryOwnerTest::onlySluicersClientsAreCarried()
{
    QFETCH(quint32, client);
    QFETCH(bool, isCarried);
    ProxyBench bench(ProxyBench::trustEveryone, 0, isSluicerClient);
    bench.query().setDestination(0xCB007105, 443); // 203.0.113.5
    QTcpServer relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost));
    QVERIFY(bench.start(relay.serverPort()));

    QTcpSocket* game = bench.connectGameAs(client);
    QVERIFY(game != nullptr);
    QVERIFY(game->write("GET / HTTP/1.1\r\n\r\n") > 0);
    if (isCarried) {
        QTRY_COMPARE_WITH_TIMEOUT(bench.query().questions().size(), 1, ProxyBench::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(relay.hasPendingConnections(), ProxyBench::WaitMs);
    }
    QVERIFY(ProxyBench::waitClosed(*game));
    QVERIFY(bench.waitIdle());
    QCOMPARE(bench.proxy().acceptedCount(), 1);
    QCOMPARE(bench.query().questions().size(), isCarried ? 1 : 0);
}

QTEST_GUILESS_MAIN(GameTcpProxyQueryOwnerTest)
#include "tst_gametcpproxy_queryowner.moc"

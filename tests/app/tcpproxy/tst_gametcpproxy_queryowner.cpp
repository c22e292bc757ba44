// The proxy takes destinations only from a query server run by root, as
// sluicer is: one run by another account could steer relay streams on the
// player's ticket wherever it liked. Root is needed to run the stand-in under
// another account.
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

QTEST_GUILESS_MAIN(GameTcpProxyQueryOwnerTest)
#include "tst_gametcpproxy_queryowner.moc"

// The latency probes on loopback: what they give for ports, names and
// connects that this host can show without namespaces of its own.
#include "latency/LatencyProbes.h"

#include <QTcpServer>
#include <QTest>

namespace {

constexpr int LimitMs = 2000;

} // namespace

class LatencyProbesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_listener.listen(QHostAddress::LocalHost));
        // A port that is bound but never listens: connects there are refused.
        QVERIFY(m_refusing.bind(QHostAddress::LocalHost));
    }

    void tcpConnectTime_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("connects");
        const int open = m_listener.serverPort();
        QTest::newRow("listening") << "127.0.0.1" << open << true;
        QTest::newRow("listening by name") << "localhost" << open << true;
        QTest::newRow("refused") << "127.0.0.1" << int(m_refusing.localPort()) << false;
        QTest::newRow("port 0") << "127.0.0.1" << 0 << false;
        QTest::newRow("negative port") << "127.0.0.1" << -1 << false;
        QTest::newRow("port 70000") << "127.0.0.1" << 70000 << false;
        // 65536 + open would reach the listener if the port were cut to 16 bits.
        QTest::newRow("port wrapping onto the listener") << "127.0.0.1" << 65536 + open << false;
        QTest::newRow("unresolvable") << "no-such-host.invalid" << open << false;
        QTest::newRow("empty host") << "" << open << false;
    }
    void tcpConnectTime()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, connects);
        const int ms = ::tcpConnectTime(host, port, LimitMs);
        if (connects)
            QVERIFY2(ms >= 0, qPrintable(QString::number(ms)));
        else
            QCOMPARE(ms, -1);
    }

    void namesWithoutAnAddressFailEveryProbe()
    {
        for (const QString& host : {QStringLiteral("no-such-host.invalid"), QString()}) {
            QCOMPARE(icmpProbe(host, LimitMs), -1);
            QCOMPARE(pingHost(host, m_listener.serverPort(), LimitMs), -1);
        }
    }

    // Whether this host lets us have a ping socket or not, a listening port
    // gives a time: the echo's, or the connect's after it.
    void pingHostReachesALoopbackListener()
    {
        QVERIFY(pingHost(QStringLiteral("127.0.0.1"), m_listener.serverPort(), LimitMs) >= 0);
    }

private:
    QTcpServer m_listener;
    QTcpSocket m_refusing;
};

QTEST_GUILESS_MAIN(LatencyProbesTest)
#include "tst_latencyprobes.moc"

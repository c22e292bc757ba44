// The direct probe job's order over recording probes, and the UDP echo and
// TCP handshake probes against loopback peers and refused inputs.
#include "DirectProbes.h"

#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

namespace {

// Every call as "udp 19300", "icmp", "tcp 443"; each answers what the test
// set for it (-1 unless set).
struct Recorder {
    // Labels in the order the probes were called. They carry the time limit as well, as in "udp
    // 19300/900", so a row checks the limit together with the order.
    QStringList calls;
    QHash<QString, int> answers;

    // The functions hold this recorder's address, so it must outlive them.
    DirectProbeFunctions probes()
    {
        DirectProbeFunctions functions;
        functions.udpEcho = [this](const QString&, int port, int limit) {
            return take(QStringLiteral("udp %1/%2").arg(port).arg(limit));
        };
        functions.icmp = [this](const QString&, int limit) { return take(QStringLiteral("icmp/%1").arg(limit)); };
        functions.tcpConnect = [this](const QString&, int port, int limit) {
            return take(QStringLiteral("tcp %1/%2").arg(port).arg(limit));
        };
        return functions;
    }
    int take(const QString& call)
    {
        // Recorded before the answer is looked up, so a probe that fails with -1 still counts as a
        // call.
        calls.append(call);
        return answers.value(call, -1);
    }
};

// Answers each echo request with its reply, on its own thread.
class EchoThread : public QThread {
public:
    // Written by run() before ready is released; read it from another thread only after acquiring
    // ready, or it may still be 0.
    quint16 port = 0;
    QSemaphore ready;

protected:
    void run() override
    {
        QUdpSocket socket;
        // Port 0 lets the system pick a free port, so the test can't clash with one in use.
        socket.bind(QHostAddress::LocalHost, 0);
        port = socket.localPort();
        ready.release();
        while (!isInterruptionRequested()) {
            // The short wait bounds how long a request to stop goes unnoticed, to about 20 ms on
            // an idle socket.
            if (!socket.waitForReadyRead(20))
                continue;
            while (socket.hasPendingDatagrams()) {
                QHostAddress from;
                quint16 fromPort = 0;
                QByteArray datagram(socket.pendingDatagramSize(), '\0');
                socket.readDatagram(datagram.data(), datagram.size(), &from, &fromPort);
                // A request is eight bytes: a fixed four-byte mark and four more that the reply
                // returns unchanged. With 00000005 after the mark, the answer is 1337f00d00000005.
                // Other datagrams get no reply.
                if (datagram.size() == 8 && datagram.startsWith(QByteArray::fromHex("1337cafe")))
                    socket.writeDatagram(QByteArray::fromHex("1337f00d") + datagram.mid(4), from, fromPort);
            }
        }
    }
};

} // namespace

class DirectProbesTest : public QObject {
    Q_OBJECT

private slots:
    void jobOrder_data();
    void jobOrder();
    void refusedInputsSendNothing();
    void loopbackPeers();
};

void DirectProbesTest::jobOrder_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("voice");
    QTest::addColumn<QString>("answering");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("result");

    // The fallback after a failed voice echo. Rows that put a port of their own between ICMP and
    // these take mid(1), which drops the ICMP entry they have already listed.
    const QStringList webPorts{"icmp/1000", "tcp 443/1000", "tcp 80/1000"};
    QTest::newRow("voice on a voice port: the echo alone") << 19300 << false << true << "" << QStringList{"udp 19300/900"}
                                                           << -1;
    // The echo comes first here too, but its failure leads on to the three fallbacks, four calls
    // in all.
    QTest::newRow("voice elsewhere falls back") << 50000 << false << true << ""
                                                << QStringList{"udp 50000/900"} + webPorts << -1;
    QTest::newRow("voice answered") << 19300 << false << true << "udp 19300/900" << QStringList{"udp 19300/900"} << 7;
    // The game's own port number is left out of the TCP fallbacks when the game uses UDP, so 443
    // leaves just 80.
    QTest::newRow("UDP on 443: TCP to 80 only") << 443 << false << false << ""
                                                << QStringList{"icmp/1000", "tcp 80/1000"} << -1;
    QTest::newRow("UDP on 80: TCP to 443 only") << 80 << false << false << ""
                                               << QStringList{"icmp/1000", "tcp 443/1000"} << -1;
    // Port 443 is both the game's own and a fallback, and must be tried once, not twice.
    QTest::newRow("TCP on 443: its own port, then 80") << 443 << true << false << ""
                                                       << QStringList{"icmp/1000", "tcp 443/1000", "tcp 80/1000"} << -1;
    QTest::newRow("TCP elsewhere: its own port first") << 27015 << true << false << ""
                                                       << QStringList{"icmp/1000", "tcp 27015/1000"} + webPorts.mid(1)
                                                       << -1;
    QTest::newRow("ICMP answers: nothing more") << 27015 << true << false << "icmp/1000" << QStringList{"icmp/1000"}
                                                << 7;
    // The call to port 80 is missing from the list because the one to 443 answered.
    QTest::newRow("stops at the first answer") << 27015 << true << false << "tcp 443/1000"
                                               << QStringList{"icmp/1000", "tcp 27015/1000", "tcp 443/1000"} << 7;
    // With both flags set the job runs as plain TCP: no echo is sent, and port 19300 is tried as
    // the game's own.
    QTest::newRow("a TCP voice flag is no voice job") << 19300 << true << true << ""
                                                      << QStringList{"icmp/1000", "tcp 19300/1000"} + webPorts.mid(1)
                                                      << -1;
}

void DirectProbesTest::jobOrder()
{
    QFETCH(int, port);
    QFETCH(bool, tcp);
    QFETCH(bool, voice);
    QFETCH(QString, answering);

    Recorder recorder;
    // 7 stands out from the -1 of a failed probe, so the result shows that the answer was handed
    // through.
    recorder.answers.insert(answering, 7);
    const int result = measureDirect({QStringLiteral("key"), QStringLiteral("9.9.9.9"), port, tcp, voice},
                                     recorder.probes());
    QTEST(recorder.calls, "calls");
    QTEST(result, "result");
}

void DirectProbesTest::refusedInputsSendNothing()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    // Kept as an int so that 65536 can be added below without wrapping. Cut to 16 bits, that sum
    // would be the listener's real port again, and a probe that didn't check the range would reach
    // it.
    const int port = listener.serverPort();
    struct Case {
        const char* ip;
        int port;
    };
    // The other cases pair a usable port with an address that isn't plain dotted IPv4: a host
    // name, a trailing dot, an IPv6 address.
    for (const Case c : {Case{"127.0.0.1", 0}, Case{"127.0.0.1", 70000}, Case{"127.0.0.1", 65536 + port},
                         Case{"localhost", port}, Case{"", port}, Case{"127.0.0.1.", port}, Case{"::1", port}}) {
        QCOMPARE(tcpConnectProbe(QLatin1String(c.ip), c.port, 1000), -1);
        QCOMPARE(udpEchoProbe(QLatin1String(c.ip), c.port, 1000), -1);
    }
    QVERIFY(!listener.hasPendingConnections());
}

void DirectProbesTest::loopbackPeers()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    // The system completes the handshake for a listening socket, so nothing has to accept the
    // connection. Zero passes, as loopback can take less than a millisecond.
    QVERIFY(tcpConnectProbe(QStringLiteral("127.0.0.1"), listener.serverPort(), 1000) >= 0);
    // Leading zeros are decimal digits, never octal.
    QVERIFY(tcpConnectProbe(QStringLiteral("127.000.000.001"), listener.serverPort(), 1000) >= 0);
    // Read before close(), after which serverPort() returns 0.
    const quint16 closed = listener.serverPort();
    listener.close();
    QCOMPARE(tcpConnectProbe(QStringLiteral("127.0.0.1"), closed, 1000), -1);

    EchoThread echo;
    echo.start();
    // Blocks until the thread has bound its socket and stored the port.
    echo.ready.acquire();
    QVERIFY(udpEchoProbe(QStringLiteral("127.0.0.1"), echo.port, 500) >= 0);
    echo.requestInterruption();
    // A QThread must have finished before it is destroyed, so the test waits for run() to return.
    echo.wait();
}

QTEST_GUILESS_MAIN(DirectProbesTest)
#include "tst_directprobes.moc"

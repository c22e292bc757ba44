// The direct probe job's order over recording probes, and the UDP echo and
// TCP handshake probes against loopback peers and refused inputs.
#include "gameserver/DirectProbes.h"

#include "UdpEchoPeer.h"

#include <QTcpServer>
#include <QtTest>

#include <numeric>

namespace {

// Every call as "udp 19300", "icmp", "tcp 443"; each answers what the test
// set for it (-1 unless set).
struct Recorder {
    // The text also carries the limit, as in "udp 19300/900", so a changed limit fails a row just
    // as a changed order does.
    QStringList calls;
    // Keyed by the exact call text, limit included. A key that differs in one character is not
    // found, and the probe answers -1.
    QHash<QString, int> answers;

    // The lambdas hold `this`, so the recorder has to stay in place until the job has run. They
    // drop the host, so a row says nothing about the address probed.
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
    // Records before it looks up the answer, so the call that answers and ends the job is in the
    // list too.
    int take(const QString& call)
    {
        calls.append(call);
        return answers.value(call, -1);
    }
};

using EchoAnswer = UdpEchoPeer::Answer;
using EchoReply = UdpEchoPeer::Reply;

// Long next to a loopback round trip, short enough for a quick test.
constexpr std::chrono::milliseconds SlowReply{150};
// Has to stay well above SlowReply: a "slow" result is accepted from 150 up to 399 ms, and a lower
// limit would turn it into a timeout.
constexpr int EchoLimitMs = 400;

} // namespace

// Lets the type travel through QVariant, which addColumn() and QFETCH need. It stands outside the
// unnamed namespace because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(UdpEchoPeer::Answer)

class DirectProbesTest : public QObject {
    Q_OBJECT

private slots:
    void jobOrder_data();
    void jobOrder();
    void refusedInputsSendNothing();
    void loopbackPeers();
    void echoExchanges_data();
    void echoExchanges();
};

void DirectProbesTest::jobOrder_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("voice");
    QTest::addColumn<QString>("answering");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("result");

    // The fallback chain for a port that is neither 443 nor 80. Rows with a TCP port of their own
    // put it after ICMP and append mid(1), which is this list without the ICMP entry.
    const QStringList webPorts{"icmp/1000", "tcp 443/1000", "tcp 80/1000"};
    QTest::newRow("voice on a voice port: the echo alone") << 19300 << false << true << "" << QStringList{"udp 19300/900"}
                                                           << -1;
    // Port 50000 is not treated as a voice port, so the lost echo is followed by ICMP, TCP 443 and
    // TCP 80, four calls in total.
    QTest::newRow("voice elsewhere falls back") << 50000 << false << true << ""
                                                << QStringList{"udp 50000/900"} + webPorts << -1;
    // The 7 is the answer jobOrder() stores for the named call. Getting it back shows that the job
    // returns the probe's own figure.
    QTest::newRow("voice answered") << 19300 << false << true << "udp 19300/900" << QStringList{"udp 19300/900"} << 7;
    // The game's own port is left out of the web ports when the game speaks UDP, so 443 is not
    // tried at all.
    QTest::newRow("UDP on 443: TCP to 80 only") << 443 << false << false << ""
                                                << QStringList{"icmp/1000", "tcp 80/1000"} << -1;
    QTest::newRow("UDP on 80: TCP to 443 only") << 80 << false << false << ""
                                               << QStringList{"icmp/1000", "tcp 443/1000"} << -1;
    // The own port is tried first and not repeated as a web port: 443 appears once, then 80.
    QTest::newRow("TCP on 443: its own port, then 80") << 443 << true << false << ""
                                                       << QStringList{"icmp/1000", "tcp 443/1000", "tcp 80/1000"} << -1;
    QTest::newRow("TCP elsewhere: its own port first") << 27015 << true << false << ""
                                                       << QStringList{"icmp/1000", "tcp 27015/1000"} + webPorts.mid(1)
                                                       << -1;
    QTest::newRow("ICMP answers: nothing more") << 27015 << true << false << "icmp/1000" << QStringList{"icmp/1000"}
                                                << 7;
    QTest::newRow("stops at the first answer") << 27015 << true << false << "tcp 443/1000"
                                               << QStringList{"icmp/1000", "tcp 27015/1000", "tcp 443/1000"} << 7;
    // The TCP flag wins over the voice flag: even on 19300 no echo is sent, and the job runs the
    // ordinary TCP chain.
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
    // The 7 comes back only if the job makes a call with exactly this text; otherwise the probes
    // answer -1 and the whole chain is recorded.
    recorder.answers.insert(answering, 7);
    // The last two fields are both bool, TCP before voice, so swapping them would still compile.
    const int result = measureDirect({QStringLiteral("key"), QStringLiteral("9.9.9.9"), port, tcp, voice},
                                     recorder.probes());
    QTEST(recorder.calls, "calls");
    QTEST(result, "result");
}

void DirectProbesTest::refusedInputsSendNothing()
{
    // A real listener, so that a probe which wrongly took one of the inputs below could connect.
    // Against a closed port -1 would prove nothing.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    const int port = listener.serverPort();
    struct Case {
        const char* ip;
        int port;
    };
    // 65536 + port is the listener's port again once cut to 16 bits: with port 40000, 105536
    // becomes 40000. The range check must therefore come before any narrowing.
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
    // Zero is a valid time, since a loopback handshake can finish within the first millisecond;
    // only a negative value means failure.
    QVERIFY(tcpConnectProbe(QStringLiteral("127.0.0.1"), listener.serverPort(), 1000) >= 0);
    // Leading zeros are decimal digits, never octal.
    QVERIFY(tcpConnectProbe(QStringLiteral("127.000.000.001"), listener.serverPort(), 1000) >= 0);
    // Read before close(), because a server that no longer listens reports port 0, which is
    // refused as an input without any connection attempt.
    const quint16 closed = listener.serverPort();
    listener.close();
    QCOMPARE(tcpConnectProbe(QStringLiteral("127.0.0.1"), closed, 1000), -1);

    UdpEchoPeer echo;
    QVERIFY(echo.isValid());
    QVERIFY(udpEchoProbe(QStringLiteral("127.0.0.1"), echo.port(), 500) >= 0);
}

// What each exchange's reply gives: "none" is -1, "fast" a round trip below
// SlowReply (the smaller of two), "slow" one of SlowReply or more.
void DirectProbesTest::echoExchanges_data()
{
    QTest::addColumn<EchoAnswer>("first");
    QTest::addColumn<EchoAnswer>("second");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("requests");

    const EchoAnswer right{EchoReply::Right, {}};
    const EchoAnswer slow{EchoReply::Right, SlowReply};
    const EchoAnswer silent{EchoReply::None, {}};
    QTest::newRow("both answered") << right << right << "fast" << 2;
    QTest::newRow("a slower second reply: the first counts") << right << slow << "fast" << 2;
    QTest::newRow("a faster second reply: the second counts") << slow << right << "fast" << 2;
    // The one measured round trip is kept although the second request times out, so the result is
    // the slow first reply and not -1.
    QTest::newRow("the second unanswered keeps the first") << slow << silent << "slow" << 2;
    // With the first exchange failed the probe stops: the good second answer is never asked for,
    // and the peer sees one request.
    QTest::newRow("a wrong sequence is no reply") << EchoAnswer{EchoReply::WrongSequence, {}} << right << "none" << 1;
    QTest::newRow("nine bytes are no reply") << EchoAnswer{EchoReply::NineBytes, {}} << right << "none" << 1;
    QTest::newRow("silence: no second request") << silent << right << "none" << 1;
    // A wrong datagram does not end the wait. The right one that follows still counts for the
    // first exchange, which is why a second request goes out.
    QTest::newRow("the right reply after a wrong one") << EchoAnswer{EchoReply::WrongThenRight, {}} << silent
                                                       << "fast" << 2;
}

void DirectProbesTest::echoExchanges()
{
    QFETCH(EchoAnswer, first);
    QFETCH(EchoAnswer, second);
    QFETCH(QString, result);
    QFETCH(int, requests);

    UdpEchoPeer peer;
    QVERIFY(peer.isValid());
    // Answers are scripted by request number, counted from 1, and have to be in place before the
    // probe sends.
    peer.script(1, first);
    peer.script(2, second);
    const int ms = udpEchoProbe(QStringLiteral("127.0.0.1"), peer.port(), EchoLimitMs);
    if (result == QLatin1String("none"))
        QCOMPARE(ms, -1);
    else if (result == QLatin1String("fast"))
        QVERIFY2(ms >= 0 && ms < SlowReply.count(), qPrintable(QString::number(ms)));
    else
        QVERIFY2(ms >= SlowReply.count() && ms < EchoLimitMs, qPrintable(QString::number(ms)));
    // Builds {1} or {1, 2}, so the comparison checks both how many requests arrived and that their
    // sequence numbers start at 1 and rise by one.
    std::vector<std::uint32_t> sequences(static_cast<std::size_t>(requests));
    std::iota(sequences.begin(), sequences.end(), 1U);
    QCOMPARE(peer.requests(), sequences);
}

QTEST_GUILESS_MAIN(DirectProbesTest)
#include "tst_directprobes.moc"

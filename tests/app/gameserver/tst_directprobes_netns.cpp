// The direct probes against hosts in network namespaces of the test's own
// (root): a listening port, a refused port, an echo peer, an address that
// never answers, and the whole job falling back from ICMP to TCP.
#include "gameserver/DirectProbes.h"

#include "ProbeNetwork.h"
#include "UdpEchoPeer.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <functional>
#include <memory>

namespace {

constexpr int LimitMs = 400;

using Probe = std::function<int(quint16 echoPort)>;

} // namespace

Q_DECLARE_METATYPE(Probe)

class DirectProbesNetnsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_network.isValid());
        // An echo peer on the relay host's own address.
        m_network.from("relay", [this] {
            in_addr relay{};
            ::inet_pton(AF_INET, ProbeNetwork::Relay, &relay);
            m_echo = std::make_unique<UdpEchoPeer>(relay.s_addr);
        });
        QVERIFY(m_echo->isValid());
    }
    void cleanupTestCase() { m_echo.reset(); }

    void probes_data()
    {
        QTest::addColumn<Probe>("probe");
        QTest::addColumn<bool>("measures");
        // Silence is given up only once the limit has passed.
        QTest::addColumn<bool>("waitsForTheLimit");
        const QString relay = ProbeNetwork::Relay;
        const QString nobody = ProbeNetwork::Nobody;
        const int open = ProbeNetwork::ListeningPort;
        const int closed = ProbeNetwork::ClosedPort;
        const auto tcp = [](QString host, int port) { return Probe([=](quint16) { return tcpConnectProbe(host, port, LimitMs); }); };

        QTest::newRow("connect to a listening port") << tcp(relay, open) << true << false;
        // The refused handshake makes the socket writable too.
        QTest::newRow("connect refused") << tcp(relay, closed) << false << false;
        QTest::newRow("connect unanswered") << tcp(nobody, open) << false << true;
        QTest::newRow("echo answered")
            << Probe([=](quint16 echo) { return udpEchoProbe(relay, echo, LimitMs); }) << true << false;
        QTest::newRow("echo to a closed port") << Probe([=](quint16) { return udpEchoProbe(relay, closed, LimitMs); })
                                               << false << false;
        QTest::newRow("echo unanswered") << Probe([=](quint16 echo) { return udpEchoProbe(nobody, echo, LimitMs); })
                                         << false << true;
        // The mute host ignores ICMP echoes: the job goes on to the TCP port.
        QTest::newRow("job: ICMP ignored, TCP measures") << Probe([](quint16) {
            return measureDirect({QStringLiteral("key"), QString(ProbeNetwork::Mute), ProbeNetwork::ListeningPort, true, false},
                                 DirectProbeFunctions());
        }) << true << false;
    }
    void probes()
    {
        QFETCH(Probe, probe);
        QFETCH(bool, measures);
        QFETCH(bool, waitsForTheLimit);
        int ms = -2;
        qint64 took = 0;
        const quint16 echoPort = m_echo->port();
        m_network.from("player", [&] {
            QElapsedTimer clock;
            clock.start();
            ms = probe(echoPort);
            took = clock.elapsed();
        });
        // The remaining time is waited for in whole milliseconds.
        if (waitsForTheLimit)
            QVERIFY2(took >= LimitMs - 1, qPrintable(QString::number(took)));
        if (measures)
            QVERIFY2(ms >= 0, qPrintable(QString::number(ms)));
        else
            QCOMPARE(ms, -1);
    }

private:
    ProbeNetwork m_network;
    std::unique_ptr<UdpEchoPeer> m_echo;
};

QTEST_GUILESS_MAIN(DirectProbesNetnsTest)
#include "tst_directprobes_netns.moc"

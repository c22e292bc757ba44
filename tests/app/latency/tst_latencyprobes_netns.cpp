// The latency probes against hosts in network namespaces of the test's own
// (root): echoes answered, ignored, refused by the ping group range and
// answered with an ICMP error; connects to listening, refused and silent
// ports; pingHost falling back to the connect; the ping engine with the
// real probes.
#include "latency/LatencyProbes.h"
#include "latency/PingEngine.h"

#include "ProbeNetwork.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Silent hosts use up this limit, so it also sets how long those rows take.
constexpr int LimitMs = 400;

using Probe = std::function<int()>;

} // namespace

// Lets a probe be a data column: the rows store calls to make later, not their results.
Q_DECLARE_METATYPE(Probe)

class LatencyProbesNetnsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes QTest skip the rest, so no probe runs without its namespaces.
    void initTestCase() { QVERIFY(m_network.isValid()); }

    void probes_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<Probe>("probe");
        QTest::addColumn<bool>("measures");
        const QString relay = ProbeNetwork::Relay;
        const QString fromFresh = ProbeNetwork::RelayFromFresh;
        const QString mute = ProbeNetwork::Mute;
        const int open = ProbeNetwork::ListeningPort;
        const int closed = ProbeNetwork::ClosedPort;
        // Host and port are captured by value, because the probe runs after this data function has
        // returned.
        const auto icmp = [](QString host) { return Probe([=] { return icmpProbe(host, LimitMs); }); };
        const auto tcp = [](QString host, int port) { return Probe([=] { return tcpConnectTime(host, port, LimitMs); }); };
        const auto ping = [](QString host, int port) { return Probe([=] { return pingHost(host, port, LimitMs); }); };

        QTest::newRow("echo answered") << "player" << icmp(relay) << true;
        QTest::newRow("echo ignored") << "player" << icmp(mute) << false;
        QTest::newRow("echo refused by the range") << "fresh" << icmp(fromFresh) << false;
        QTest::newRow("echo met by an icmp error") << "player" << icmp(ProbeNetwork::Unreachable) << false;
        QTest::newRow("connect to a listening port") << "player" << tcp(relay, open) << true;
        QTest::newRow("connect refused") << "player" << tcp(relay, closed) << false;
        QTest::newRow("connect to port 0") << "player" << tcp(relay, 0) << false;
        QTest::newRow("connect to port 70000") << "player" << tcp(relay, 70000) << false;
        QTest::newRow("connect unanswered") << "player" << tcp(ProbeNetwork::Nobody, open) << false;
        // The port is closed, so a connect could not give a time: success here has to come from
        // the echo. The two rows after it turn this round, with no echo to be had and an open
        // port.
        QTest::newRow("ping by echo") << "player" << ping(relay, closed) << true;
        QTest::newRow("ping falls back when the range refuses echoes") << "fresh" << ping(fromFresh, open) << true;
        QTest::newRow("ping falls back when echoes are ignored") << "player" << ping(mute, open) << true;
        QTest::newRow("ping with neither") << "player" << ping(mute, closed) << false;
    }
    void probes()
    {
        QFETCH(QString, from);
        QFETCH(Probe, probe);
        QFETCH(bool, measures);
        // Neither a time nor the -1 of a failed probe, so a probe that never ran fails both checks
        // below.
        int ms = -2;
        m_network.from(from.toStdString(), [&] { ms = probe(); });
        if (measures)
            QVERIFY2(ms >= 0, qPrintable(QString::number(ms)));
        else
            QCOMPARE(ms, -1);
    }

    // The engine's own thread runs the real probes: by echo where the
    // namespace allows ping sockets, by connect where it does not.
    void pingEngineMeasuresARelay_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("relay");
        QTest::newRow("by echo") << "player" << QString(ProbeNetwork::Relay);
        QTest::newRow("by connect") << "fresh" << QString(ProbeNetwork::RelayFromFresh);
    }
    void pingEngineMeasuresARelay()
    {
        QFETCH(QString, from);
        QFETCH(QString, relay);
        // Has to come before start(): on Linux a new thread inherits the network namespace of the
        // thread that creates it, so the engine's thread would otherwise probe from the wrong one.
        QVERIFY(m_network.enter(from.toStdString()));
        PingEngine engine;
        QSignalSpy samples(&engine, &PingEngine::sample);
        engine.start(relay, ProbeNetwork::ListeningPort, 250);
        // The outcome is kept, not checked at once: a failing QVERIFY returns from the function,
        // which would skip leave() and strand this thread in the namespace for the next row.
        const bool sampled = QTest::qWaitFor([&] { return samples.count() >= 2; });
        engine.stop();
        m_network.leave();
        QVERIFY(sampled);
        // Reaching two samples is not enough, as a failed probe could be reported as a sample too;
        // each must hold a real time.
        for (const QList<QVariant>& sample : samples)
            QVERIFY(sample.at(0).toInt() >= 0);
    }

private:
    ProbeNetwork m_network;
};

QTEST_GUILESS_MAIN(LatencyProbesNetnsTest)
#include "tst_latencyprobes_netns.moc"

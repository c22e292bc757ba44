// The relay scan: the order of its signals and of the pings it writes, with
// a scripted probe and with the real one against relays on loopback; the
// rescans it refuses, a list that changes under it, and a scanner destroyed
// while its worker measures, whether the worker ends within the wait or
// outlives it.
#include "RouteListRig.h"
#include "ScriptedRelayPing.h"
#include "SettingsSandbox.h"
#include "relays/RouteScanner.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

using Relay = TunnelEndpoints::Relay;

// Relays 7, 8 and 9 on the UDP ports 40007, 40008 and 40009.
QList<Relay> threeRelays()
{
    // Each port is 40000 plus the id. The scripted probe is keyed by port while the model is asked
    // by id, so 40008 in a script always means relay 8, which sits in row 1.
    return {
        RouteListRig::relay(7, QStringLiteral("São Paulo"), QStringLiteral("BR")),
        RouteListRig::relay(8, QStringLiteral("Miami"), QStringLiteral("US")),
        RouteListRig::relay(9, QStringLiteral("Santiago"), QStringLiteral("CL")),
    };
}

// What the scanner and the model signalled, in order, one word each.
class ScanLog : public QObject {
public:
    // The connections use this object as context, so they end with whichever dies first, the log
    // or the sender. That lets a test destroy the scanner and still read the log.
    ScanLog(RouteScanner& scanner, RouteModel& model)
    {
        connect(&scanner, &RouteScanner::progressChanged, this, [this, &scanner] {
            // The numbers come from the getters when the slot runs, not from signal arguments, so
            // a counter that lagged behind its signal would show as a wrong word.
            m_words << QStringLiteral("progress %1/%2").arg(scanner.done()).arg(scanner.total());
        });
        connect(&scanner, &RouteScanner::scanningChanged, this, [this, &scanner] {
            m_words << (scanner.isScanning() ? QStringLiteral("scanning") : QStringLiteral("idle"));
        });
        connect(&scanner, &RouteScanner::finished, this, [this] { m_words << QStringLiteral("finished"); });
        connect(&model, &RouteModel::dataChanged, this,
                [this, &model](const QModelIndex& first, const QModelIndex& last) {
                    // A change spanning rows is logged as a range, which is how clearing all three
                    // relays at the start of a scan appears: "pings 0-2". A change of a single row
                    // is logged by relay id and value, with -1 for a relay that did not answer.
                    if (first.row() != last.row()) {
                        m_words << QStringLiteral("pings %1-%2").arg(first.row()).arg(last.row());
                        return;
                    }
                    m_words << QStringLiteral("ping %1=%2")
                                   .arg(first.data(RouteModel::IdRole).toInt())
                                   .arg(first.data(RouteModel::PingRole).toInt());
                });
    }

    // Taking empties the log, so the next call returns only what was signalled since.
    QStringList take() { return std::exchange(m_words, {}); }
    const QStringList& words() const { return m_words; }

private:
    QStringList m_words;
};

// Whether this network namespace lets our group open ping sockets; where it
// does not, the probe falls back to a TCP connect at once.
bool echoAllowed()
{
    // The kernel gives the lowest and highest allowed group separated by a tab; simplified() makes
    // that one space for the split. The range "1 0" is empty and admits no group, which the
    // comparison below gets right without a special case.
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
    if (!range.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
    // Group ids are unsigned 32-bit numbers, so a signed 64-bit type holds the largest bound
    // without wrapping.
    const qint64 group = ::getegid();
    return bounds.size() == 2 && bounds[0].toLongLong() <= group && group <= bounds[1].toLongLong();
}

// A measured ping as "ms", so that a log compares whatever the time was.
QStringList withoutTimes(QStringList words)
{
    // Only digits match, so "ping 7=12" becomes "ping 7=ms" while "ping 8=-1" stays as it is and a
    // failure can still be told from a measurement.
    static const QRegularExpression measured(QStringLiteral("^(ping \\d+=)\\d+$"));
    for (QString& word : words)
        word.replace(measured, QStringLiteral("\\1ms"));
    return words;
}

} // namespace

class RouteScannerTest : public QObject {
    Q_OBJECT

public:
    // Only a reference is kept, so the sandbox must outlive the test object; init() hands it to a
    // new rig for each test function.
    explicit RouteScannerTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void cleanup();

    void scansOneRelayAfterAnother();
    void measuresLoopbackRelays();
    void rescanWithNothingToScan();
    void rescanDuringAScan();
    void periodicRescanWaitsForTheRoute();
    void listChangesDuringAScan();
    void destroyedWhileMeasuring();
    void destroyedWorkerOutlivesTheWait();

private:
    std::unique_ptr<RouteScanner> scannerWith(const ScriptedRelayPing& ping);

    const SettingsSandbox& m_sandbox;
    // Owns the model that the scanners point at. A scanner is local to its test function and is
    // gone before cleanup() resets this.
    std::unique_ptr<RouteListRig> m_rig;
};

void RouteScannerTest::init()
{
    // A fresh rig per test function keeps pings, legs and list changes of one test out of the
    // next.
    m_rig = std::make_unique<RouteListRig>(m_sandbox);
    QVERIFY(m_rig->load(threeRelays()));
}

void RouteScannerTest::cleanup()
{
    m_rig.reset();
}

std::unique_ptr<RouteScanner> RouteScannerTest::scannerWith(const ScriptedRelayPing& ping)
{
    // The probe has to be set before the first rescan(), or the scan would use the real one and
    // reach for the network.
    auto scanner = std::make_unique<RouteScanner>(&m_rig->model());
    scanner->setProbe(ping.function());
    return scanner;
}

void RouteScannerTest::scansOneRelayAfterAnother()
{
    // Port 40008 has no scripted answer, so relay 8 counts as failed: it is logged as -1 and is
    // absent from pingById().
    ScriptedRelayPing ping({{40007, 11}, {40009, 33}});
    auto scanner = scannerWith(ping);
    RouteModel& model = m_rig->model();
    // A leftover ping for relay 8, which the scan must clear: its own probe fails, so a surviving
    // 70 could only come from here.
    model.setPing(8, 70);
    model.setLegs({{9, 4}});
    ScanLog log(*scanner, model);

    scanner->rescan();
    // QTRY runs the event loop while it waits. "finished" is the last word of a scan, so the log
    // is complete once it is there.
    QTRY_VERIFY(log.words().contains(QStringLiteral("finished")));
    // The order is the contract: old pings are cleared before the scan is announced, each ping is
    // written before the progress that counts it, and the scanner is idle before it says finished.
    QCOMPARE(log.take(), (QStringList{"pings 0-2", "progress 0/3", "scanning", "ping 7=11", "progress 1/3",
                                      "ping 8=-1", "progress 2/3", "ping 9=33", "progress 3/3", "idle", "finished"}));
    QCOMPARE(ping.calledPorts(), (QList<int>{40007, 40008, 40009}));
    for (const ScriptedRelayPing::Call& call : ping.calls()) {
        QCOMPARE(call.host, QStringLiteral("relay%1.test").arg(call.port - 40000));
        QCOMPARE(call.timeoutMs, 900);
    }
    QCOMPARE(model.pingById(), (QHash<int, int>{{7, 11}, {9, 33}}));
    // Relay 9's total is its ping plus its leg, 33 + 4 = 37. It is also the best, although relay 7
    // has the lower ping of 11, because only relay 9 was given a leg.
    QCOMPARE(model.byId(9).value(QStringLiteral("totalMs")).toInt(), 37);
    QCOMPARE(model.bestId(), 9);
    QVERIFY(!scanner->isScanning());
    QCOMPARE(scanner->done(), 3);

    // The next scan starts from unmeasured relays again, and done keeps its
    // last value once it ends.
    ping.holdAt(40008);
    scanner->rescan();
    QVERIFY(ping.waitEntered());
    // The worker may already be inside the second probe while the first result still waits for the
    // event loop, hence QTRY and not a plain comparison.
    QTRY_COMPARE(scanner->done(), 1);
    // Relay 9's 33 from the first scan is gone and its new probe has not run yet.
    QCOMPARE(model.pingById(), (QHash<int, int>{{7, 11}}));
    ping.release();
    QTRY_VERIFY(!scanner->isScanning());
    QCOMPARE(scanner->done(), 3);
    QCOMPARE(scanner->total(), 3);
    QCOMPARE(ping.calls().size(), 6);
}

void RouteScannerTest::measuresLoopbackRelays()
{
    QTcpServer first;
    QTcpServer third;
    QTcpServer closed;
    QVERIFY(first.listen(QHostAddress::LocalHost));
    QVERIFY(third.listen(QHostAddress::LocalHost));
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // Listening and closing again yields a port number that was free a moment ago, so that a TCP
    // connect to it is refused.
    const quint16 closedPort = closed.serverPort();
    closed.close();
    QList<Relay> relays = threeRelays();
    const QList<quint16> ports{first.serverPort(), closedPort, third.serverPort()};
    for (int i = 0; i < relays.size(); ++i) {
        relays[i].host = QStringLiteral("127.0.0.1");
        relays[i].udpPort = ports[i];
    }
    // Replaces the list loaded by init(); the ids stay 7, 8 and 9, with the closed port at relay
    // 8.
    QVERIFY(m_rig->load(relays));

    // No setProbe() here, so this scan runs the scanner's own probe.
    RouteScanner scanner(&m_rig->model());
    ScanLog log(scanner, m_rig->model());
    scanner.rescan();
    QTRY_VERIFY_WITH_TIMEOUT(log.words().contains(QStringLiteral("finished")), 15000);
    // Without echo the closed port has nothing that answers.
    const QString closedPing = echoAllowed() ? QStringLiteral("ping 8=ms") : QStringLiteral("ping 8=-1");
    QCOMPARE(withoutTimes(log.take()),
             (QStringList{"pings 0-2", "progress 0/3", "scanning", "ping 7=ms", "progress 1/3", closedPing,
                          "progress 2/3", "ping 9=ms", "progress 3/3", "idle", "finished"}));
}

void RouteScannerTest::rescanWithNothingToScan()
{
    ScriptedRelayPing ping;
    RouteScanner withoutModel(nullptr);
    withoutModel.setProbe(ping.function());
    // Without a model there is nothing to listen to but the scanner itself.
    QSignalSpy withoutModelSignals(&withoutModel, &RouteScanner::progressChanged);
    withoutModel.rescan();
    QVERIFY(!withoutModel.isScanning());
    QCOMPARE(withoutModelSignals.size(), 0);

    QVERIFY(m_rig->load({}));
    auto scanner = scannerWith(ping);
    // The log and the spy are created after the empty list is loaded, so the signals of that load
    // are not counted.
    ScanLog log(*scanner, m_rig->model());
    QSignalSpy recomputed(&m_rig->model(), &RouteModel::timingsChanged);
    scanner->rescan();
    QVERIFY(!scanner->isScanning());
    QCOMPARE(scanner->total(), 0);
    QCOMPARE(log.take(), QStringList());
    // An empty list leaves the model alone too: not even the clearing of old pings may trigger a
    // recomputation.
    QCOMPARE(recomputed.size(), 0);
    QVERIFY(ping.calls().isEmpty());
}

void RouteScannerTest::rescanDuringAScan()
{
    ScriptedRelayPing ping({{40007, 11}, {40008, 22}, {40009, 33}});
    auto scanner = scannerWith(ping);
    RouteModel& model = m_rig->model();
    ping.holdAt(40008);
    scanner->rescan();
    QVERIFY(ping.waitEntered());
    QTRY_COMPARE(scanner->done(), 1);

    // Attached in the middle of the scan, so it shows only what follows. A second rescan() that
    // was accepted would log a clearing and "progress 0/3", and would drop relay 7's ping.
    ScanLog log(*scanner, model);
    scanner->rescan();
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(model.pingById(), (QHash<int, int>{{7, 11}}));

    ping.release();
    QTRY_VERIFY(log.words().contains(QStringLiteral("finished")));
    // The first scan carries on from relay 8 and no second round is queued behind it, as the three
    // calls below confirm.
    QCOMPARE(log.take(), (QStringList{"ping 8=22", "progress 2/3", "ping 9=33", "progress 3/3", "idle", "finished"}));
    QCOMPARE(ping.calledPorts(), (QList<int>{40007, 40008, 40009}));
}

void RouteScannerTest::periodicRescanWaitsForTheRoute()
{
    ScriptedRelayPing ping({{40007, 11}, {40008, 22}, {40009, 33}});
    auto scanner = scannerWith(ping);
    scanner->periodicRescan(true);
    QVERIFY(!scanner->isScanning());
    QVERIFY(ping.calls().isEmpty());

    scanner->periodicRescan(false);
    // Checked without running the event loop: the scan counts as running as soon as the call
    // returns.
    QVERIFY(scanner->isScanning());
    QTRY_VERIFY(!scanner->isScanning());
    QCOMPARE(ping.calledPorts(), (QList<int>{40007, 40008, 40009}));
}

void RouteScannerTest::listChangesDuringAScan()
{
    // The answer 44 at port 40010 is bait: if the worker picked up relay 9's new port, its ping
    // would be 44 and not 33.
    ScriptedRelayPing ping({{40007, 11}, {40008, 22}, {40009, 33}, {40010, 44}});
    auto scanner = scannerWith(ping);
    RouteModel& model = m_rig->model();
    ping.holdAt(40007);
    scanner->rescan();
    QVERIFY(ping.waitEntered());

    // The worker keeps measuring its own copy: relay 7 is gone, 10 is new and
    // not measured, 9 is listed at another port but measured at its old one.
    QList<Relay> changed{RouteListRig::relay(10, QStringLiteral("Lima"), QStringLiteral("PE")),
                         RouteListRig::relay(9, QStringLiteral("Santiago"), QStringLiteral("CL"), QStringLiteral("sa"),
                                             40010)};
    QVERIFY(m_rig->load(changed));
    ping.release();
    QTRY_VERIFY(!scanner->isScanning());
    QCOMPARE(ping.calledPorts(), (QList<int>{40007, 40008, 40009}));
    // Results are matched to the list by id when they arrive: 11 and 22 belong to relays no longer
    // listed and are dropped, while 33 still finds relay 9.
    QCOMPARE(model.pingById(), (QHash<int, int>{{9, 33}}));
    // The count follows the three relays the scan began with, not the two now listed.
    QCOMPARE(scanner->done(), 3);
}

void RouteScannerTest::destroyedWhileMeasuring()
{
    ScriptedRelayPing ping({{40007, 11}, {40008, 22}});
    auto scanner = scannerWith(ping);
    RouteModel& model = m_rig->model();
    // Long enough for the destructor to ask for the stop while relay 7 is
    // still being measured; it then waits for the worker.
    ping.holdAt(40007, std::chrono::milliseconds(300));
    scanner->rescan();
    QVERIFY(ping.waitEntered());

    ScanLog log(*scanner, model);
    scanner.reset();
    QTRY_COMPARE(ping.holders(), 0L);
    // Delivers whatever the worker may have queued, so a late result would show up in the log or
    // the model below.
    QCoreApplication::processEvents();

    // The stop takes effect between relays: the probe under way ends, and relay 8 is never asked.
    QCOMPARE(ping.calledPorts(), QList<int>{40007});
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(model.pingById(), (QHash<int, int>{}));
}

void RouteScannerTest::destroyedWorkerOutlivesTheWait()
{
    ScriptedRelayPing ping({{40007, 11}, {40008, 22}});
    auto scanner = scannerWith(ping);
    // The hold below has no time limit, so the destructor must give up after 10 ms and return
    // while the worker is still in its probe.
    scanner->setStopWait(std::chrono::milliseconds(10));
    RouteModel& model = m_rig->model();
    ping.holdAt(40007);
    scanner->rescan();
    QVERIFY(ping.waitEntered());

    ScanLog log(*scanner, model);
    scanner.reset();
    // The worker is still inside its probe: it keeps its copy until it ends.
    QCOMPARE(ping.holders(), 1L);
    // Only now can the worker end. Its result has no scanner to go to, and the checks below expect
    // it to vanish without touching the model.
    ping.release();
    QTRY_COMPARE(ping.holders(), 0L);
    QCoreApplication::processEvents();

    QCOMPARE(ping.calledPorts(), QList<int>{40007});
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(model.pingById(), (QHash<int, int>{}));
}

// The test's constructor needs a SettingsSandbox, which Qt's own main macros would not pass
// because they build the test object without arguments.
QUORVEL_SANDBOXED_TEST_MAIN(RouteScannerTest, QCoreApplication)
#include "tst_routescanner.moc"

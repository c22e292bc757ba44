// The running game's connections and latency over fake process and TCP
// sources, a scripted session and capture, a hand-moved clock, and direct and
// relay probes the test answers itself.
#include "ManualAppClock.h"
#include "games/GameDetector.h"
#include "gameserver/GameLink.h"
#include "service/DebugReporter.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QUrlQuery>
#include <QtTest>

#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Connections owned by this process are the game's; those of OtherPid are there to be filtered
// out.
constexpr quint32 GamePid = 4100;
constexpr quint32 OtherPid = 4200;
constexpr int RelayId = 7;

quint32 ipv4(quint32 a, quint32 b, quint32 c, quint32 d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

// One GameLink with every seam in the test's hands.
struct Rig {
    // A probe GameLink asked for, kept with its callback until the test answers it; until then the
    // job counts as running.
    struct DirectJob {
        DirectProbeJob job;
        std::function<void(int)> done;
    };
    struct RelayAsk {
        int relayId = 0;
        QUrl url;
        std::function<void(int)> done;
    };

    // Read again at each tick, so a test changes it between ticks to play a new state of the
    // session or capture.
    GameLinkInputs in;
    QList<ProcessInfo> programs;
    // An empty list is a table without connections, while an empty optional is a table that could
    // not be read.
    std::optional<QList<GameTcpPeer>> peers = QList<GameTcpPeer>();
    ManualAppClock clock;
    QList<DirectJob> jobs;
    QList<RelayAsk> asks;
    // Declared last and so destroyed first, before the clock and the lists that its seams refer
    // to.
    std::unique_ptr<GameLink> link;

    // GTA V's profile routes TCP 30120 and UDP 6672, 30120 and 61455..61458.
    explicit Rig(const QString& game = QStringLiteral("GTA V / FiveM"), const QString& exe = QStringLiteral("gta5"),
                 GameDetector* detector = nullptr)
    {
        in.selectedGame = game;
        // The game sits at index 1, which the test that ends the game relies on when it removes
        // that entry.
        programs = {{1, QStringLiteral("systemd"), {}, 0}, {GamePid, exe, {}, 0}, {OtherPid, QStringLiteral("bash"), {}, 0}};
        GameLinkSeams seams;
        seams.programs = [this] { return programs; };
        // Ignores the process ids asked for and returns all owners' connections, so GameLink has
        // to pick out the game's itself.
        seams.tcpPeers = [this](const QSet<quint32>&) { return peers; };
        seams.inputs = [this] { return in; };
        // Stores the callback without calling it, so the test decides both when a probe ends and
        // with what figure.
        seams.directProbe = [this](const DirectProbeJob& job, std::function<void(int)> done) {
            jobs.append({job, std::move(done)});
        };
        seams.relayProbe = [this](int relayId, const QUrl& url, std::function<void(int)> done) {
            asks.append({relayId, url, std::move(done)});
        };
        link = std::make_unique<GameLink>(GameLink::Peers{.detector = detector}, clock, std::move(seams));
    }

    // Dereferences `peers`, so it must not be called after a test has reset the table.
    void tcp(quint32 address, quint16 port, quint32 owner = GamePid) { peers->append({owner, address, port}); }

    // A route on through relay 7 with sluicer reporting `server`.
    void routeOn(const QString& server, int ping = 20, int avg = 22)
    {
        // Copies the game selected at this moment into the session; a later change of selectedGame
        // leaves the two different.
        in.connected = true;
        in.sessionGame = in.selectedGame;
        in.relayId = RelayId;
        in.relayPingMs = ping;
        in.relayAvgMs = avg;
        // The host and HTTP port become the address of the relay's leg requests, which
        // relayLegPortsAndReuse() checks.
        in.relay = {{QStringLiteral("id"), RelayId}, {QStringLiteral("host"), QStringLiteral("relay.test")},
                    {QStringLiteral("httpPort"), 8080}};
        in.captureActive = true;
        in.captureServer = server;
        // With the filter "on" voice servers are probed too. Tests that need another state
        // overwrite the entry after this call.
        in.stats.insert(QStringLiteral("processFilter"), QStringLiteral("on"));
    }

    void tick() { link->tick(); }
    // Moves the clock and nothing else; due probes start at the next tick().
    void later(qint64 ms) { clock.advanceMs(ms); }

    // Answers every direct job still open, oldest first.
    void answerJobs(int ms)
    {
        // Empties the list before calling back, so a job started from within a callback stays open
        // for the next round.
        const QList<DirectJob> open = std::exchange(jobs, {});
        for (const DirectJob& job : open)
            job.done(ms);
    }
    void answerAsks(int ms)
    {
        // One round only: when a failure makes GameLink ask the next port, that request lands in
        // the emptied list and waits for another call.
        const QList<RelayAsk> open = std::exchange(asks, {});
        for (const RelayAsk& ask : open)
            ask.done(ms);
    }

    // An index past the end gives an empty map, whose values read as 0 or false, so tests compare
    // the addresses first.
    QVariantMap row(int index) const { return link->connections().value(index).toMap(); }
    QStringList addresses() const
    {
        QStringList list;
        for (const QVariant& row : link->connections())
            list.append(row.toMap().value(QStringLiteral("protocol")).toString() + QLatin1Char(' ')
                        + row.toMap().value(QStringLiteral("address")).toString());
        return list;
    }
    QStringList jobKeys() const
    {
        QStringList keys;
        for (const DirectJob& job : jobs)
            keys.append(job.job.key);
        return keys;
    }
};

QString portOfAsk(const QUrl& url)
{
    return QUrlQuery(url).queryItemValue(QStringLiteral("port"));
}

} // namespace

class GameLinkTest : public QObject {
    Q_OBJECT

private slots:
    void mainEndpoint_data();
    void mainEndpoint();
    void tcpRowsComeOnlyFromTheGamesEstablishedPeers();
    void gameWithoutProcessesOrTableHasNoEndpoints();
    void gameWithoutProfileFollowsTheDetectorsProcesses();
    void onlyTheFirstEndpointOfAProxiedAddressIsViaTheRoute();
    void oneProbePerKeyAndTick();
    void rowsShowPendingThenResultAndKeepTheirFirstSight();
    void voiceWindow_data();
    void voiceWindow();
    void voiceIsNotProbedWhileTheRouteCannotTellItApart();
    void combination_data();
    void combination();
    void echoLegStaysForItsServer();
    void rememberedVoiceServerStandsIn();
    void relayLegPortsAndReuse();
    void relayLegKeepsAGoodValueAfterAFailure();
    void historiesEmptyWithoutMainEndpoint();
    void pingEventIsThrottled();
    void poolJobsComeBackOnTheGuiThread();
};

void GameLinkTest::mainEndpoint_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("serverTcp");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("hasMain");

    // The game holds a web connection and one on its own port.
    QTest::newRow("profile: the game port is main") << "GTA V / FiveM" << "gta5" << "" << 0
                                                    << QStringList{"TCP 5.6.7.8:30120", "TCP 1.2.3.4:443"} << true;
    QTest::newRow("profile: the native build's name") << "GTA V / FiveM" << "gta5.exe" << "" << 0
                                                      << QStringList{"TCP 5.6.7.8:30120", "TCP 1.2.3.4:443"} << true;
    // The capture server takes the front and the table's rows keep their own order behind it, so
    // 443 comes before 30120 here, unlike in the first row.
    QTest::newRow("UDP capture server goes first") << "GTA V / FiveM" << "gta5" << "9.9.9.9:6672" << 0
                                                   << QStringList{"UDP 9.9.9.9:6672", "TCP 1.2.3.4:443",
                                                                  "TCP 5.6.7.8:30120"}
                                                   << true;
    QTest::newRow("capture server already listed is moved, not repeated")
        << "GTA V / FiveM" << "gta5" << "5.6.7.8:30120" << 1 << QStringList{"TCP 5.6.7.8:30120", "TCP 1.2.3.4:443"}
        << true;
    // On 443 a TCP capture server looks like web traffic for a game with a profile, so the main
    // endpoint is again the one on 30120.
    QTest::newRow("TCP capture server on 443 is ignored") << "GTA V / FiveM" << "gta5" << "1.2.3.4:443" << 1
                                                          << QStringList{"TCP 5.6.7.8:30120", "TCP 1.2.3.4:443"}
                                                          << true;
    QTest::newRow("TCP capture server on 443 counts for a browser")
        << "Google Chrome" << "chrome" << "1.2.3.4:443" << 1 << QStringList{"TCP 1.2.3.4:443", "TCP 5.6.7.8:30120"}
        << true;
    // Rows alone do not make a main endpoint. With no game port known they stay in table order and
    // mainServer() is empty.
    QTest::newRow("browser without a capture server has no game port")
        << "Google Chrome" << "chrome" << "" << 0 << QStringList{"TCP 1.2.3.4:443", "TCP 5.6.7.8:30120"} << false;
    // A missing port, port 0, a port above 65535, a missing address and a port that is no number
    // are each dropped, and the game's TCP row on 30120 becomes main.
    for (const char* junk : {"-", "9.9.9.9", "9.9.9.9:0", "9.9.9.9:70000", ":30120", "9.9.9.9:x"}) {
        QTest::newRow(qPrintable(QStringLiteral("junk capture server %1").arg(QLatin1String(junk))))
            << "GTA V / FiveM" << "gta5" << junk << 0 << QStringList{"TCP 5.6.7.8:30120", "TCP 1.2.3.4:443"}
            << true;
    }
}

void GameLinkTest::mainEndpoint()
{
    QFETCH(QString, game);
    QFETCH(QString, exe);
    QFETCH(QString, server);
    QFETCH(int, serverTcp);
    QFETCH(QStringList, expected);
    QFETCH(bool, hasMain);

    Rig rig(game, exe);
    // Added first on purpose: the expected lists that begin with 30120 then show that GameLink
    // moved the row.
    rig.tcp(ipv4(1, 2, 3, 4), 443);
    rig.tcp(ipv4(5, 6, 7, 8), 30120);
    rig.in.captureActive = !server.isEmpty();
    rig.in.captureServer = server;
    // 0 marks the capture server as UDP and 1 as TCP, so the same address may or may not match a
    // row of the TCP table.
    rig.in.stats.insert(QStringLiteral("server_tcp"), serverTcp);
    rig.tick();

    QCOMPARE(rig.addresses(), expected);
    QCOMPARE(rig.row(0).value(QStringLiteral("main")).toBool(), hasMain);
    QCOMPARE(rig.row(1).value(QStringLiteral("main")).toBool(), false);
    QCOMPARE(rig.link->mainServer(), hasMain ? expected.first().section(QLatin1Char(' '), 1) : QString());
    QVERIFY(rig.link->gameRunning());
    QCOMPARE(rig.link->game(), game);
    // Only a UDP capture server is via the route without the proxy.
    const bool udpMain = expected.first().startsWith(QLatin1String("UDP"));
    QCOMPARE(rig.link->viaRoute(), udpMain);
}

void GameLinkTest::tcpRowsComeOnlyFromTheGamesEstablishedPeers()
{
    Rig rig;
    rig.tcp(ipv4(5, 6, 7, 8), 30120);
    rig.tcp(ipv4(8, 8, 8, 8), 30120, OtherPid);
    // Loopback, and the 0.x address below, are no servers and give no row, although the game's own
    // process holds them on a game port.
    rig.tcp(ipv4(127, 0, 0, 1), 30120);
    rig.tcp(ipv4(0, 1, 2, 3), 30120);
    rig.tcp(ipv4(5, 6, 7, 8), 30120); // a second connection to the same server
    rig.tick();
    QCOMPARE(rig.addresses(), (QStringList{"TCP 5.6.7.8:30120", "TCP 5.6.7.8:30120"}));
    // Two rows but one job: TCP rows share a probe by address, so the second connection costs
    // nothing more.
    QCOMPARE(rig.jobKeys(), QStringList{"5.6.7.8"});
    QCOMPARE(rig.row(0).value(QStringLiteral("gamePort")).toBool(), true);
    QCOMPARE(rig.row(0).value(QStringLiteral("viaRoute")).toBool(), false);
    QCOMPARE(rig.row(0).value(QStringLiteral("ip")).toString(), QStringLiteral("5.6.7.8"));
    QCOMPARE(rig.row(0).value(QStringLiteral("port")).toInt(), 30120);
}

void GameLinkTest::gameWithoutProcessesOrTableHasNoEndpoints()
{
    Rig rig;
    rig.tcp(ipv4(5, 6, 7, 8), 27015);
    // Attached before the first tick, so the counts below include the change from no game to a
    // running one.
    QSignalSpy connections(rig.link.get(), &GameLink::connectionsChanged);

    rig.peers.reset(); // the table could not be read
    rig.tick();
    QVERIFY(rig.link->gameRunning());
    QVERIFY(rig.link->connections().isEmpty());
    // The signal comes although the list was empty before and after, because the game is now known
    // and running.
    QCOMPARE(connections.count(), 1);

    rig.programs.removeAt(1); // the game is gone
    // The table is readable again and still names the old process id, which must not bring the row
    // back once that process has left the list.
    rig.peers = QList<GameTcpPeer>{{GamePid, ipv4(5, 6, 7, 8), 27015}};
    rig.tick();
    QVERIFY(!rig.link->gameRunning());
    QVERIFY(rig.link->connections().isEmpty());
    QCOMPARE(connections.count(), 2);

    rig.tick(); // nothing changed: no signal
    QCOMPARE(connections.count(), 2);
    QVERIFY(rig.jobs.isEmpty());

    rig.in.selectedGame.clear();
    rig.tick();
    QCOMPARE(rig.link->game(), QString());
    QCOMPARE(connections.count(), 3);
}

void GameLinkTest::gameWithoutProfileFollowsTheDetectorsProcesses()
{
    // A Steam game: its processes are those in its install folder.
    const QString folder = QStringLiteral("\\games\\steamapps\\common\\lantern\\");
    // The two lookups have to agree, 990 to "Lantern Keep" and back, because the detector goes
    // from folder to game and from game to processes.
    GameDetector detector(GameDetector::CatalogueLookups{
        [](int id) { return id == 990 ? QStringLiteral("Lantern Keep") : QString(); },
        [](const QString& name) { return name == QLatin1String("Lantern Keep") ? QList<int>{990} : QList<int>{}; },
        {}});
    detector.setSteamLibraryScan([folder] { return SteamFolders{{990, folder}}; });
    // Both processes belong to the test's user; the folder in the path alone tells the game's from
    // the other.
    detector.setProcessSource([folder] {
        return QList<ProcessInfo>{
            {GamePid, QStringLiteral("lantern"), folder + QLatin1String("lantern"), 1 << 20, ::getuid()},
            {OtherPid, QStringLiteral("bash"), QStringLiteral("\\usr\\bin\\bash"), 1 << 20, ::getuid()}};
    });
    // The library scan runs on the pool; its folders count from the next scan on.
    for (int attempt = 0; attempt < 100 && detector.processesFor(QStringLiteral("Lantern Keep")).isEmpty(); ++attempt) {
        // Scans up to 100 times with 20 ms of event loop between, about two seconds. If the
        // folders never arrive, the gameRunning() check further down fails.
        detector.scan();
        QTest::qWait(20);
    }

    const auto connected = [](Rig& rig) {
        rig.tcp(ipv4(1, 2, 3, 4), 443);
        rig.tcp(ipv4(5, 6, 7, 8), 9000);
        // Owned by the process outside the install folder, so port 9001 must be missing from the
        // expected rows.
        rig.tcp(ipv4(5, 6, 7, 9), 9001, OtherPid);
        rig.tick();
    };
    // The process list holds a "lantern" here too, so the name alone is shown not to be enough
    // without a profile.
    Rig bare(QStringLiteral("Lantern Keep"), QStringLiteral("lantern"));
    connected(bare);
    QVERIFY(!bare.link->gameRunning()); // no detector, no processes

    Rig rig(QStringLiteral("Lantern Keep"), QStringLiteral("lantern"), &detector);
    connected(rig);
    QVERIFY(rig.link->gameRunning());
    // Without a profile every port but the web's is the game's.
    QCOMPARE(rig.addresses(), (QStringList{"TCP 5.6.7.8:9000", "TCP 1.2.3.4:443"}));
    QCOMPARE(rig.row(1).value(QStringLiteral("gamePort")).toBool(), false);
}

void GameLinkTest::onlyTheFirstEndpointOfAProxiedAddressIsViaTheRoute()
{
    Rig rig;
    // A route without a capture server: a connection can then be through the route only by being
    // listed as proxied.
    rig.routeOn(QString());
    rig.tcp(ipv4(1, 2, 3, 4), 30120);
    rig.tcp(ipv4(5, 6, 7, 8), 30120);
    rig.tcp(ipv4(5, 6, 7, 8), 30120);
    // One proxied entry against two connections to the same address. It is used up by the first,
    // so the second counts as direct.
    rig.in.proxiedTcp = {QStringLiteral("5.6.7.8:30120")};
    rig.tick();
    // The proxied game-port connection is preferred as main.
    QCOMPARE(rig.addresses(), (QStringList{"TCP 5.6.7.8:30120", "TCP 1.2.3.4:30120", "TCP 5.6.7.8:30120"}));
    QCOMPARE(rig.row(0).value(QStringLiteral("viaRoute")).toBool(), true);
    QCOMPARE(rig.row(2).value(QStringLiteral("viaRoute")).toBool(), false);
    QVERIFY(rig.link->viaRoute());
}

void GameLinkTest::oneProbePerKeyAndTick()
{
    Rig rig;
    rig.in.captureActive = true;
    // UDP on the host that also has two TCP connections. It becomes the main endpoint and is
    // probed first.
    rig.in.captureServer = QStringLiteral("5.6.7.8:27020");
    rig.tcp(ipv4(5, 6, 7, 8), 27015);
    rig.tcp(ipv4(5, 6, 7, 8), 27016);
    rig.tcp(ipv4(1, 2, 3, 4), 443);
    rig.tick();
    // Three endpoints on one host share its key; the web host has its own.
    QCOMPARE(rig.jobKeys(), (QStringList{"5.6.7.8", "1.2.3.4"}));
    // The shared job is built from the first endpoint in order, the main one, so it carries UDP
    // port 27020 and not 27015 or 27016.
    const DirectProbeJob main = rig.jobs.first().job;
    QCOMPARE(main.ip, QStringLiteral("5.6.7.8"));
    QCOMPARE(main.port, 27020);
    QVERIFY(!main.tcp);
    QVERIFY(!main.voice);

    rig.later(1000);
    rig.tick(); // both still running: nothing new
    QCOMPARE(rig.jobs.size(), 2);

    // The first probes started at 0 ms and end here at 1000. The 5000 ms of the web host run from
    // the start of its probe, not from its answer.
    rig.answerJobs(12);
    rig.later(1000);
    rig.tick(); // the main endpoint again at once, the other after 5000 ms
    QCOMPARE(rig.jobKeys(), QStringList{"5.6.7.8"});
    rig.answerJobs(12);
    // The clock stands at 2000 + 2999 = 4999 ms, one short of the web host's next turn; the last
    // step of 1 ms reaches it.
    rig.later(2999);
    rig.tick();
    QCOMPARE(rig.jobKeys(), QStringList{"5.6.7.8"});
    rig.answerJobs(12);
    rig.later(1);
    rig.tick();
    QCOMPARE(rig.jobKeys(), (QStringList{"5.6.7.8", "1.2.3.4"}));
}

void GameLinkTest::rowsShowPendingThenResultAndKeepTheirFirstSight()
{
    Rig rig;
    rig.tcp(ipv4(5, 6, 7, 8), 30120);
    rig.tick();
    const qint64 firstSeen = rig.clock.wallMs();
    // -2 in a row means that the first probe is still out and -1 that it failed. directMs() gives
    // -1 for both.
    QCOMPARE(rig.row(0).value(QStringLiteral("pingMs")).toInt(), -2);
    QCOMPARE(rig.link->directMs(), -1);

    rig.answerJobs(-1);
    rig.later(1000);
    // This tick takes in the failure and starts the next job at once, yet the row shows -1 and not
    // -2: the last result stays visible while a new probe runs.
    rig.tick();
    QCOMPARE(rig.row(0).value(QStringLiteral("pingMs")).toInt(), -1);
    rig.answerJobs(33);
    rig.later(1000);
    rig.tick();
    QCOMPARE(rig.row(0).value(QStringLiteral("pingMs")).toInt(), 33);
    QCOMPARE(rig.link->directMs(), 33);
    // Without a route the direct figure is the game's latency itself, with "direto" as its source.
    QCOMPARE(rig.link->gameMs(), 33);
    QCOMPARE(rig.link->gameSource(), QStringLiteral("direto"));
    // The clock has moved on by 2000 ms, but the row keeps the time of the tick that first listed
    // it.
    QCOMPARE(rig.row(0).value(QStringLiteral("sinceMs")).toLongLong(), firstSeen);

    // Gone for a tick, then back: seen anew.
    rig.peers->clear();
    rig.later(1000);
    rig.tick();
    rig.tcp(ipv4(5, 6, 7, 8), 30120);
    rig.later(1000);
    rig.tick();
    QCOMPARE(rig.row(0).value(QStringLiteral("sinceMs")).toLongLong(), rig.clock.wallMs());
}

void GameLinkTest::voiceWindow_data()
{
    QTest::addColumn<QList<int>>("samples");
    QTest::addColumn<QList<int>>("shown");

    // Lost echoes are left out of the median, and of two values the lower counts: {30, 31} gives
    // 30, the loss changes nothing, and {29, 30, 31} gives 30 again.
    QTest::newRow("a lost echo keeps the median") << QList<int>{30, 31, -1, 29} << QList<int>{30, 30, 30, 30};
    // The first two losses keep showing 30. The third empties the window, so the later 40 stands
    // alone and is shown as it is.
    QTest::newRow("three lost in a row clear it") << QList<int>{30, -1, -1, -1, 40} << QList<int>{30, 30, 30, -1, 40};
    // The fifth value makes {10, 20, 30, 40, 50}, median 30. The sixth pushes out the oldest, 50,
    // leaving {5, 10, 20, 30, 40}, median 20. With four values, {10, 20, 40, 50}, the lower middle
    // is also 20.
    QTest::newRow("the lower middle of five") << QList<int>{50, 10, 40, 20, 30, 5}
                                              << QList<int>{50, 10, 40, 20, 30, 20};
    QTest::newRow("never answered") << QList<int>{-1} << QList<int>{-1};
}

void GameLinkTest::voiceWindow()
{
    QFETCH(QList<int>, samples);
    QFETCH(QList<int>, shown);

    Rig rig(QStringLiteral("Discord"), QStringLiteral("discord"));
    rig.in.captureActive = true;
    // 19300 is a voice port, so the job's key holds the port as well as the address, and the
    // result goes through the median window.
    rig.in.captureServer = QStringLiteral("9.9.9.9:19300");
    rig.tick();
    for (qsizetype i = 0; i < samples.size(); ++i) {
        // The main endpoint's job of the last tick, and only that one.
        QCOMPARE(rig.jobKeys(), QStringList{"voz|9.9.9.9:19300"});
        QVERIFY(rig.jobs.first().job.voice);
        // The answer reaches directMs() at the next tick, which also starts the job the following
        // pass expects.
        rig.answerJobs(samples[i]);
        rig.later(1000);
        rig.tick();
        QCOMPARE(rig.link->directMs(), shown[i]);
    }
}

void GameLinkTest::voiceIsNotProbedWhileTheRouteCannotTellItApart()
{
    for (const char* filter : {"off", "fallback", ""}) {
        Rig rig(QStringLiteral("Discord"), QStringLiteral("discord"));
        rig.routeOn(QStringLiteral("9.9.9.9:19300"));
        // Overwrites the "on" that routeOn() has set.
        rig.in.stats.insert(QStringLiteral("processFilter"), QLatin1String(filter));
        rig.tick();
        QVERIFY2(rig.jobs.isEmpty(), filter);
        // The row reads -1 and not the pending -2, since no probe has been started that could
        // still answer.
        QCOMPARE(rig.row(0).value(QStringLiteral("pingMs")).toInt(), -1);
        QCOMPARE(rig.link->directMs(), -1);
    }
    Rig rig(QStringLiteral("Discord"), QStringLiteral("discord"));
    rig.routeOn(QStringLiteral("9.9.9.9:19300"));
    // "waiting" does not hold the probe back, unlike "off", "fallback" and a missing state.
    rig.in.stats.insert(QStringLiteral("processFilter"), QStringLiteral("waiting"));
    rig.tick();
    QCOMPARE(rig.jobKeys(), QStringList{"voz|9.9.9.9:19300"});
}

void GameLinkTest::combination_data()
{
    QTest::addColumn<int>("ping");
    QTest::addColumn<int>("avg");
    QTest::addColumn<int>("leg");
    QTest::addColumn<int>("rtt");
    QTest::addColumn<int>("gameRtt");
    QTest::addColumn<int>("echo");
    QTest::addColumn<int>("gameMs");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("legMs");

    // An echo is taken as the whole latency, 40, and the leg is derived from it: 40 minus the
    // relay average of 22 is 18. The leg of 15 that was asked for is not used.
    QTest::newRow("eco") << 20 << 22 << 15 << -1 << 40 << 1 << 40 << "eco" << 18;
    // Without an echo the measured leg wins: relay ping 20 + leg 15 = 35, and the round trip of 40
    // is passed over.
    QTest::newRow("soma beats a round trip without echo") << 20 << 22 << 15 << -1 << 40 << 0 << 35 << "soma" << 15;
    // With no leg to add, the plain round trip of 40 is used, and the leg follows from the
    // average: 40 - 22 = 18.
    QTest::newRow("primeira without a leg") << 20 << 22 << -1 << -1 << 40 << 0 << 40 << "primeira" << 18;
    QTest::newRow("soma without any round trip") << 20 << 22 << 15 << -1 << -1 << 0 << 35 << "soma" << 15;
    // The average stands in for the missing ping: 22 + 15 = 37.
    QTest::newRow("relay average when the ping failed") << -1 << 22 << 15 << -1 << -1 << 0 << 37 << "soma" << 15;
    // The floor is the lower relay figure, 20, and a round trip may be at most 5 below it. 14 is
    // under 15, so it is dropped and nothing is left to show.
    QTest::newRow("below the floor minus 5 ignored") << 20 << 22 << -1 << -1 << 14 << 1 << -1 << "" << -1;
    // 15 is just allowed. The derived leg would be 15 - 22 = -7 and is held at 0.
    QTest::newRow("at the floor minus 5 taken") << 20 << 22 << -1 << -1 << 15 << 1 << 15 << "eco" << 0;
    // A session round trip of 10 replaces 20 as the floor, so 6 passes against a bound of 5; the
    // leg is again held at 0.
    QTest::newRow("sluicer's rtt lowers the floor") << 20 << 22 << -1 << 10 << 6 << 1 << 6 << "eco" << 0;
    QTest::newRow("primeira above 1000 ignored") << 20 << 22 << -1 << -1 << 1001 << 0 << -1 << "" << -1;
    // Without a relay figure there is nothing to compare 40 with, so it is taken, but there is
    // also nothing to subtract and the leg stays unknown.
    QTest::newRow("no relay figures: no floor, no base") << -1 << -1 << -1 << -1 << 40 << 1 << 40 << "eco" << -1;
}

void GameLinkTest::combination()
{
    QFETCH(int, ping);
    QFETCH(int, avg);
    QFETCH(int, leg);
    QFETCH(int, rtt);
    QFETCH(int, gameRtt);
    QFETCH(int, echo);

    Rig rig;
    rig.routeOn(QStringLiteral("9.9.9.9:27020"), ping, avg);
    // A negative column means that the statistic is absent, not that it is reported as -1.
    if (rtt >= 0)
        rig.in.stats.insert(QStringLiteral("rtt"), rtt);
    if (gameRtt >= 0)
        rig.in.stats.insert(QStringLiteral("game_rtt"), gameRtt);
    rig.in.stats.insert(QStringLiteral("game_rtt_echo"), echo);
    rig.tick();
    QCOMPARE(rig.asks.size(), 1);
    // A leg of -1 leaves the request open rather than failing it, so these rows show the figures
    // while no leg is known.
    if (leg >= 0)
        rig.answerAsks(leg);
    rig.later(1000);
    // The first tick sends the leg request; this one combines its answer with the session's
    // figures.
    rig.tick();

    QVERIFY(rig.link->viaRoute());
    QTEST(rig.link->gameMs(), "gameMs");
    QTEST(rig.link->gameSource(), "source");
    QTEST(rig.link->legMs(), "legMs");
}

void GameLinkTest::echoLegStaysForItsServer()
{
    Rig rig;
    rig.routeOn(QStringLiteral("9.9.9.9:27020"));
    rig.in.stats.insert(QStringLiteral("game_rtt"), 40);
    rig.in.stats.insert(QStringLiteral("game_rtt_echo"), 1);
    rig.tick();
    // Derived from the echo as 40 - 22, since the leg request itself has not been answered.
    QCOMPARE(rig.link->legMs(), 18);
    // The relay figures go for a moment: the last derived leg stays.
    rig.in.relayPingMs = -1;
    rig.in.relayAvgMs = -1;
    rig.later(1000);
    rig.tick();
    QCOMPARE(rig.link->gameSource(), QStringLiteral("eco"));
    QCOMPARE(rig.link->legMs(), 18);
    // Another server: not its leg.
    rig.in.captureServer = QStringLiteral("9.9.9.10:27020");
    rig.later(1000);
    rig.tick();
    // The relay figures are still missing, so no new leg can be derived, and the kept 18 belongs
    // to the server before.
    QCOMPARE(rig.link->legMs(), -1);
}

void GameLinkTest::rememberedVoiceServerStandsIn()
{
    Rig rig(QStringLiteral("Discord"), QStringLiteral("discord"));
    // The route is on but the capture names no server, the state in which a remembered one may
    // stand in.
    rig.routeOn(QString());
    rig.link->setRememberedGame(QStringLiteral("Discord"));
    rig.link->setRememberedServer(QStringLiteral("9.9.9.9:19300"));
    rig.tick();
    QCOMPARE(rig.link->mainServer(), QStringLiteral("9.9.9.9:19300"));
    QVERIFY(rig.link->mainRemembered());
    QVERIFY(!rig.link->viaRoute());
    // The remembered server is offered as main and is probed, but it is no connection the game
    // holds, so no row is listed for it.
    QVERIFY(rig.link->connections().isEmpty());
    QCOMPARE(rig.jobKeys(), QStringList{"voz|9.9.9.9:19300"});
    QCOMPARE(rig.asks.size(), 1);
    QCOMPARE(portOfAsk(rig.asks.first().url), QStringLiteral("19300"));
    // The protocol is named only for voice servers; requests for other servers carry no "proto"
    // item.
    QCOMPARE(QUrlQuery(rig.asks.first().url).queryItemValue(QStringLiteral("proto")), QStringLiteral("dvoice"));
    rig.answerAsks(15);
    rig.later(1000);
    rig.tick();
    // An estimate is built on the relay's average, 22, where a live server's sum uses the ping,
    // 20.
    QCOMPARE(rig.link->gameMs(), 22 + 15);
    QCOMPARE(rig.link->gameSource(), QStringLiteral("estimativa"));
    QCOMPARE(rig.link->directHistory(), QVariantList()); // no main endpoint

    // Not a voice port, another game, or a live endpoint: nothing remembered.
    rig.link->setRememberedServer(QStringLiteral("9.9.9.9:27015"));
    rig.tick();
    QVERIFY(!rig.link->mainRemembered());
    QCOMPARE(rig.link->mainServer(), QString());
    // The good server is put back first, so that the changed game alone has to rule it out.
    rig.link->setRememberedServer(QStringLiteral("9.9.9.9:19300"));
    rig.link->setRememberedGame(QStringLiteral("Counter-Strike 2"));
    rig.tick();
    QVERIFY(!rig.link->mainRemembered());
}

void GameLinkTest::relayLegPortsAndReuse()
{
    struct Case {
        const char* name;
        const char* game;
        const char* exe;
        const char* server;
        int serverTcp;
        // The expected ports in the order asked, each one following the failure of the one before.
        QStringList ports;
        bool voice;
    };
    const Case cases[] = {
        {"UDP game server: 443 only", "Counter-Strike 2", "cs2", "9.9.9.9:27020", 0, {"443"}, false},
        {"TCP game server: its port, then 443", "Counter-Strike 2", "cs2", "9.9.9.9:27020", 1, {"27020", "443"},
         false},
        {"voice server: its own port alone", "Discord", "discord", "9.9.9.9:19300", 0, {"19300"}, true},
    };
    for (const Case& c : cases) {
        Rig rig(QLatin1String(c.game), QLatin1String(c.exe));
        rig.routeOn(QLatin1String(c.server));
        rig.in.stats.insert(QStringLiteral("server_tcp"), c.serverTcp);
        // A TCP server counts as through the route only when its connection is proxied, and the
        // leg is asked for on that condition.
        if (c.serverTcp)
            rig.in.proxiedTcp = {QLatin1String(c.server)};
        rig.tick();
        QStringList asked;
        while (!rig.asks.isEmpty()) {
            // Taken off the list before it is answered, so whatever the list holds after done(-1)
            // is the next port's request.
            const Rig::RelayAsk ask = rig.asks.takeFirst();
            QCOMPARE(ask.relayId, RelayId);
            QCOMPARE(ask.url.host(), QStringLiteral("relay.test"));
            QCOMPARE(ask.url.port(), 8080);
            QCOMPARE(QUrlQuery(ask.url).hasQueryItem(QStringLiteral("proto")), c.voice);
            asked.append(portOfAsk(ask.url));
            rig.later(1000);
            rig.tick(); // a chain in flight asks nothing more
            ask.done(-1);
        }
        QVERIFY2(asked == c.ports, c.name);
        QCOMPARE(rig.link->legMs(), -1);
    }

    // A failed leg is asked again after 5000 ms, a good one after 10000 ms.
    Rig rig;
    rig.routeOn(QStringLiteral("9.9.9.9:27020"));
    rig.tick();
    // For a UDP server 443 is the whole chain, so one failure ends it and starts the 5000 ms wait.
    rig.answerAsks(-1);
    rig.later(4999);
    rig.tick();
    QVERIFY(rig.asks.isEmpty());
    rig.later(1);
    rig.tick();
    QCOMPARE(rig.asks.size(), 1);
    rig.answerAsks(25);
    rig.later(9999);
    rig.tick();
    QVERIFY(rig.asks.isEmpty());
    QCOMPARE(rig.link->legMs(), 25);
    rig.later(1);
    rig.tick();
    QCOMPARE(rig.asks.size(), 1);

    // A relay without an HTTP port is never asked.
    Rig portless;
    portless.routeOn(QStringLiteral("9.9.9.9:27020"));
    portless.in.relay.insert(QStringLiteral("httpPort"), 0);
    portless.tick();
    QVERIFY(portless.asks.isEmpty());
}

void GameLinkTest::relayLegKeepsAGoodValueAfterAFailure()
{
    Rig rig;
    rig.routeOn(QStringLiteral("9.9.9.9:27020"));
    rig.tick();
    rig.answerAsks(25);
    rig.later(10000);
    rig.tick();
    // The refresh has been sent but not answered; the old leg stays in use meanwhile.
    QCOMPARE(rig.link->legMs(), 25);
    rig.answerAsks(-1); // the refresh failed on 443
    rig.later(1000);
    rig.tick();
    QCOMPARE(rig.link->legMs(), 25);
    // The failed refresh changes nothing in the sum, relay ping 20 + leg 25 = 45.
    QCOMPARE(rig.link->gameMs(), 20 + 25);

    // Answers after the link is gone are dropped.
    rig.later(10000);
    rig.tick();
    QCOMPARE(rig.asks.size(), 1);
    // A copy, because the callback has to survive the link it came from.
    const std::function<void(int)> late = rig.asks.first().done;
    rig.link.reset();
    // Runs with the link already destroyed, so the callback has to notice that by itself before it
    // touches any member.
    late(30);
}

void GameLinkTest::historiesEmptyWithoutMainEndpoint()
{
    Rig rig;
    rig.tcp(ipv4(5, 6, 7, 8), 30120);
    QSignalSpy ping(rig.link.get(), &GameLink::pingChanged);
    // Three passes more than the history holds, so the oldest entries have to be pushed out.
    for (int i = 0; i < GameLink::HistoryLength + 3; ++i) {
        rig.tick();
        rig.answerJobs(i);
        rig.later(1000);
    }
    // An answer enters the history at the tick after it, so the last one needs this extra tick.
    rig.tick();
    QCOMPARE(rig.link->directHistory().size(), GameLink::HistoryLength);
    // The last pass answered with its index, HistoryLength + 3 - 1, which is HistoryLength + 2.
    QCOMPARE(rig.link->directHistory().last().toInt(), GameLink::HistoryLength + 2);
    QCOMPARE(rig.link->gameHistory().size(), GameLink::HistoryLength);

    rig.peers->clear();
    rig.tick();
    QVERIFY(rig.link->directHistory().isEmpty());
    QVERIFY(rig.link->gameHistory().isEmpty());
    QCOMPARE(rig.link->directMs(), -1);
    QCOMPARE(rig.link->gameMs(), -1);
    QCOMPARE(rig.link->gameSource(), QString());
    // One signal a tick: HistoryLength + 3 in the loop, one after it and one after the table was
    // cleared.
    QCOMPARE(ping.count(), GameLink::HistoryLength + 5);
}

void GameLinkTest::pingEventIsThrottled()
{
    Rig rig;
    DebugReporter reporter(nullptr, rig.clock);
    rig.routeOn(QStringLiteral("9.9.9.9:27020"));
    // The clock does not move between the three ticks, so they fall into one throttling interval
    // and leave a single event.
    for (int i = 0; i < 3; ++i)
        rig.tick();
    QJsonObject data;
    int count = 0;
    // The queue may hold events of other kinds, so it is searched by kind and not measured by its
    // size.
    for (const QJsonValue& event : reporter.queuedEvents()) {
        if (event.toObject().value(QStringLiteral("kind")).toString() == QLatin1String("game.ping")) {
            ++count;
            data = event.toObject().value(QStringLiteral("data")).toObject();
        }
    }
    QCOMPARE(count, 1);
    // The event names the address without the port.
    QCOMPARE(data.value(QStringLiteral("server")).toString(), QStringLiteral("9.9.9.9"));
    QCOMPARE(data.value(QStringLiteral("routeId")).toInt(), RelayId);
    QCOMPARE(data.value(QStringLiteral("viaRoute")).toBool(), true);
    // The relay's ping of 20 is reported, not its average of 22.
    QCOMPARE(data.value(QStringLiteral("relayMs")).toInt(), 20);
}

void GameLinkTest::poolJobsComeBackOnTheGuiThread()
{
    // The real job on the pool against loopback, where nothing answers on
    // the probed ports: a failure, but one that arrives.
    GameLinkSeams seams;
    // Only the sources are replaced. The two probe seams stay unset, so GameLink falls back on its
    // own job and thread pool.
    seams.programs = [] { return QList<ProcessInfo>{{GamePid, QStringLiteral("gta5"), {}, 0}}; };
    seams.tcpPeers = [](const QSet<quint32>&) { return std::optional<QList<GameTcpPeer>>(QList<GameTcpPeer>()); };
    seams.inputs = [] {
        GameLinkInputs in;
        in.selectedGame = QStringLiteral("GTA V / FiveM");
        in.captureActive = true;
        in.captureServer = QStringLiteral("127.0.0.1:6672");
        return in;
    };
    const ManualAppClock clock;
    // The seams are copied and not moved, because the second link below is built from the same
    // ones.
    GameLink link({}, clock, seams);
    link.tick();
    QCOMPARE(link.connections().value(0).toMap().value(QStringLiteral("pingMs")).toInt(), -2);
    // Each try ticks first, since a finished job shows in the row only after a tick. Between tries
    // the event loop runs and delivers the pool's result to this thread; any value but -2 ends the
    // wait.
    QTRY_VERIFY_WITH_TIMEOUT(
        (link.tick(), link.connections().value(0).toMap().value(QStringLiteral("pingMs")).toInt() != -2), 10000);

    // A link gone before its job ends drops the result.
    auto gone = std::make_unique<GameLink>(GameLink::Peers{}, clock, seams);
    gone->tick();
    gone.reset();
    // Waits until the job has ended, then lets the event loop deliver whatever it posted, so a
    // late result meets the destroyed link here and not after the test.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// Supplies the QCoreApplication whose event loop the pool and detector tests depend on, without
// needing a display.
QTEST_GUILESS_MAIN(GameLinkTest)
#include "tst_gamelink.moc"

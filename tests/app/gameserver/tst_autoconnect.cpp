// AutoConnect over the real route list, route choice and connection
// controller against the service stand-in on loopback, with a game detector
// over a scripted process list, providers the test sets and a clock the test
// moves: when it connects and when it stays direct, the waits, the user's end
// and what lifts it, turning it off, the watchdog, stored names, and quitting.
#include "TicketRig.h"

#include "CaptureRig.h"
#include "SessionParts.h"
#include "ConnectionEndpoints.h"
#include "HistoryEndpoints.h"
#include "ManualAppClock.h"
#include "QueuedEvents.h"
#include "games/GameDetector.h"
#include "gameserver/AutoConnect.h"
#include "relays/RouteChoice.h"
#include "relays/RouteModel.h"
#include "service/DebugReporter.h"
#include "session/ConnectionController.h"
#include "settings/AppConfig.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <unistd.h>

namespace {

constexpr char StartPath[] = "/api/connections/start";
// Game and OtherGame are the names the detector gives for the executables cs2 and rustclient.
// VoiceApp is never detected here; the tests pass it in themselves.
const QString Game = QStringLiteral("Counter-Strike 2");
const QString OtherGame = QStringLiteral("Rust");
const QString VoiceApp = QStringLiteral("Discord");

// The entry carries the test's own user id, so the scripted processes look like programs of the
// user running the test.
ProcessInfo process(quint32 pid, const QString& exe)
{
    return ProcessInfo{pid, exe, QStringLiteral("/opt/games/") + exe, 1 << 20, ::getuid()};
}

// Each call opens a fresh QSettings on the product's own store. QSettings objects on the same
// store within one process see each other's changes at once, so a test can plant a value before
// building AutoConnect and read back what it wrote.
QSettings settingsStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, AppConfig::productName(),
                     AppConfig::productName());
}

// The application's clock, moved only when told, and the single shots armed
// on it, fired in order as time passes them.
class SteppedTime {
public:
    const AppClock& clock() const { return m_clock; }

    // The returned function captures this, so the SteppedTime must stay at its address as long as
    // an AutoConnect built with it can arm a shot. That is why init() assigns a new value to
    // m_time instead of replacing the object.
    AutoConnectSeams seams()
    {
        return {[this](std::chrono::milliseconds delay, QObject* context, std::function<void()> expired) {
            m_pending.append({now() + delay.count(), context, std::move(expired)});
        }};
    }

    // Runs the shots due within the next ms milliseconds, the end included, earliest first; of two
    // due together the one armed first runs first. A shot armed by a callback fires in the same
    // call if it also falls due before the end, so a recurring check can run several times.
    void advance(qint64 ms)
    {
        const qint64 end = now() + ms;
        for (;;) {
            const auto next = std::min_element(m_pending.begin(), m_pending.end(),
                                               [](const Pending& a, const Pending& b) { return a.due < b.due; });
            if (next == m_pending.end() || next->due > end)
                break;
            // Copied and erased before it runs: the callback may arm another shot, and the append
            // could invalidate the iterator. Erasing first also makes sure that each shot fires
            // once.
            const Pending due = *next;
            m_pending.erase(next);
            // The clock stands at the due time while the callback runs, so a wait measured there
            // is exact. A shot armed with a negative delay is already overdue, and the clock must
            // not go back for it.
            m_clock.advanceMs(std::max<qint64>(0, due.due - now()));
            if (due.context)
                due.expired();
        }
        // Covers the rest of the step after the last shot, so the clock ends exactly ms later even
        // when nothing was due.
        m_clock.advanceMs(end - now());
    }

    // The system's time set forward or back: no single shot comes due.
    void stepWallMs(qint64 ms) { m_clock.stepWallMs(ms); }

    // The delays (from now) of the single shots still armed.
    QList<qint64> armed() const
    {
        QList<qint64> delays;
        for (const Pending& pending : m_pending)
            delays.append(pending.due - now());
        std::sort(delays.begin(), delays.end());
        return delays;
    }

private:
    // The due time is absolute on the monotonic clock. The guarded pointer turns null when the
    // context object is destroyed, and the shot is then dropped without running, as with a QTimer
    // single shot that has a context.
    struct Pending {
        qint64 due = 0;
        QPointer<QObject> context;
        std::function<void()> expired;
    };

    // Timers run on the monotonic clock, as Qt's do.
    qint64 now() const { return m_clock.monotonicMs(); }

    ManualAppClock m_clock;
    QList<Pending> m_pending;
};

} // namespace

class AutoConnectTest : public QObject {
    Q_OBJECT

public:
    explicit AutoConnectTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void cleanup();

    void firstDecision_data();
    void firstDecision();
    void directNeedsAWiderMargin();
    void waitsForTheRelays_data();
    void waitsForTheRelays();
    void waitsForTheDirectPing();
    void waitsCountOnTheWallClock();
    void manualChoiceConnectsAtOnce();
    void userEndHoldsUntil_data();
    void userEndHoldsUntil();
    void turningOffEnds_data();
    void turningOffEnds();
    void watchdog_data();
    void watchdog();
    void storedOffGames_data();
    void storedOffGames();
    void quittingLaunchesNothing();

private:
    // Must run before makeAuto(), which hands AutoConnect the raw pointer to this connection.
    // Called a second time it destroys the earlier controller, so no AutoConnect may be holding
    // that one.
    void makeConnection(CaptureController* capture)
    {
        m_conn = std::make_unique<ConnectionController>(m_parts->peers(capture, m_config.get(), m_routes.get()));
        // The flag is looked up at each check, so a test can begin quitting at any point after the
        // wiring.
        m_conn->setQuittingCheck([this] { return m_quitting; });
        // As the program wires them: the selected game's route choice follows.
        connect(m_conn.get(), &ConnectionController::gameChanged, m_choice.get(),
                [this] { m_choice->setGame(m_conn->gameName()); });
    }

    // Called by each test, not by init(), because stored settings count from construction on. The
    // parts are passed as raw pointers, so AutoConnect has to be destroyed before them.
    void makeAuto()
    {
        m_auto = std::make_unique<AutoConnect>(m_detector.get(), m_conn.get(), m_routes.get(), m_choice.get(),
                                               m_time.clock(), m_time.seams());
    }

    // Replaces the whole process list and scans at once. An empty list means that every game has
    // ended; pids count up from 10, so the same executable at the same place in the list keeps its
    // pid.
    void setRunning(const QStringList& exes)
    {
        m_processes.clear();
        quint32 pid = 10;
        for (const QString& exe : exes)
            m_processes.append(process(pid++, exe));
        m_detector->scan();
    }

    // The relay's ping and its leg to the game's server; -1 leaves either unknown.
    void measure(int relay, int pingMs, int legMs)
    {
        // The model is given the full map of legs each time, so earlier relays' legs are kept here
        // and sent again. A total is ping plus leg: 20 and 18 make 38 ms.
        m_legs.insert(relay, legMs);
        m_routes->setPing(relay, pingMs);
        m_routes->setLegs(m_legs);
    }

    // Runs the event loop for up to 5 s. The relay is checked as well as the state, because during
    // a switch the controller may still be connected to the old one.
    bool connectedTo(int relay)
    {
        return QTest::qWaitFor([this, relay] { return m_conn->isConnected() && m_conn->serverId() == relay; }, 5000);
    }

    QList<QJsonObject> events(const QString& kind) const { return queuedEvents(*m_reporter, kind); }

    // The reason of the latest ended session, or an empty string when none has ended. A switch of
    // relay also counts as an end.
    QString lastEndReason() const
    {
        const QList<QJsonObject> ended = events(QStringLiteral("connect.end"));
        return ended.isEmpty() ? QString() : ended.last()[QStringLiteral("motivo")].toString();
    }

    // Starts are sent asynchronously, so a count of zero proves something only after the rig has
    // settled.
    int startCount() const { return int(m_rig->server().requestsTo("POST", StartPath).size()); }

    const SettingsSandbox& m_sandbox;
    // Declared before the parts that use its clock, so it is destroyed after them.
    SteppedTime m_time;
    std::unique_ptr<TicketRig> m_rig;
    std::unique_ptr<SessionParts> m_parts;
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<DebugReporter> m_reporter;
    std::unique_ptr<RouteModel> m_routes;
    std::unique_ptr<RouteChoice> m_choice;
    std::unique_ptr<GameDetector> m_detector;
    std::unique_ptr<ConnectionController> m_conn;
    std::unique_ptr<AutoConnect> m_auto;
    QList<ProcessInfo> m_processes;
    // Gathers what measure() was told during one test; init() empties it so no leg leaks into the
    // next.
    QHash<int, int> m_legs;
    bool m_quitting = false;
};

// Builds the parts from the bottom up, since each takes pointers or references to earlier ones.
void AutoConnectTest::init()
{
    {
        // The block closes the settings object, which writes its changes out, before any part is
        // built. Without the removal, a game turned off or a route fixed by one test would decide
        // the next.
        QSettings settings = settingsStore();
        settings.remove(QStringLiteral("autoConnect"));
        settings.remove(QStringLiteral("routeChoice"));
    }
    m_time = SteppedTime();
    m_rig = std::make_unique<TicketRig>(m_sandbox);
    m_parts = std::make_unique<SessionParts>(*m_rig, 20);
    HistoryEndpoints* history = HistoryEndpoints::install(m_rig->server());
    ConnectionEndpoints::install(m_rig->server(), m_rig->tunnel(), *history)->setNextId(100);
    m_config = std::make_unique<AppConfig>(m_sandbox.path(QStringLiteral("autostart")));
    // Without a client the events stay queued, where the test reads them.
    m_reporter = std::make_unique<DebugReporter>(nullptr, m_time.clock());
    // Relay 7 has a city, the others a country alone.
    QList<TunnelEndpoints::Relay> relays = TicketRig::relays(1, 9);
    relays[6].city = QStringLiteral("Lisboa");
    m_rig->tunnel().setRelays(relays);
    m_routes = std::make_unique<RouteModel>(&m_rig->client());
    m_routes->reload();
    // The list loads asynchronously. The tests address relays by id, so all nine must be there
    // before any ping or leg is set.
    QVERIFY(QTest::qWaitFor([this] { return m_routes->count() == 9; }, 5000));
    m_legs.clear();
    m_choice = std::make_unique<RouteChoice>(m_routes.get(), m_config.get());
    m_processes.clear();
    m_detector = std::make_unique<GameDetector>();
    // The source reads the member at each scan, so setRunning() only has to change the list and
    // scan.
    m_detector->setProcessSource([this] { return m_processes; });

    makeConnection(nullptr);
    m_quitting = false;
}

// Takes the parts down in the reverse of their building order, AutoConnect first because it points
// at four of the others. Waiting for the thread pool keeps a job of this test from running on into
// the next one.
void AutoConnectTest::cleanup()
{
    m_auto.reset();
    m_conn.reset();
    m_detector.reset();
    m_choice.reset();
    m_routes.reset();
    m_reporter.reset();
    m_config.reset();
    m_parts.reset();
    m_rig.reset();
    QThreadPool::globalInstance()->waitForDone();
}

// A first decision needs a gain of 3 ms. With 40 direct, a leg of 18 gives 38, a gain of 2, and
// stays direct; a leg of 17 gives 37 and takes the route.
void AutoConnectTest::firstDecision_data()
{
    QTest::addColumn<int>("directMs");
    QTest::addColumn<int>("legMs");
    QTest::addColumn<bool>("connects");

    // Relay 2's ping is 20: its total is 20 + leg.
    QTest::newRow("route 2 ms better: direct") << 40 << 18 << false;
    QTest::newRow("route 3 ms better: route") << 40 << 17 << true;
    QTest::newRow("route worse: direct") << 40 << 30 << false;
    QTest::newRow("direct unknown after the longest wait") << -1 << 30 << true;
}

// The figures are in place before the game appears, so with a known direct ping the decision falls
// during the scan itself. With -1 it has to wait until the clock reaches the longest wait's check.
void AutoConnectTest::firstDecision()
{
    QFETCH(int, directMs);
    QFETCH(int, legMs);
    QFETCH(bool, connects);
    makeAuto();
    m_auto->setDirectPing([directMs] { return directMs; });
    measure(2, 20, legMs);
    QSignalSpy notes(m_auto.get(), &AutoConnect::directNoteChanged);
    setRunning({QStringLiteral("cs2")});
    QCOMPARE(m_conn->gameName(), Game);
    if (directMs < 0)
        m_time.advance(AutoConnect::LongestWaitCheck.count());

    if (connects) {
        QVERIFY(connectedTo(2));
        QCOMPARE(m_conn->routeLabel(), QStringLiteral("BR"));
        QCOMPARE(m_conn->serverUdpPort(), m_routes->byId(2)[QStringLiteral("udpPort")].toInt());
        // One decision, though selecting the game set the route choice off again.
        QCOMPARE(startCount(), 1);
        const QList<QJsonObject> chosen = events(QStringLiteral("route.choose"));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first()[QStringLiteral("chosen")].toInt(), 2);
        QCOMPARE(chosen.first()[QStringLiteral("directMs")].toInt(), directMs);
        QCOMPARE(chosen.first()[QStringLiteral("automatic")].toBool(), true);
        QCOMPARE(chosen.first()[QStringLiteral("game")].toString(), Game);
        const QJsonArray rows = chosen.first()[QStringLiteral("routes")].toArray();
        QCOMPARE(rows.size(), 9);
        // Rows follow the relay order, so index 1 is relay 2. Relay 1 was never measured, and its
        // total is reported as -1, not as a sum.
        QCOMPARE(rows[1].toObject(), (QJsonObject{{QStringLiteral("id"), 2},
                                                  {QStringLiteral("pingMs"), 20},
                                                  {QStringLiteral("legMs"), legMs},
                                                  {QStringLiteral("totalMs"), 20 + legMs}}));
        QCOMPARE(rows[0].toObject()[QStringLiteral("totalMs")].toInt(), -1);
        QVERIFY(events(QStringLiteral("route.direct")).isEmpty());
        QVERIFY(m_auto->directNote().isEmpty());
        QCOMPARE(notes.size(), 0);
    } else {
        QVERIFY(m_rig->settle());
        QCOMPARE(startCount(), 0);
        QCOMPARE(m_auto->directNote(),
                 QStringLiteral("Sem rota: direto %1 ms, melhor rota %2 ms").arg(directMs).arg(20 + legMs));
        const QList<QJsonObject> direct = events(QStringLiteral("route.direct"));
        QCOMPARE(direct.size(), 1);
        QCOMPARE(direct.first(), (QJsonObject{{QStringLiteral("game"), Game},
                                              {QStringLiteral("directMs"), directMs},
                                              {QStringLiteral("bestRoute"), 2},
                                              {QStringLiteral("bestTotalMs"), 20 + legMs}}));
    }
}

// Once direct won, a route must beat it by 8 ms; the recheck every 30 s
// sees a direct ping that changed without a signal; a new running game
// forgets the note.
void AutoConnectTest::directNeedsAWiderMargin()
{
    int direct = 40;
    makeAuto();
    m_auto->setDirectPing([&direct] { return direct; });
    measure(2, 20, 18);
    setRunning({QStringLiteral("cs2")});
    QCOMPARE(m_auto->directNote(), QStringLiteral("Sem rota: direto 40 ms, melhor rota 38 ms"));

    // Now 40 against 33, a gain of 7: enough for a first decision, but short of the 8 needed once
    // direct has won. The note follows the new figures while the event is not sent again.
    measure(2, 20, 13);
    QVERIFY(m_rig->settle());
    QCOMPARE(startCount(), 0);
    QCOMPARE(m_auto->directNote(), QStringLiteral("Sem rota: direto 40 ms, melhor rota 33 ms"));
    QCOMPARE(events(QStringLiteral("route.direct")).size(), 1);
    // Unknown figures keep it direct too, and the note as it was.
    direct = -1;
    m_auto->evaluate();
    QVERIFY(m_rig->settle());
    QCOMPARE(startCount(), 0);
    QCOMPARE(m_auto->directNote(), QStringLiteral("Sem rota: direto 40 ms, melhor rota 33 ms"));

    // One recheck armed at a time, however often it stayed direct.
    QCOMPARE(m_time.armed().count(AutoConnect::DirectRecheck.count()), 1);
    // 42 against 33 is a gain of 9, above the margin. No evaluate() is called, so the connection
    // can come only from the armed recheck.
    direct = 42;
    m_time.advance(AutoConnect::DirectRecheck.count());
    QVERIFY(connectedTo(2));
    QVERIFY(m_auto->directNote().isEmpty());
    QCOMPARE(events(QStringLiteral("route.choose")).size(), 1);

    // After the session a new game starts afresh with the narrow margin.
    m_conn->disconnect();
    direct = 40;
    measure(2, 20, 18);
    setRunning({QStringLiteral("rustclient")});
    QCOMPARE(m_conn->gameName(), OtherGame);
    QCOMPARE(m_auto->directNote(), QStringLiteral("Sem rota: direto 40 ms, melhor rota 38 ms"));
    setRunning({});
    QVERIFY(m_auto->directNote().isEmpty());
}

// The more is known, the shorter the wait: a full total decides at once, pings alone after the
// ping wait, and nothing at all after the longest wait.
void AutoConnectTest::waitsForTheRelays_data()
{
    QTest::addColumn<int>("pingMs");
    QTest::addColumn<int>("legMs");
    QTest::addColumn<qint64>("connectsAfter");
    QTest::addColumn<int>("relay");

    QTest::newRow("a total known") << 30 << 10 << qint64(0) << 4;
    QTest::newRow("pings only") << 30 << -1 << qint64(AutoConnect::PingWaitCheck.count()) << 4;
    // Nothing measured: the first relay, once the longest wait is over.
    QTest::newRow("nothing measured") << -1 << -1 << qint64(AutoConnect::LongestWaitCheck.count()) << 1;
}

// Without a direct-ping provider the route goes on as soon as the relays'
// latencies allow a choice.
void AutoConnectTest::waitsForTheRelays()
{
    QFETCH(int, pingMs);
    QFETCH(int, legMs);
    QFETCH(qint64, connectsAfter);
    QFETCH(int, relay);
    makeAuto();
    if (pingMs >= 0)
        measure(4, pingMs, legMs);
    setRunning({QStringLiteral("cs2")});
    if (connectsAfter > 0) {
        // Stops 100 ms short of the check to show that nothing starts early. The second step lands
        // exactly on it, so the reported wait equals the expected one to the millisecond.
        m_time.advance(connectsAfter - 100);
        QVERIFY(m_rig->settle());
        QCOMPARE(startCount(), 0);
        m_time.advance(100);
    }
    QVERIFY(connectedTo(relay));
    QCOMPARE(events(QStringLiteral("route.choose")).first()[QStringLiteral("waitedMs")].toInteger(), connectsAfter);
    QCOMPARE(events(QStringLiteral("route.choose")).first()[QStringLiteral("directMs")].toInt(), -1);
}

void AutoConnectTest::waitsForTheDirectPing()
{
    makeAuto();
    m_auto->setDirectPing([] { return -1; });
    measure(2, 20, 10);
    setRunning({QStringLiteral("cs2")});
    // Both checks are armed when the game appears. The one at 8050 fires inside the next step and
    // decides nothing: relay 2's total is known, but the direct ping is still missing.
    QCOMPARE(m_time.armed(), (QList<qint64>{8050, 15050}));
    m_time.advance(14999);
    m_auto->evaluate();
    QVERIFY(m_rig->settle());
    QCOMPARE(startCount(), 0);
    // The limit is inclusive: 14999 ms is too early and 15000 is enough. The shot at 15050 is not
    // due yet, so the look has to be made by hand.
    m_time.advance(1);
    m_auto->evaluate();
    QVERIFY(connectedTo(2));
    QCOMPARE(events(QStringLiteral("route.choose")).first()[QStringLiteral("waitedMs")].toInteger(), 15000);
}

// The waits are counted on the wall clock: with the system's time set past the
// longest wait, the next look decides, though no time has passed.
void AutoConnectTest::waitsCountOnTheWallClock()
{
    makeAuto();
    setRunning({QStringLiteral("cs2")});
    QVERIFY(m_rig->settle());
    QCOMPARE(startCount(), 0);

    m_time.stepWallMs(AutoConnect::LongestWait.count());
    m_auto->evaluate();
    QVERIFY(connectedTo(1));
    QCOMPARE(events(QStringLiteral("route.choose")).first()[QStringLiteral("waitedMs")].toInteger(),
             AutoConnect::LongestWait.count());
}

// A route the user fixed for the game goes on at once, direct not asked.
void AutoConnectTest::manualChoiceConnectsAtOnce()
{
    // Planted after init() built the route choice, so it takes effect only because the choice is
    // read when the game is selected.
    settingsStore().setValue(QStringLiteral("routeChoice/perGame"),
                             QVariantMap{{RouteChoice::gameKey(Game), QStringLiteral("manual|6")}});
    makeAuto();
    int asked = 0;
    // Had it been asked, 5 ms direct against relay 2's 30 would have kept the game direct. The
    // counter shows that the provider is not even called.
    m_auto->setDirectPing([&asked] {
        ++asked;
        return 5;
    });
    measure(2, 20, 10);
    setRunning({QStringLiteral("cs2")});
    QVERIFY(connectedTo(6));
    QCOMPARE(asked, 0);
    const QJsonObject chosen = events(QStringLiteral("route.choose")).first();
    QCOMPARE(chosen[QStringLiteral("automatic")].toBool(), false);
    QCOMPARE(chosen[QStringLiteral("directMs")].toInt(), -1);
    QCOMPARE(chosen[QStringLiteral("waitedMs")].toInteger(), 0);
}

void AutoConnectTest::userEndHoldsUntil_data()
{
    QTest::addColumn<QString>("release");

    QTest::newRow("the game restarts") << "restart";
    QTest::newRow("the feature on again") << "feature";
    QTest::newRow("the game on again") << "game";
}

// Ending the session by hand holds the running game direct. Each release is a separate way to lift
// that, and the second start request proves that a new session was made.
void AutoConnectTest::userEndHoldsUntil()
{
    QFETCH(QString, release);
    makeAuto();
    measure(2, 20, 10);
    setRunning({QStringLiteral("cs2")});
    QVERIFY(connectedTo(2));
    m_conn->disconnect();
    QCOMPARE(lastEndReason(), QStringLiteral("usuario"));

    // Triggers of every kind leave the still running game direct.
    measure(2, 20, 5);
    m_auto->evaluate();
    m_time.advance(AutoConnect::LongestWaitCheck.count());
    m_detector->scan();
    QVERIFY(m_rig->settle());
    QCOMPARE(startCount(), 1);

    if (release == QLatin1String("restart")) {
        // Two scans are needed: the detector must see the game gone before its return counts as a
        // restart.
        setRunning({});
        setRunning({QStringLiteral("cs2")});
    } else if (release == QLatin1String("feature")) {
        // Turning the feature off must start nothing by itself; the release comes with turning it
        // on again.
        m_auto->setEnabled(false);
        QVERIFY(m_rig->settle());
        QCOMPARE(startCount(), 1);
        m_auto->setEnabled(true);
    } else {
        m_auto->setGameEnabled(Game, false);
        QVERIFY(m_rig->settle());
        QCOMPARE(startCount(), 1);
        m_auto->setGameEnabled(Game, true);
    }
    QVERIFY(connectedTo(2));
    QCOMPARE(startCount(), 2);
}

// An empty reason means that the session must survive. Only a session AutoConnect started is
// ended, and only by the feature or by that session's own game.
void AutoConnectTest::turningOffEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("startedByItself");
    QTest::addColumn<QString>("reason");

    QTest::newRow("its game off") << "game" << true << "auto_jogo_desligado";
    QTest::newRow("its game off, named in another case") << "GAME" << true << "auto_jogo_desligado";
    QTest::newRow("another game off") << "other" << true << "";
    QTest::newRow("feature off") << "feature" << true << "auto_desligado";
    QTest::newRow("feature off, the user's session") << "feature" << false << "";
    QTest::newRow("game off, the user's session") << "game" << false << "";
}

void AutoConnectTest::turningOffEnds()
{
    QFETCH(QString, how);
    QFETCH(bool, startedByItself);
    QFETCH(QString, reason);
    makeAuto();
    // Turned off first, so that AutoConnect leaves the game alone and the session to relay 3 is
    // the user's. It is turned on again once connected, so that the later switch-off is a real
    // change and sends its signal.
    if (!startedByItself)
        m_auto->setGameEnabled(Game, false);
    measure(2, 20, 10);
    setRunning({QStringLiteral("cs2")});
    if (!startedByItself) {
        m_conn->selectGame(Game);
        m_conn->connectTo(3, QStringLiteral("Relay 3"), QStringLiteral("127.0.0.1"), 40003);
        QVERIFY(connectedTo(3));
        m_auto->setGameEnabled(Game, true);
    }
    QVERIFY(connectedTo(startedByItself ? 2 : 3));
    QSignalSpy enabled(m_auto.get(), &AutoConnect::enabledChanged);
    QSignalSpy games(m_auto.get(), &AutoConnect::gamesChanged);
    const int revision = m_auto->revision();

    if (how == QLatin1String("feature")) {
        m_auto->setEnabled(false);
        QCOMPARE(enabled.size(), 1);
        QCOMPARE(settingsStore().value(QStringLiteral("autoConnect/enabled")).toBool(), false);
    } else {
        // Names are matched trimmed and without regard to case, so this spelling still means the
        // running game.
        const QString name = how == QLatin1String("GAME") ? QStringLiteral("  COUNTER-strike 2 ")
                             : how == QLatin1String("other") ? OtherGame : Game;
        m_auto->setGameEnabled(name, false);
        QVERIFY(!m_auto->gameEnabled(name));
        QCOMPARE(games.size(), 1);
        QCOMPARE(m_auto->revision(), revision + 1);
        // Asked again, nothing changes.
        m_auto->setGameEnabled(name, false);
        QCOMPARE(games.size(), 1);
    }
    // Checked without running the event loop: the session must already be ended when the setter
    // returns.
    QCOMPARE(m_conn->isConnected(), reason.isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(lastEndReason(), reason);
}

// A gap of 30 ms alone is not enough: 80 against 50 is 1.6 times as slow and counts, while 200
// against 170 is under 1.2 times and does not. A live server rules out ending the session, so a
// better relay is sought instead.
void AutoConnectTest::watchdog_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<int>("routeMs");
    QTest::addColumn<int>("directMs");
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("80 against 50, server not live: ends") << VoiceApp << 80 << 50 << false << "end";
    QTest::newRow("80 against 50, live: a better relay") << VoiceApp << 80 << 50 << true << "switch";
    QTest::newRow("200 against 170: not slower") << VoiceApp << 200 << 170 << true << "";
    QTest::newRow("a game profile: never") << Game << 80 << 50 << false << "";
    QTest::newRow("no profile: never") << QStringLiteral("Jogo Sem Perfil") << 80 << 50 << false << "";
}

// The session is started by the test itself, so the watchdog also covers connections that
// AutoConnect did not make.
void AutoConnectTest::watchdog()
{
    QFETCH(QString, game);
    QFETCH(int, routeMs);
    QFETCH(int, directMs);
    QFETCH(bool, live);
    QFETCH(QString, outcome);
    makeAuto();
    m_auto->setDirectPing([directMs] { return directMs; });
    m_auto->setRouteGamePing([routeMs] { return routeMs; });
    m_auto->setTargetLive([live] { return live; });
    // Relay 7 would carry it in 30 ms.
    measure(7, 10, 20);
    m_conn->selectGame(game);
    m_conn->connectTo(3, QStringLiteral("Relay 3"), QStringLiteral("127.0.0.1"), 40003);
    QVERIFY(connectedTo(3));

    // The first look starts the slow period. One millisecond before it is long enough, another
    // look must still do nothing.
    m_auto->evaluate();
    m_time.advance(AutoConnect::SlowFor.count() - 1);
    m_auto->evaluate();
    QVERIFY(events(QStringLiteral("route.fix")).isEmpty());
    // With the step before, this makes exactly one check interval since the first look. The fix
    // must come from the armed check, as no look is made by hand.
    m_time.advance(AutoConnect::SlowCheck.count() - AutoConnect::SlowFor.count() + 1);

    if (outcome.isEmpty()) {
        QVERIFY(events(QStringLiteral("route.fix")).isEmpty());
        QVERIFY(m_conn->isConnected());
        return;
    }
    const QList<QJsonObject> fixes = events(QStringLiteral("route.fix"));
    QCOMPARE(fixes.size(), 1);
    // The event gives -1 as the new relay when the route was ended instead of replaced.
    const int to = outcome == QLatin1String("switch") ? 7 : -1;
    QCOMPARE(fixes.first(), (QJsonObject{{QStringLiteral("game"), game},
                                         {QStringLiteral("from"), 3},
                                         {QStringLiteral("to"), to},
                                         {QStringLiteral("withRouteMs"), routeMs},
                                         {QStringLiteral("directMs"), directMs}}));
    if (to < 0) {
        QVERIFY(!m_conn->isConnected());
        QCOMPARE(lastEndReason(), QStringLiteral("rota_pior"));
        QCOMPARE(m_auto->directNote(),
                 QStringLiteral("A rota estava deixando Discord mais lento (80 ms contra 50 ms direto): desligada."));
        return;
    }
    QVERIFY(connectedTo(7));
    QCOMPARE(m_conn->routeLabel(), QStringLiteral("Lisboa, BR"));
    QCOMPARE(lastEndReason(), QStringLiteral("troca_de_rota"));
    // Once per session and game: still slower on the new relay, left alone.
    m_auto->evaluate();
    m_time.advance(2 * AutoConnect::SlowCheck.count());
    m_auto->evaluate();
    QCOMPARE(events(QStringLiteral("route.fix")).size(), 1);
    QCOMPARE(m_conn->serverId(), 7);
}

// Text is accepted as one name or as a list, with blanks and case ignored. A value of another kind
// turns no game off, even a map that has the game's name as a key.
void AutoConnectTest::storedOffGames_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("gameOff");

    QTest::newRow("the lower-case name") << QVariant(QStringList{QStringLiteral("counter-strike 2")}) << true;
    QTest::newRow("other case, blanks, empty items")
        << QVariant(QStringList{QString(), QStringLiteral("  Counter-Strike 2 "), QStringLiteral(" ")}) << true;
    QTest::newRow("a single text") << QVariant(QStringLiteral("counter-strike 2")) << true;
    QTest::newRow("another game") << QVariant(QStringList{QStringLiteral("rust")}) << false;
    QTest::newRow("a number") << QVariant(7) << false;
    QTest::newRow("a map") << QVariant(QVariantMap{{QStringLiteral("counter-strike 2"), true}}) << false;
}

// What the settings hold decides at start, whatever case the page passes;
// turning the game on writes back the names alone, in lower case.
void AutoConnectTest::storedOffGames()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, gameOff);
    // Must be stored before makeAuto(), since AutoConnect takes the list over when it is built.
    settingsStore().setValue(QStringLiteral("autoConnect/offGames"), stored);
    makeAuto();
    QCOMPARE(m_auto->gameEnabled(QStringLiteral("COUNTER-STRIKE 2")), !gameOff);
    QCOMPARE(m_auto->gameEnabled(QStringLiteral(" counter-strike 2")), !gameOff);
    measure(2, 20, 10);
    setRunning({QStringLiteral("cs2")});
    if (!gameOff) {
        QVERIFY(connectedTo(2));
        return;
    }
    QVERIFY(m_rig->settle());
    QCOMPARE(startCount(), 0);
    // Turning the game on is itself a trigger: it is already running and measured, so the session
    // starts without a new scan.
    m_auto->setGameEnabled(QStringLiteral("Counter-Strike 2"), true);
    QVERIFY(connectedTo(2));
    QCOMPARE(settingsStore().value(QStringLiteral("autoConnect/offGames")).toStringList(), QStringList());
    // Stored trimmed, in lower case and sorted: Rust is turned off first, yet discord comes first
    // in the list.
    m_auto->setGameEnabled(QStringLiteral("Rust "), false);
    m_auto->setGameEnabled(VoiceApp, false);
    QCOMPARE(settingsStore().value(QStringLiteral("autoConnect/offGames")).toStringList(),
             (QStringList{QStringLiteral("discord"), QStringLiteral("rust")}));
}

// The detector still scans while the program quits: a game found then is
// selected, but the connection refuses to start, and sluicer never runs.
void AutoConnectTest::quittingLaunchesNothing()
{
    CaptureRig sluicer(CaptureRig::Launch::Direct);
    // Replaces the connection from init(), which had no capture, with one that could launch
    // sluicer. AutoConnect is built afterwards so that it drives this one.
    makeConnection(&sluicer.controller());
    makeAuto();
    measure(2, 20, 10);
    m_quitting = true;
    setRunning({QStringLiteral("cs2")});
    QCOMPARE(m_conn->gameName(), Game);
    // The route is still chosen and reported; the refusal comes later, in the connection. That is
    // why the checks below look at requests, tickets and the process, not at the events.
    QCOMPARE(events(QStringLiteral("route.choose")).size(), 1);
    QVERIFY(m_rig->settle());
    QTest::qWait(50);
    QCOMPARE(startCount(), 0);
    QVERIFY(!m_conn->isBusy());
    QVERIFY(!m_conn->isConnected());
    QVERIFY(m_rig->ticketRequests().isEmpty());
    QVERIFY(!sluicer.sluicerStarted());
    // The connection was given the controller of the local rig, which is gone when this function
    // returns. Both users are therefore dropped here and not left to cleanup(), which runs later.
    m_auto.reset();
    m_conn.reset();
}

// The test class has no default constructor: it needs the settings sandbox, which this macro's
// main supplies.
QUORVEL_SANDBOXED_TEST_MAIN(AutoConnectTest, QCoreApplication)
#include "tst_autoconnect.moc"

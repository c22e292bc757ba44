// The route session through the real REST client, ticket manager and planner
// against the service stand-in on loopback, with a game detector over a
// scripted process list and a ping engine over scripted probes: starting, the start's
// errors and odd replies, each way a session ends with its reason and end
// record, and a start cancelled while its reply is in flight.
#include "TicketRig.h"

#include "CaptureRig.h"
#include "PkexecWords.h"
#include "SessionParts.h"
#include "ShippedLanguage.h"
#include "ConnectionEndpoints.h"
#include "GamesEndpoints.h"
#include "HistoryEndpoints.h"
#include "ManualAppClock.h"
#include "QueuedEvents.h"
#include "games/GameDetector.h"
#include "games/GameModel.h"
#include "history/HistoryModel.h"
#include "relays/RouteModel.h"
#include "service/DebugReporter.h"
#include "session/ConnectionController.h"
#include "session/TunnelDenialText.h"
#include "sluicer/CaptureController.h"
#include "sluicer/CaptureTexts.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <unistd.h>

// Lets a ScriptedReply travel as a QVariant, which QTest needs to hold it in a data column, as
// ticketOutcomes_data() does.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

constexpr char StartPath[] = "/api/connections/start";
constexpr char RoutingPath[] = "/api/servers/routing";
constexpr int RelayId = 3;
constexpr int OtherRelayId = 5;
// What the scripted probes answer. A figure of 40 in an end record therefore shows that samples
// got that far, and -1 that none were passed on.
constexpr int PingMs = 40;

const QString ProfileGame = QStringLiteral("Counter-Strike 2");
const QString OtherGame = QStringLiteral("Rust");
// No process in init() and no catalogue lookup answers to this name. Tests that start it take the
// detector away from the controller first.
const QString UnknownGame = QStringLiteral("Jogo Sem Perfil");
// A Steam game without a profile, known to the detector by its install folder.
const QString FolderGame = QStringLiteral("Folder Game");
constexpr int FolderGameAppId = 900;
const QString FolderGameDir = QStringLiteral("\\games\\steamapps\\common\\folder game\\");
const QString NoGameText = QStringLiteral("Abra o jogo ou escolha um na tela Jogos antes de conectar.");
const QString NoTicketsText = QStringLiteral("Não foi possível obter acesso à rota agora. Tente de novo em instantes.");

ProcessInfo process(quint32 pid, const QString& exe)
{
    return ProcessInfo{pid, exe, QStringLiteral("/opt/games/") + exe, 1 << 20, ::getuid()};
}

// The names of the controller's signals in the order they came; statsChanged
// and elapsedChanged are left out, as samples and the elapsed timer send them
// at any time too.
class SignalOrder {
public:
    explicit SignalOrder(ConnectionController& conn)
    {
        watch(conn, &ConnectionController::connectedChanged, "connected");
        watch(conn, &ConnectionController::busyChanged, "busy");
        watch(conn, &ConnectionController::serverChanged, "server");
        watch(conn, &ConnectionController::sessionStarted, "started");
        watch(conn, &ConnectionController::sessionEnded, "ended");
    }

    QStringList names;

private:
    template <typename Signal>
    void watch(ConnectionController& conn, Signal signal, const char* name)
    {
        // The controller and this object are on one thread, so the lambda runs inside the emit and
        // the list keeps the true order.
        QObject::connect(&conn, signal, &conn, [this, name] { names.append(QLatin1String(name)); });
    }
};

} // namespace

class ConnectionControllerTest : public QObject {
    Q_OBJECT

public:
    explicit ConnectionControllerTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void cleanup();

    void startsASession();
    void startErrors_data();
    void startErrors();
    void oddStartReplies_data();
    void oddStartReplies();
    void endReasons_data();
    void endReasons();
    void oneMissedScanKeepsTheSession();
    void replacementEndsTheOldSessionFirst();
    void givenReasonIsForgotten();
    void samplesOnlyCountDuringASession();
    void cancelledStart_data();
    void cancelledStart();
    void startAfterACancelledOne();
    void anUpdateLetsAStartInFlightGoOn();
    void presenceAndIdleFollowTheSession();
    void quittingStartsNothing();
    void planningFollowsTheGame_data();
    void planningFollowsTheGame();
    void ticketOutcomes_data();
    void ticketOutcomes();
    void aFailedTunnelEndsTheSession_data();
    void aFailedTunnelEndsTheSession();
    void tunnelCarriesTheSession_data();
    void tunnelCarriesTheSession();
    void theRouteIsStartingUntilItsTunnelIsUp_data();
    void theRouteIsStartingUntilItsTunnelIsUp();
    void aRouteThatNeverCameUpIsAFailedStart_data();
    void aRouteThatNeverCameUpIsAFailedStart();
    void sessionNamesItsGame();
    void routeOnTheSelectedGame();

private:
    // A peer left null is one the controller has to do without: without capture a session plans no
    // tunnel, and without games its start carries no gameId.
    std::unique_ptr<ConnectionController> makeController(CaptureController* capture = nullptr,
                                                         RouteModel* routes = nullptr, GameModel* games = nullptr)
    {
        auto conn = std::make_unique<ConnectionController>(m_parts->peers(capture, m_config.get(), routes, games));
        conn->setDetector(m_detector.get());
        // Each scan reaches the session through this connection, which is how setRunning() can
        // make a game close.
        connect(m_detector.get(), &GameDetector::scanned, conn.get(), &ConnectionController::watchGameRunning);
        conn->setQuittingCheck([this] { return m_quitting; });
        return conn;
    }

    // The real capture side over a folder without sluicer: every start fails
    // its first check, and nothing is ever launched.
    std::unique_ptr<CaptureController> makeCapture()
    {
        CaptureSettings settings;
        settings.applicationFolder = m_emptyFolder.path();
        settings.elevationCommand = {QStringLiteral("/bin/false")};
        settings.isElevated = [] { return false; };
        return std::make_unique<CaptureController>(settings, m_clock);
    }

    // Selects the game and turns a session on at relay RelayId.
    bool connectSession(ConnectionController& conn, const QString& game = ProfileGame, int relay = RelayId)
    {
        // The server id is checked along with isConnected() because during a switch the old
        // session stays on, so connected alone would be true at once. Relay 3 is given port 40000
        // + 3 = 40003.
        conn.selectGame(game);
        conn.connectTo(relay, QStringLiteral("Relay %1").arg(relay), QStringLiteral("127.0.0.1"), 40000 + relay);
        return QTest::qWaitFor([&conn, relay] { return conn.isConnected() && conn.serverId() == relay; }, 5000);
    }

    // Selects the profile game and asks for a start at that relay whose reply
    // (session 77) comes 300 ms later.
    void startLate(ConnectionController& conn, int relay, const QString& label)
    {
        m_rig->server().script("POST", StartPath,
                               ScriptedReply::json(200, QJsonObject{{QStringLiteral("connection"),
                                                                     QJsonObject{{QStringLiteral("id"), 77}}}})
                                   .withDelay(std::chrono::milliseconds(300)),
                               ServiceStandIn::Repeat::Once);
        conn.selectGame(ProfileGame);
        conn.connectTo(relay, label, QStringLiteral("127.0.0.1"), 40000 + relay);
    }

    // Counts as one scan for the session: the detector reads m_processes anew and its scanned
    // signal arrives before this returns, so callers can check straight away.
    void setRunning(const QList<ProcessInfo>& processes)
    {
        m_processes = processes;
        m_detector->scan();
    }

    QList<QJsonObject> events(const QString& kind) const { return queuedEvents(*m_reporter, kind); }

    QList<RecordedRequest> endRequests() const
    {
        QList<RecordedRequest> ends;
        for (const RecordedRequest& request : m_rig->server().requests()) {
            if (request.path().endsWith(QLatin1String("/end")))
                ends.append(request);
        }
        return ends;
    }

    int startCount() const { return int(m_rig->server().requestsTo("POST", StartPath).size()); }

    const SettingsSandbox& m_sandbox;
    ManualAppClock m_clock;
    QTemporaryDir m_emptyFolder;
    std::unique_ptr<TicketRig> m_rig;
    std::unique_ptr<SessionParts> m_parts;
    std::unique_ptr<AppConfig> m_config;
    HistoryEndpoints* m_history = nullptr;
    ConnectionEndpoints* m_sessions = nullptr;
    std::unique_ptr<DebugReporter> m_reporter;
    std::unique_ptr<GameDetector> m_detector;
    QList<ProcessInfo> m_processes;
    bool m_quitting = false;
};

void ConnectionControllerTest::init()
{
    // Built from the bottom up: the parts take the rig, and the session endpoints take the
    // history, so that an ended session shows up in the list the history model loads.
    m_rig = std::make_unique<TicketRig>(m_sandbox);
    m_parts = std::make_unique<SessionParts>(*m_rig, PingMs);
    m_config = std::make_unique<AppConfig>(m_sandbox.path(QStringLiteral("autostart")));
    m_history = HistoryEndpoints::install(m_rig->server());
    m_sessions = ConnectionEndpoints::install(m_rig->server(), m_rig->tunnel(), *m_history);
    m_sessions->setNextId(100);
    // Without a client the events stay queued, where the test reads them.
    m_reporter = std::make_unique<DebugReporter>(nullptr, m_clock);
    // The detector looks the folder game up both ways here, from app id to name and from name to
    // app ids; the third lookup stays empty.
    m_detector = std::make_unique<GameDetector>(GameDetector::CatalogueLookups{
        [](int appId) { return appId == FolderGameAppId ? FolderGame : QString(); },
        [](const QString& name) { return name == FolderGame ? QList<int>{FolderGameAppId} : QList<int>(); },
        {}});
    m_detector->setProcessSource([this] { return m_processes; });
    m_detector->setSteamLibraryScan([] { return SteamFolders{{FolderGameAppId, FolderGameDir}}; });
    // cs2 belongs to the profile game and rustclient to the other one; nothing here is Valorant,
    // which startErrors() uses as the game that is not running.
    m_processes = {process(10, QStringLiteral("cs2")), process(11, QStringLiteral("rustclient")),
                   ProcessInfo{12, QStringLiteral("game.bin"), FolderGameDir + QStringLiteral("game.bin"), 1 << 30, ::getuid()}};
    // An interval of 3600 * 1000 ms is one hour, so no timed scan comes in during a test and adds
    // to the count of missed ones.
    m_detector->start(3600 * 1000);
    // Work on the thread pool is waited for first; its result may still need the event loop, which
    // QTRY_VERIFY keeps running. Until the folders are in, the folder game cannot be recognised.
    QThreadPool::globalInstance()->waitForDone();
    QTRY_VERIFY(!m_detector->processDirsFor(FolderGame).isEmpty());
    m_quitting = false;
}

void ConnectionControllerTest::cleanup()
{
    // The reverse of init(), so nothing outlives what it was built on. The pool is drained last,
    // or a job still running could reach into the next test.
    m_detector.reset();
    m_reporter.reset();
    m_config.reset();
    m_parts.reset();
    m_rig.reset();
    QThreadPool::globalInstance()->waitForDone();
}

void ConnectionControllerTest::startsASession()
{
    auto conn = makeController();
    SignalOrder order(*conn);
    QVERIFY(connectSession(*conn));

    // The first busy is the request going out and the second its reply. Busy is already off when
    // connected changes, and started comes after the relay is set, so a listener to started finds
    // the whole session in place.
    QCOMPARE(order.names, (QStringList{"busy", "busy", "connected", "server", "started"}));
    QCOMPARE(conn->sessionGame(), ProfileGame);
    QCOMPARE(conn->routeLabel(), QStringLiteral("Relay 3"));
    QCOMPARE(conn->serverHost(), QStringLiteral("127.0.0.1"));
    QCOMPARE(conn->serverUdpPort(), 40000 + RelayId);
    QVERIFY(conn->error().isEmpty());
    QVERIFY(!conn->isBusy());
    const QJsonObject body = m_rig->server().requestsTo("POST", StartPath).first().json().object();
    QCOMPARE(body, (QJsonObject{{QStringLiteral("serverId"), RelayId}}));
    const QList<QJsonObject> started = events(QStringLiteral("connect.start"));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first(), (QJsonObject{{QStringLiteral("serverId"), RelayId},
                                           {QStringLiteral("label"), QStringLiteral("Relay 3")},
                                           {QStringLiteral("game"), ProfileGame}}));
    // The relay's ping arrives from the engine the session started.
    QTRY_COMPARE(conn->pingMs(), PingMs);

    // The same game's session is on: a second connect posts nothing.
    conn->connectTo(OtherRelayId, QStringLiteral("x"), QStringLiteral("127.0.0.1"), 1);
    // Refused within the call, without turning busy on, although the relay asked for is another
    // one. Changing the relay of a running game takes switchRoute().
    QVERIFY(!conn->isBusy());
    QCOMPARE(startCount(), 1);
}

void ConnectionControllerTest::startErrors_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("posts");

    // Carries an error text beside the code, so the rows show that the code decides the message
    // and the text is passed over.
    const auto denial = [](const char* code) {
        return QJsonObject{{QStringLiteral("error"), QStringLiteral("forbidden")},
                           {QStringLiteral("code"), QLatin1String(code)}};
    };
    // Status 0 means the start is refused before a request is made, so nothing is scripted and no
    // post is expected.
    QTest::newRow("no game") << QString() << 0 << QJsonObject() << NoGameText << 0;
    QTest::newRow("game not running")
        << QStringLiteral("Valorant") << 0 << QJsonObject()
        << QStringLiteral("Abra Valorant primeiro: a rota liga quando o jogo estiver aberto. Se ele já está aberto e "
                          "não foi reconhecido, use Reportar → Jogo não aparece.")
        << 0;
    for (const char* code : {"session_replaced", "session_expired", "device_blocked", "device_mismatch", "plan_ended"})
        QTest::newRow(code) << ProfileGame << 403 << denial(code) << tunnelDenialText(QLatin1String(code)).text() << 1;
    QTest::newRow("403 without a code")
        << ProfileGame << 403 << QJsonObject{{QStringLiteral("error"), QStringLiteral("Sem plano ativo")}}
        << QStringLiteral("Sem plano ativo") << 1;
    // The expected error is the service's text as it came, tags included.
    QTest::newRow("failure with an error")
        << ProfileGame << 500 << QJsonObject{{QStringLiteral("error"), QStringLiteral("<b>falhou</b>")}}
        << QStringLiteral("<b>falhou</b>") << 1;
    // Without an "error" the network layer's text stands (checked below).
    QTest::newRow("failure without an error") << ProfileGame << 502 << QJsonObject() << QString() << 1;
}

void ConnectionControllerTest::startErrors()
{
    QFETCH(QString, game);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QJsonObject, reply);
    if (status != 0)
        m_rig->server().script("POST", StartPath, ScriptedReply::json(status, reply),
                               ServiceStandIn::Repeat::Always);
    auto conn = makeController();
    QSignalSpy busy(conn.get(), &ConnectionController::busyChanged);
    conn->selectGame(game);
    conn->connectTo(RelayId, QStringLiteral("Relay"), QStringLiteral("127.0.0.1"), 40003);
    QVERIFY(m_rig->settle());

    // An empty expectation stands for any text of the network layer: it must be there, and it must
    // not be the one about a missing game.
    if (error.isEmpty())
        QVERIFY(!conn->error().isEmpty() && conn->error() != NoGameText);
    else
        QCOMPARE(conn->error(), error);
    QVERIFY(!conn->isBusy());
    QVERIFY(!conn->isConnected());
    QTEST(startCount(), "posts");
    // With no game selected, busy never changes. Each other row turns it on and off again, 2
    // changes, even the game that is not running, for which nothing is posted.
    QCOMPARE(busy.size(), game.isEmpty() ? 0 : 2);
    // The start event is written only for starts that reached the service, so a local refusal
    // leaves none.
    QCOMPARE(events(QStringLiteral("connect.start")).size(), startCount());

    // A failed start leaves a running session as it was.
    if (status != 0) {
        // The first script repeats for ever and would refuse this start too. After it, the failing
        // switch to the other game must leave relay 3 and its game untouched, as the old session
        // is given up only when a new one is granted.
        m_rig->server().clearScripts();
        QVERIFY(connectSession(*conn));
        m_rig->server().script("POST", StartPath, ScriptedReply::json(status, QJsonObject{}),
                               ServiceStandIn::Repeat::Always);
        conn->selectGame(OtherGame);
        conn->connectTo(OtherRelayId, QStringLiteral("Other"), QStringLiteral("127.0.0.1"), 40005);
        QVERIFY(m_rig->settle());
        QVERIFY(conn->isConnected());
        QCOMPARE(conn->serverId(), RelayId);
        QCOMPARE(conn->sessionGame(), ProfileGame);
    }
}

void ConnectionControllerTest::oddStartReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    const QString given = QStringLiteral("127.0.0.1");
    QTest::newRow("not JSON") << QByteArray("<html>ok</html>") << given << 40003;
    QTest::newRow("a JSON array") << QByteArray("[1,2]") << given << 40003;
    QTest::newRow("no connection, no server") << QByteArray("{}") << given << 40003;
    QTest::newRow("a string id") << QByteArray(R"({"connection":{"id":"55"}})") << given << 40003;
    QTest::newRow("a negative id") << QByteArray(R"({"connection":{"id":-4}})") << given << 40003;
    QTest::newRow("connection not an object") << QByteArray(R"({"connection":55})") << given << 40003;
    // Host and port are judged apart: 70000 is above 65535 and is dropped, leaving 40003, while
    // the host in the same object is taken.
    QTest::newRow("port 70000")
        << QByteArray(R"({"connection":0,"server":{"host":"10.1.2.3","udpPort":70000,"httpPort":70000}})")
        << QStringLiteral("10.1.2.3") << 40003;
    // The other way round: the blank host gives way to the default and the valid 4500 is used.
    QTest::newRow("blank host")
        << QByteArray(R"({"server":{"host":"  ","udpPort":4500,"httpPort":"80"}})") << given << 4500;
    QTest::newRow("server not an object") << QByteArray(R"({"server":"10.1.2.3"})") << given << 40003;
}

// Each such reply still starts the session on the given relay with the
// defaults; without a positive id its end sends no end record.
void ConnectionControllerTest::oddStartReplies()
{
    QFETCH(QByteArray, body);
    m_rig->server().script("POST", StartPath, ScriptedReply::raw(200, body, "application/json"),
                           ServiceStandIn::Repeat::Always);
    auto conn = makeController();
    QVERIFY(connectSession(*conn));
    QTEST(conn->serverHost(), "host");
    QTEST(conn->serverUdpPort(), "port");

    conn->disconnect();
    QVERIFY(m_rig->settle());
    QVERIFY(!conn->isConnected());
    QVERIFY(endRequests().isEmpty());
    const QList<QJsonObject> ended = events(QStringLiteral("connect.end"));
    QCOMPARE(ended.size(), 1);
    // toInt() gives 0 for a missing or non-numeric value, so this accepts an absent id as well as
    // a negative one.
    QVERIFY(ended.first()[QStringLiteral("connectionId")].toInt() <= 0);
}

void ConnectionControllerTest::endReasons_data()
{
    // how picks the branch in endReasons(). The last value fits none of them and is handed to
    // disconnectWithReason() as it is, so it is also the reason.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");

    QTest::newRow("user") << "disconnect" << "usuario";
    QTest::newRow("route switch") << "switchRoute" << "troca_de_rota";
    QTest::newRow("game switch") << "selectGame" << "troca_de_jogo";
    QTest::newRow("game closed") << "gameClosed" << "jogo_fechou";
    QTest::newRow("tickets denied") << "denied" << "acesso_negado:device_blocked";
    QTest::newRow("signed in elsewhere") << "replacedAccount" << "licenca_ou_sessao";
    QTest::newRow("update") << "install" << "atualizacao";
    QTest::newRow("quit") << "app_fechou" << "app_fechou";
}

// Each session here carried the game (the fake sluicer comes up), so its
// figures reach the end record.
void ConnectionControllerTest::endReasons()
{
    QFETCH(QString, how);
    CaptureRig sluicer(CaptureRig::Launch::Direct);
    auto conn = makeController(&sluicer.controller());
    QVERIFY(connectSession(*conn));
    // Both waits matter: the figures go into the end record only if the tunnel came up, and
    // avgPingMs is -1 until a sample is in. Ending sooner would record -1 instead of 40.
    QTRY_VERIFY(conn->isCarrying());
    QTRY_COMPARE(conn->avgPingMs(), PingMs);
    QSignalSpy ended(conn.get(), &ConnectionController::sessionEnded);
    QSignalSpy recorded(conn.get(), &ConnectionController::sessionRecorded);
    QString expectedError;

    if (how == QLatin1String("disconnect")) {
        conn->disconnect();
    } else if (how == QLatin1String("switchRoute")) {
        conn->switchRoute(OtherRelayId, QStringLiteral("Other"), QStringLiteral("127.0.0.1"), 40005);
        // isConnected() would be no use here, since it is true for the old session too; the relay
        // id tells when the new one has taken over.
        QVERIFY(QTest::qWaitFor([&conn] { return conn->serverId() == OtherRelayId; }, 5000));
    } else if (how == QLatin1String("selectGame")) {
        QVERIFY(connectSession(*conn, OtherGame, OtherRelayId));
    } else if (how == QLatin1String("gameClosed")) {
        // Two scans without cs2, as the first miss alone does not end a session.
        setRunning({process(11, QStringLiteral("rustclient"))});
        setRunning({process(11, QStringLiteral("rustclient"))});
        expectedError = QStringLiteral("Counter-Strike 2 fechou, então a rota foi desligada. Ela liga de novo quando "
                                       "você abrir o jogo.");
        QCOMPARE(events(QStringLiteral("connect.game_closed")),
                 (QList<QJsonObject>{{{QStringLiteral("game"), ProfileGame}}}));
    } else if (how == QLatin1String("denied")) {
        // Sent from the ticket manager by hand, in place of a refusal that comes while the session
        // is on; prefix and code together give acesso_negado:device_blocked.
        emit m_rig->manager().denied(403, QStringLiteral("device_blocked"));
        expectedError = tunnelDenialText(QStringLiteral("device_blocked")).text();
    } else if (how == QLatin1String("replacedAccount")) {
        conn->endForSignOut();
    } else if (how == QLatin1String("install")) {
        conn->endForInstall();
    } else {
        conn->disconnectWithReason(how);
    }
    QVERIFY(m_rig->settle());

    QCOMPARE(ended.size(), 1);
    // The service's answer to the end record is what a session list can wait for.
    QCOMPARE(recorded.size(), 1);
    QCOMPARE(conn->error(), expectedError);
    const QList<QJsonObject> endEvents = events(QStringLiteral("connect.end"));
    QCOMPARE(endEvents.size(), 1);
    const QJsonObject end = endEvents.first();
    QTEST(end[QStringLiteral("motivo")].toString(), "reason");
    // For a switch too these are the old session's id, relay and game, not those of the session
    // that took its place.
    QCOMPARE(end[QStringLiteral("connectionId")].toInt(), 100);
    QCOMPARE(end[QStringLiteral("serverId")].toInt(), RelayId);
    QCOMPARE(end[QStringLiteral("game")].toString(), ProfileGame);
    QCOMPARE(end[QStringLiteral("avgPingMs")].toInt(), PingMs);
    QCOMPARE(end[QStringLiteral("lossPct")].toInt(), 0);

    // The end record of session 100 reached the service, with the figures
    // read before the teardown, and the history lists it.
    const QList<ConnectionEndpoints::Session> closed = m_sessions->endedSessions();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().id, 100);
    QCOMPARE(closed.first().endRecord[QStringLiteral("avgPingMs")].toInt(), PingMs);
    QCOMPARE(closed.first().endRecord[QStringLiteral("packetLossPct")].toInt(), 0);
    QVERIFY(closed.first().endRecord.contains(QStringLiteral("jitterMs")));
    QCOMPARE(m_history->records().first()[QStringLiteral("id")].toInt(), 100);

    // A switch leaves the new session on. After each of the other ends the live values go back to
    // -1 or empty, while lastSessionGame() still names the game.
    const bool replaced = how == QLatin1String("switchRoute") || how == QLatin1String("selectGame");
    QCOMPARE(conn->isConnected(), replaced);
    if (!replaced) {
        QCOMPARE(conn->serverId(), -1);
        QCOMPARE(conn->pingMs(), -1);
        QCOMPARE(conn->avgPingMs(), -1);
        QVERIFY(conn->sessionGame().isEmpty());
        QCOMPARE(conn->lastSessionGame(), ProfileGame);
    }
}

void ConnectionControllerTest::oneMissedScanKeepsTheSession()
{
    auto conn = makeController();
    QVERIFY(connectSession(*conn));
    QSignalSpy running(conn.get(), &ConnectionController::gameRunningChanged);
    // First miss: the game reads as closed at once, but the session waits for a second miss in a
    // row.
    setRunning({});
    QVERIFY(conn->isConnected());
    QVERIFY(!conn->isGameRunning());
    QCOMPARE(running.size(), 1);
    // The game is back before the second scan: the count starts again.
    setRunning({process(10, QStringLiteral("cs2"))});
    setRunning({});
    QVERIFY(conn->isConnected());
    // Misses run 1, then 0 when cs2 is back, then 1 and now 2, which ends the session.
    setRunning({});
    QVERIFY(!conn->isConnected());
}

void ConnectionControllerTest::replacementEndsTheOldSessionFirst()
{
    auto conn = makeController();
    QVERIFY(connectSession(*conn));
    SignalOrder order(*conn);
    // Two switches that must do nothing: one to the relay already in use, and one while another
    // game than the session's is selected. The start count stays at 1 from the session above.
    conn->switchRoute(RelayId, QStringLiteral("same"), QStringLiteral("127.0.0.1"), 40003);
    conn->selectGame(OtherGame);
    conn->switchRoute(OtherRelayId, QStringLiteral("other game"), QStringLiteral("127.0.0.1"), 40005);
    QCOMPARE(startCount(), 1);
    conn->selectGame(ProfileGame);
    conn->switchRoute(OtherRelayId, QStringLiteral("Other"), QStringLiteral("127.0.0.1"), 40005);
    QVERIFY(QTest::qWaitFor([&conn] { return conn->serverId() == OtherRelayId; }, 5000));

    // The old session ends between the two busy changes: the request goes out, the reply comes,
    // connected, server and ended report the teardown, and only then does busy go off and the new
    // session come on. Until the reply the old route stays in use.
    QCOMPARE(order.names,
             (QStringList{"busy", "connected", "server", "ended", "busy", "connected", "server", "started"}));
    QVERIFY(m_rig->settle());
    QCOMPARE(m_sessions->endedSessions().size(), 1);
    QCOMPARE(m_sessions->endedSessions().first().id, 100);
}

void ConnectionControllerTest::givenReasonIsForgotten()
{
    auto conn = makeController();
    // No session is on, so there is nothing to end, and the reason must not wait for the next
    // session: the plain disconnect below reports usuario.
    conn->disconnectWithReason(QStringLiteral("x"));
    QVERIFY(events(QStringLiteral("connect.end")).isEmpty());
    QVERIFY(connectSession(*conn));
    conn->disconnect();
    QCOMPARE(events(QStringLiteral("connect.end")).first()[QStringLiteral("motivo")].toString(),
             QStringLiteral("usuario"));
    QVERIFY(connectSession(*conn));
    // The first call ends the session with x; the disconnect after it finds none, so the event
    // count stays at 2 and the reason is not overwritten.
    conn->disconnectWithReason(QStringLiteral("x"));
    conn->disconnect();
    QCOMPARE(events(QStringLiteral("connect.end")).size(), 2);
    QCOMPARE(events(QStringLiteral("connect.end")).last()[QStringLiteral("motivo")].toString(), QStringLiteral("x"));
}

void ConnectionControllerTest::samplesOnlyCountDuringASession()
{
    auto conn = makeController();
    PingEngine* engine = &m_parts->ping();
    QSignalSpy stats(conn.get(), &ConnectionController::statsChanged);
    // Sent straight from the engine with no session on: the controller must neither keep the 12
    // nor announce a change.
    emit engine->sample(12);
    QCOMPARE(conn->pingMs(), -1);
    QCOMPARE(stats.size(), 0);

    QVERIFY(connectSession(*conn));
    QTRY_COMPARE(conn->pingMs(), PingMs);
    // A sample of -1 is a probe that got no answer. It shows as ping -1 and raises the loss above
    // 0.
    emit engine->sample(-1);
    QCOMPARE(conn->pingMs(), -1);
    QVERIFY(conn->lossPct() > 0);
    QVERIFY(!conn->history().isEmpty());
    conn->disconnect();
    // Loss goes back to -1, which means unknown, since 0 would read as a session without loss.
    QCOMPARE(conn->lossPct(), -1);
    QVERIFY(conn->history().isEmpty());
    QVERIFY(conn->sessionHistory().isEmpty());
}

void ConnectionControllerTest::cancelledStart_data()
{
    // Each way of cancelling runs twice, once from nothing and once as a switch, where an old
    // session is still on while the new start waits.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("wasConnected");

    QTest::newRow("disconnect while starting") << "disconnect" << false;
    QTest::newRow("quit while starting") << "quit" << false;
    QTest::newRow("signed in elsewhere while starting") << "replaced" << false;
    QTest::newRow("disconnect while switching") << "disconnect" << true;
    QTest::newRow("quit while switching") << "quit" << true;
    QTest::newRow("signed in elsewhere while switching") << "replaced" << true;
}

// The reply of a cancelled start turns nothing on and launches nothing; the
// session the service opened for it gets its end record, figures unknown.
void ConnectionControllerTest::cancelledStart()
{
    QFETCH(QString, how);
    QFETCH(bool, wasConnected);
    CaptureRig sluicer(CaptureRig::Launch::Direct);
    auto conn = makeController(&sluicer.controller());
    // A game without profile or folders: its session plans no tunnel.
    conn->setDetector(nullptr);
    if (wasConnected) {
        QVERIFY(connectSession(*conn, UnknownGame));
        QVERIFY(m_rig->settle());
    }
    // Drops the first session's requests from the record, so that the checks at the end see only
    // what the cancelled start and the end caused.
    m_rig->server().clearRecord();
    startLate(*conn, OtherRelayId, QStringLiteral("Other"));
    QVERIFY(conn->isBusy());
    // The game stays while its start is pending.
    conn->selectGame(OtherGame);
    QCOMPARE(conn->gameName(), ProfileGame);

    // Created after the start went out, so its busy change is not in the list and the first entry
    // is the cancelling.
    SignalOrder order(*conn);
    if (how == QLatin1String("quit")) {
        m_quitting = true;
        conn->disconnectWithReason(QStringLiteral("app_fechou"));
    } else if (how == QLatin1String("replaced")) {
        conn->endForSignOut();
    } else {
        conn->disconnect();
    }
    QVERIFY(!conn->isBusy());
    QVERIFY(!conn->isConnected());
    // Busy goes off before the old session goes down. Only the first two names are compared, as
    // more signals of the teardown follow them.
    if (wasConnected)
        QCOMPARE(order.names.mid(0, 2), (QStringList{"busy", "connected"}));
    else
        QCOMPARE(order.names, QStringList{"busy"});
    // A start that was never answered has no session to report, so only the old session writes an
    // end event. The count is checked again after the reply, which must not add one.
    QCOMPARE(events(QStringLiteral("connect.end")).size(), wasConnected ? 1 : 0);

    QVERIFY(m_rig->settle());
    QVERIFY(!conn->isConnected());
    QVERIFY(!conn->isBusy());
    // Nothing planned: no ticket, no routing list.
    QVERIFY(m_rig->ticketRequests().isEmpty());
    QVERIFY(m_rig->server().requestsTo("GET", RoutingPath).isEmpty());
    const QList<RecordedRequest> cancelled = m_rig->server().requestsTo("POST", "/api/connections/77/end");
    // Sent to id 77, which the client learns only from the late reply, so this record can go out
    // only after the cancelling.
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(cancelled.first().json().object(), (QJsonObject{{QStringLiteral("avgPingMs"), -1},
                                                              {QStringLiteral("jitterMs"), -1},
                                                              {QStringLiteral("packetLossPct"), -1}}));
    // Two with an old session, its own and that of 77, otherwise just the one for 77.
    QCOMPARE(endRequests().size(), wasConnected ? 2 : 1);
    QVERIFY(!sluicer.sluicerStarted());
    QCOMPARE(events(QStringLiteral("connect.end")).size(), wasConnected ? 1 : 0);
}

// A new start while the cancelled one's reply is still on its way: the late
// reply neither replaces nor ends the new session.
void ConnectionControllerTest::startAfterACancelledOne()
{
    auto conn = makeController();
    // Takes the one scripted reply, so the start below is answered normally with id 100 while 77
    // is still on its way.
    startLate(*conn, OtherRelayId, QStringLiteral("Late"));
    conn->disconnect();
    QSignalSpy started(conn.get(), &ConnectionController::sessionStarted);
    QSignalSpy ended(conn.get(), &ConnectionController::sessionEnded);
    QVERIFY(connectSession(*conn));
    // Waits for the late reply as well; without it the checks could pass before the reply had a
    // chance to touch the new session.
    QVERIFY(m_rig->settle());

    QCOMPARE(started.size(), 1);
    QCOMPARE(ended.size(), 0);
    QVERIFY(conn->isConnected());
    QCOMPARE(conn->serverId(), RelayId);
    QCOMPARE(conn->routeLabel(), QStringLiteral("Relay 3"));
    QCOMPARE(endRequests().size(), 1);
    QCOMPARE(endRequests().first().path(), QStringLiteral("/api/connections/77/end"));
    conn->disconnect();
    QCOMPARE(events(QStringLiteral("connect.end")).first()[QStringLiteral("connectionId")].toInt(), 100);
}

// An update about to install ends only a session that is on: a start still
// waiting for its reply goes on.
void ConnectionControllerTest::anUpdateLetsAStartInFlightGoOn()
{
    auto conn = makeController();
    startLate(*conn, RelayId, QStringLiteral("Relay"));
    // Does nothing here, as no session is on, unlike endForSignOut(), which also drops a pending
    // start.
    conn->endForInstall();
    QVERIFY(conn->isBusy());
    QVERIFY(QTest::qWaitFor([&conn] { return conn->isConnected(); }, 5000));
    QVERIFY(events(QStringLiteral("connect.end")).isEmpty());
}

void ConnectionControllerTest::presenceAndIdleFollowTheSession()
{
    auto conn = makeController();
    QVERIFY(conn->isIdle());
    QVERIFY(!conn->presenceRoute());
    conn->selectGame(ProfileGame);
    conn->connectTo(RelayId, QStringLiteral("Relay 3"), QStringLiteral("127.0.0.1"), 40003);
    // A pending start already counts as not idle, but gives presence no route until the session is
    // on.
    QVERIFY(!conn->isIdle());
    QVERIFY(!conn->presenceRoute());

    QVERIFY(QTest::qWaitFor([&conn] { return conn->isConnected(); }, 5000));
    // Waited for because the presence route carries the average, which can still be unknown when
    // the session comes on.
    QTRY_COMPARE(conn->avgPingMs(), PingMs);
    QVERIFY(!conn->isIdle());
    const std::optional<PresenceRoute> route = conn->presenceRoute();
    QVERIFY(route);
    QCOMPARE(route->game, ProfileGame);
    QCOMPARE(route->label, QStringLiteral("Relay 3"));
    QCOMPARE(route->averagePingMs, PingMs);

    conn->disconnect();
    QVERIFY(conn->isIdle());
    QVERIFY(!conn->presenceRoute());
}

void ConnectionControllerTest::quittingStartsNothing()
{
    CaptureRig sluicer(CaptureRig::Launch::Direct);
    auto conn = makeController(&sluicer.controller());
    // Quitting while the reply is on its way, without a disconnect.
    conn->selectGame(ProfileGame);
    conn->connectTo(RelayId, QStringLiteral("Relay"), QStringLiteral("127.0.0.1"), 40003);
    // No end is asked for here: the quitting check alone has to stop the reply from turning the
    // session on. The session the service opened still gets its end record.
    m_quitting = true;
    QVERIFY(m_rig->settle());
    QVERIFY(!conn->isConnected());
    QVERIFY(!conn->isBusy());
    QCOMPARE(endRequests().size(), 1);
    // Once quitting, nothing is posted at all.
    conn->connectTo(RelayId, QStringLiteral("Relay"), QStringLiteral("127.0.0.1"), 40003);
    QVERIFY(m_rig->settle());
    QCOMPARE(startCount(), 1);
    QVERIFY(m_rig->ticketRequests().isEmpty());
    QVERIFY(!sluicer.sluicerStarted());
}

void ConnectionControllerTest::planningFollowsTheGame_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<bool>("multipath");
    QTest::addColumn<bool>("withCapture");
    // tickets says whether a ticket request is expected, routing whether the routing list is asked
    // for. That list goes only with multipath, so the row with one path has tickets without it.
    QTest::addColumn<bool>("tickets");
    QTest::addColumn<bool>("routing");

    QTest::newRow("profile game, multipath") << ProfileGame << true << true << true << true;
    QTest::newRow("profile game, one path") << ProfileGame << false << true << true << false;
    QTest::newRow("Steam game by its folders") << FolderGame << true << true << true << true;
    QTest::newRow("no profile, no folders") << UnknownGame << true << true << false << false;
    QTest::newRow("no capture") << ProfileGame << true << false << false << false;
}

void ConnectionControllerTest::planningFollowsTheGame()
{
    QFETCH(QString, game);
    QFETCH(bool, withCapture);
    QFETCH(bool, multipath);
    m_config->setMultipath(multipath);
    RouteModel routes(&m_rig->client());
    routes.reload();
    // The relays must be loaded before pings can be set on them. Relay 1 gets 10 ms, relay 9 gets
    // 90.
    QTRY_COMPARE(routes.count(), 9);
    for (int id = 1; id <= 9; ++id)
        routes.setPing(id, 10 * id);
    auto capture = makeCapture();
    auto conn = makeController(withCapture ? capture.get() : nullptr, &routes);
    if (game == UnknownGame)
        conn->setDetector(nullptr);
    QVERIFY(connectSession(*conn, game));
    QVERIFY(m_rig->settle());
    // Planning sends requests of its own after a reply has come in. The pause and second settle
    // give them time, so a row that expects none is not passed too early.
    QTest::qWait(50);
    QVERIFY(m_rig->settle());
    QTEST(!m_rig->ticketRequests().isEmpty(), "tickets");
    QTEST(!m_rig->server().requestsTo("GET", RoutingPath).isEmpty(), "routing");
    // A plan reaches capture, which finds no sluicer here, so that session
    // ends; one with nothing to plan stays on without a tunnel, and says why
    // when a tunnel was to be had.
    QFETCH(bool, tickets);
    QCOMPARE(conn->isConnected(), !tickets);
    QVERIFY(!conn->isCarrying());
    QVERIFY(!conn->isTunnelStarting());
    // The unknown game comes first because it has capture as well, yet its reason is that there
    // are no ports to carry.
    QCOMPARE(conn->routeFailure(),
             game == UnknownGame ? CaptureTexts::noPortRanges().text()
             : withCapture       ? CaptureTexts::helperMissing().text()
                                 : QString());
}

void ConnectionControllerTest::ticketOutcomes_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("staysOn");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("english");
    // The end's reason in the service's record; none while the session stays on.
    QTest::addColumn<QString>("motive");

    QTest::newRow("planning fails") << ScriptedReply::error(500, QStringLiteral("internal")) << true << NoTicketsText
                                    << QStringLiteral("Could not get access to the route right now. Try again in a moment.")
                                    << QString();
    QTest::newRow("tickets denied") << ConnectionEndpoints::denial(QStringLiteral("session_replaced")) << false
                                    << tunnelDenialText(QStringLiteral("session_replaced")).text()
                                    << QStringLiteral("Your account was signed in on another computer. Sign in again to "
                                                      "use Quorvel here.")
                                    << QStringLiteral("acesso_negado:session_replaced");
    // A code without a message of its own is shown in brackets after the general text, in both
    // languages.
    QTest::newRow("tickets denied, unknown code")
        << ConnectionEndpoints::denial(QStringLiteral("plan_ended")) << false
        << QStringLiteral("Acesso às rotas recusado (plan_ended).")
        << QStringLiteral("Access to the routes was refused (plan_ended).") << QStringLiteral("acesso_negado:plan_ended");
}

// What the service answers the planner's ticket request decides: a failure
// leaves the session on without a tunnel, a refusal ends it. Either way the
// route carries nothing, and the reason shows wherever a failed start's does,
// in the language in force when it is read.
void ConnectionControllerTest::ticketOutcomes()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, staysOn);
    QFETCH(QString, error);
    QFETCH(QString, english);
    m_rig->server().script("POST", TicketRig::TicketsPath, reply, ServiceStandIn::Repeat::Always);
    auto capture = makeCapture();
    auto conn = makeController(capture.get());
    QSignalSpy ended(conn.get(), &ConnectionController::sessionEnded);
    QVERIFY(connectSession(*conn));
    // The session can be on before the planner's request goes out, so the test waits for that
    // request first and then for its answer; settling alone could end too soon.
    QTRY_VERIFY(!m_rig->ticketRequests().isEmpty());
    QVERIFY(m_rig->settle());
    QCOMPARE(conn->error(), error);
    QCOMPARE(conn->isConnected(), staysOn);
    QCOMPARE(ended.size(), staysOn ? 0 : 1);
    // Neither starting nor carrying, and the window has the reason.
    QVERIFY(!conn->isTunnelStarting());
    QVERIFY(!conn->isCarrying());
    QCOMPARE(conn->routeFailure(), error);
    if (!staysOn) {
        QTEST(events(QStringLiteral("connect.end")).first()[QStringLiteral("motivo")].toString(), "motive");
        QCOMPARE(m_sessions->endedSessions().size(), 1);
    }

    ShippedLanguage language;
    // Only now does the language change: the texts above were read in Portuguese, and the same
    // stored failure has to read as English below without a new error having occurred.
    QVERIFY(language.use(QStringLiteral("en")));
    // retranslate() must announce the failure once, or a window showing it would keep the old
    // words.
    QSignalSpy failure(conn.get(), &ConnectionController::routeFailureChanged);
    conn->retranslate();
    QCOMPARE(failure.size(), 1);
    QCOMPARE(conn->routeFailure(), english);
    QCOMPARE(conn->error(), english);
}

// A capture side without sluicer refuses the start: the
// session stays on without a tunnel and the tickets are not kept renewed.
void ConnectionControllerTest::aFailedTunnelEndsTheSession_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<QString>("reason");

    // For the prompt rows how is the exit status of the elevation command and words is what it
    // prints. Status 127 appears twice with different words, so the words must decide the reason.
    QTest::newRow("sluicer missing") << "missing" << QByteArray() << CaptureTexts::helperMissing().text();
    QTest::newRow("prompt dismissed (126)") << "126" << QByteArray(PkexecWords::Dismissed)
                                            << CaptureTexts::elevationRefused().text();
    QTest::newRow("no prompt could be shown (127)") << "127" << QByteArray(PkexecWords::NoAgentNoTerminal)
                                                    << CaptureTexts::noElevationPrompt().text();
    QTest::newRow("wrong password (127)") << "127" << QByteArray(PkexecWords::NotAuthorised)
                                          << CaptureTexts::elevationNotAccepted().text();
    QTest::newRow("lost while carrying the game") << "lost" << QByteArray() << CaptureTexts::exitedWhileActive(4).text();
}

// A route whose tunnel never started, or died, carries nothing: the session
// ends with the tunnel's reason, the service is told it carried no figure,
// and the history lists it as failed, not as time through a route.
void ConnectionControllerTest::aFailedTunnelEndsTheSession()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, words);
    QFETCH(QString, reason);
    // Only one of the two owners is filled; capture points at its controller, and both are
    // declared before conn so that they are destroyed after it.
    std::unique_ptr<CaptureController> missing;
    std::unique_ptr<CaptureRig> rig;
    CaptureController* capture = nullptr;
    if (how == QLatin1String("missing")) {
        missing = makeCapture();
        capture = missing.get();
    } else {
        // Losing a tunnel needs one that comes up, so the fake is launched directly, says READY
        // and later exits with 4. The other rows never get past the prompt, which exits with 126
        // or 127.
        const bool lost = how == QLatin1String("lost");
        rig = std::make_unique<CaptureRig>(lost ? CaptureRig::Launch::Direct : CaptureRig::Launch::Elevated);
        if (lost)
            rig->script({QStringLiteral("say READY"), QStringLiteral("sleep 1500"), QStringLiteral("exit 4")});
        else
            rig->setElevationExit(how.toInt(), words);
        capture = &rig->controller();
    }
    auto conn = makeController(capture);
    QSignalSpy started(conn.get(), &ConnectionController::sessionStarted);
    QSignalSpy ended(conn.get(), &ConnectionController::sessionEnded);
    QSignalSpy failure(conn.get(), &ConnectionController::routeFailureChanged);

    // Not through connectSession(): the tunnel can fail so soon that polling for a connected state
    // might never see it. The spies keep the start and the end whenever they came.
    conn->selectGame(ProfileGame);
    conn->connectTo(RelayId, QStringLiteral("Relay 3"), QStringLiteral("127.0.0.1"), 40000 + RelayId);
    // The tunnel must be seen up first, or the row would not tell a loss from a failed launch.
    if (how == QLatin1String("lost"))
        QTRY_COMPARE(capture->state(), QStringLiteral("ativo"));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    QCOMPARE(started.size(), 1);
    QVERIFY(!conn->isConnected());
    QCOMPARE(conn->routeFailure(), reason);
    QCOMPARE(conn->error(), reason);
    QCOMPARE(failure.size(), 1);
    QVERIFY(conn->pathLabels().isEmpty());
    // -1 means no renewal is armed for channel 0, so a dead route does not go on asking for
    // tickets.
    QCOMPARE(m_rig->manager().armedRenewalMs(0), -1);
    QCOMPARE(capture->lastError(), reason);
    QCOMPARE(events(QStringLiteral("connect.end")).last()[QStringLiteral("motivo")].toString(),
             QStringLiteral("tunel_falhou"));

    QVERIFY(m_rig->settle());
    const QList<ConnectionEndpoints::Session> closed = m_sessions->endedSessions();
    QCOMPARE(closed.size(), 1);
    // All three are -1 even for the lost row, where the tunnel had been up for a while: a tunnel
    // that failed leaves no figures.
    for (const char* figure : {"avgPingMs", "jitterMs", "packetLossPct"})
        QCOMPARE(closed.first().endRecord[QLatin1String(figure)].toInt(), -1);
    HistoryModel history(&m_rig->client());
    history.reload();
    QTRY_COMPARE(history.count(), 1);
    QVERIFY(history.data(history.index(0), HistoryModel::FailedRole).toBool());
    QCOMPARE(history.summary().value(QStringLiteral("sessions")).toInt(), 0);
    QCOMPARE(history.summary().value(QStringLiteral("minutes")).toInt(), 0);

    // The next start forgets the reason as soon as it is asked for.
    conn->connectTo(RelayId, QStringLiteral("Relay 3"), QStringLiteral("127.0.0.1"), 40000 + RelayId);
    QVERIFY(conn->routeFailure().isEmpty());
    QVERIFY(conn->error().isEmpty());
    QCOMPARE(failure.size(), 2);
    conn->disconnect();
    QVERIFY(m_rig->settle());
}

void ConnectionControllerTest::tunnelCarriesTheSession_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<bool>("carriesTcp");

    // carriesTcp is about channel 1, whose renewal is armed only for a game that has TCP to carry.
    QTest::newRow("UDP only") << ProfileGame << false;
    QTest::newRow("with the game's TCP") << QStringLiteral("GTA V / FiveM") << true;
}

// With sluicer (the fake, started directly) the session's relays, exit and
// entries, are kept renewed and labelled, renewed tickets reach sluicer, and
// the end stops it.
void ConnectionControllerTest::tunnelCarriesTheSession()
{
    QFETCH(QString, game);
    QFETCH(bool, carriesTcp);
    // Needed by the second row, since a start for a game that is not running is refused.
    m_processes.append(process(13, QStringLiteral("gta5")));
    m_config->setMultipath(true);
    RouteModel routes(&m_rig->client());
    routes.reload();
    QTRY_COMPARE(routes.count(), 9);
    // Relay 3 gets 5 ms, relay 1 gets 10, relay 2 gets 20 and relay 4 gets 40. The exit is the
    // fastest of all, so the labels below also show that it is not put in front of itself.
    for (int id = 1; id <= 9; ++id)
        routes.setPing(id, id == RelayId ? 5 : 10 * id);
    CaptureRig sluicer(CaptureRig::Launch::Direct);
    CaptureController& capture = sluicer.controller();
    auto conn = makeController(&capture, &routes);
    QSignalSpy paths(conn.get(), &ConnectionController::pathsChanged);

    QVERIFY(connectSession(*conn, game));
    QTRY_COMPARE(capture.state(), QStringLiteral("ativo"));
    // The two fastest relays but the exit stand in front of it.
    QCOMPARE(conn->pathLabels(),
             (QStringList{QStringLiteral("Relay 3"), routes.routeLabel(1), routes.routeLabel(2)}));
    QCOMPARE(paths.size(), 1);
    TicketManager* tickets = &m_rig->manager();
    QVERIFY(tickets->armedRenewalMs(0) > 0);
    QCOMPARE(tickets->armedRenewalMs(1) > 0, carriesTcp);
    QVERIFY(conn->error().isEmpty());

    // A renewal of channel 0 goes down the pipe to sluicer.
    const TunnelTicket exitTicket = tickets->ticketFor(0, RelayId, 0);
    QVERIFY(isTicketValid(exitTicket));
    emit tickets->renewed(0, {exitTicket});
    QTRY_VERIFY(sluicer.laterPipeLines().startsWith("{\"type\":\"renew\""));

    conn->disconnect();
    // Capture is inactive as soon as disconnect() returns, while the process takes a moment to go,
    // hence the QTRY on the next line.
    QVERIFY(!capture.isActive());
    QTRY_VERIFY(sluicer.sluicerGone());
    QVERIFY(conn->pathLabels().isEmpty());
    QCOMPARE(paths.size(), 2);
    QCOMPARE(tickets->armedRenewalMs(0), -1);
    QCOMPARE(tickets->armedRenewalMs(1), -1);
}

void ConnectionControllerTest::theRouteIsStartingUntilItsTunnelIsUp_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("states");

    const QString starting = QStringLiteral("on, starting");
    // The list is each state the session passed through. The second row goes from starting to off
    // without ever carrying, and "on, without a tunnel" may appear in neither.
    QTest::newRow("comes up") << QStringList{QStringLiteral("sleep 600"), QStringLiteral("say READY"), QStringLiteral("ticks 200")}
                              << QStringList{starting, QStringLiteral("on, carrying"), QStringLiteral("off")};
    QTest::newRow("dies starting") << QStringList{QStringLiteral("sleep 600"), QStringLiteral("exit 3")}
                                   << QStringList{starting, QStringLiteral("off")};
}

// The session is on from the service's answer, but until sluicer is up it
// carries nothing: it reads as starting from the first moment it reads as on,
// never as carrying before its tunnel is.
void ConnectionControllerTest::theRouteIsStartingUntilItsTunnelIsUp()
{
    QFETCH(QStringList, script);
    CaptureRig sluicer(CaptureRig::Launch::Direct);
    sluicer.script(script);
    CaptureController& capture = sluicer.controller();
    QStringList states;
    auto conn = makeController(&capture);
    // Asks in a fixed order, off before starting before carrying, and writes a state down only
    // when it differs from the last, since one step can send several signals.
    const auto note = [&] {
        const QString state = !conn->isConnected()      ? QStringLiteral("off")
                              : conn->isTunnelStarting() ? QStringLiteral("on, starting")
                              : conn->isCarrying()       ? QStringLiteral("on, carrying")
                                                         : QStringLiteral("on, without a tunnel");
        if (states.isEmpty() || states.last() != state)
            states << state;
    };
    // All three signals lead to the same note: a moment at which the session is on but neither
    // starting nor carrying would show as a state of its own and fail the comparison.
    connect(conn.get(), &ConnectionController::connectedChanged, this, note);
    connect(conn.get(), &ConnectionController::tunnelStartingChanged, this, note);
    connect(conn.get(), &ConnectionController::carryingChanged, this, note);

    QVERIFY(connectSession(*conn));
    // Ends on either outcome. In the second row the session is off by then, so the disconnect()
    // below changes nothing and off is listed once.
    QTRY_COMPARE_WITH_TIMEOUT(capture.state() == QLatin1String("ativo") || !conn->isConnected(), true, 10000);
    conn->disconnect();
    QVERIFY(!conn->isTunnelStarting());
    QTEST(states, "states");
    QVERIFY(m_rig->settle());
}

void ConnectionControllerTest::aRouteThatNeverCameUpIsAFailedStart_data()
{
    // tunnel is how far the tunnel got when the session ends, and how is what ends it. The last
    // row is the counterpart: same end as the first, but with figures.
    QTest::addColumn<QString>("tunnel");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");

    QTest::newRow("turned off while the prompt waits") << "prompt" << "disconnect" << "usuario";
    QTest::newRow("signed out while the prompt waits") << "prompt" << "signOut" << "licenca_ou_sessao";
    QTest::newRow("quit while the prompt waits") << "prompt" << "quit" << "app_fechou";
    QTest::newRow("turned off after its planning failed") << "unplanned" << "disconnect" << "usuario";
    QTest::newRow("turned off once it carried the game") << "up" << "disconnect" << "usuario";
}

// The relay's pings come in from the service's answer on, whatever the
// tunnel does; but a session whose tunnel never came up carried nothing,
// however it ended: its end record has no figures and the history lists it
// as a route that did not come on, out of the account's figures. The reason
// stays the one that ended it.
void ConnectionControllerTest::aRouteThatNeverCameUpIsAFailedStart()
{
    QFETCH(QString, tunnel);
    QFETCH(QString, how);
    const bool up = tunnel == QLatin1String("up");
    // With sh -c the word after the command becomes $0, and further arguments are not read by it,
    // so whatever the launch appends is ignored and the sleep stays open like an unanswered
    // prompt.
    CaptureRig sluicer(up ? CaptureRig::Launch::Direct : CaptureRig::Launch::Elevated, [](CaptureSettings& settings) {
        // The administrator prompt, open until it is closed.
        settings.elevationCommand = {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("exec sleep 600"),
                                     QStringLiteral("pkexec")};
    });
    if (tunnel == QLatin1String("unplanned"))
        m_rig->server().script("POST", TicketRig::TicketsPath, ScriptedReply::error(500, QStringLiteral("internal")),
                               ServiceStandIn::Repeat::Always);
    CaptureController& capture = sluicer.controller();
    auto conn = makeController(&capture);

    QVERIFY(connectSession(*conn));
    // The average is already 40 while the prompt is still open. The end record must leave it out
    // all the same, so the -1 below is not just a lack of samples.
    QTRY_COMPARE(conn->avgPingMs(), PingMs);
    if (tunnel == QLatin1String("prompt")) {
        QTRY_VERIFY(capture.isBusy());
        QVERIFY(conn->isTunnelStarting());
    } else if (tunnel == QLatin1String("unplanned")) {
        QTRY_VERIFY(!conn->isTunnelStarting());
        QCOMPARE(conn->routeFailure(), NoTicketsText);
    } else {
        QTRY_VERIFY(conn->isCarrying());
    }
    QCOMPARE(conn->isCarrying(), up);

    if (how == QLatin1String("signOut")) {
        conn->endForSignOut();
    } else if (how == QLatin1String("quit")) {
        // As the program quits: capture first, then the session.
        m_quitting = true;
        // Stopping capture first must not end the session with a reason of its own: the row still
        // expects app_fechou.
        capture.stop();
        conn->disconnectWithReason(QStringLiteral("app_fechou"));
    } else {
        conn->disconnect();
    }
    QVERIFY(!conn->isConnected());
    QVERIFY(!conn->isCarrying());
    QVERIFY(m_rig->settle());

    const int figure = up ? PingMs : -1;
    const QJsonObject end = events(QStringLiteral("connect.end")).last();
    QTEST(end[QStringLiteral("motivo")].toString(), "reason");
    QCOMPARE(end[QStringLiteral("avgPingMs")].toInt(), figure);
    const QList<ConnectionEndpoints::Session> closed = m_sessions->endedSessions();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().endRecord[QStringLiteral("avgPingMs")].toInt(), figure);
    if (!up) {
        for (const char* missing : {"jitterMs", "packetLossPct"})
            QCOMPARE(closed.first().endRecord[QLatin1String(missing)].toInt(), -1);
    }
    HistoryModel history(&m_rig->client());
    history.reload();
    QTRY_COMPARE(history.count(), 1);
    // A session that never carried is listed with the failed mark and adds 0 to the sessions; the
    // one that did counts as 1.
    QCOMPARE(history.data(history.index(0), HistoryModel::FailedRole).toBool(), !up);
    QCOMPARE(history.summary().value(QStringLiteral("sessions")).toInt(), up ? 1 : 0);
}

// The start names the catalogue's game, and the history lists the ended
// session under it.
void ConnectionControllerTest::sessionNamesItsGame()
{
    // Two games in the catalogue, so that 21 has to be found by name and not because it is the
    // only one.
    GamesEndpoints::install(m_rig->server())
        ->setGames(QJsonArray{GamesEndpoints::game(21, ProfileGame), GamesEndpoints::game(22, QStringLiteral("Dota 2"))});
    QTemporaryDir folder;
    const QString catalogue = folder.filePath(QStringLiteral("catalogue.json"));
    QVERIFY(SettingsSandbox::writeFile(catalogue, "[]"));
    GameModel games(&m_rig->client(), m_clock);
    games.setCatalogueFile(catalogue);
    games.reload();
    // The start takes the id from the model, so a start before this point would go out without
    // gameId.
    QTRY_COMPARE(games.idFor(ProfileGame), 21);
    HistoryModel history(&m_rig->client(), &games);

    auto conn = makeController(nullptr, nullptr, &games);
    QVERIFY(connectSession(*conn));
    QCOMPARE(m_rig->server().requestsTo("POST", StartPath).first().json().object(),
             (QJsonObject{{QStringLiteral("serverId"), RelayId}, {QStringLiteral("gameId"), 21}}));
    conn->disconnect();
    QVERIFY(m_rig->settle());
    history.reload();
    QTRY_COMPARE(history.count(), 1);
    QCOMPARE(history.data(history.index(0), HistoryModel::GameRole).toString(), ProfileGame);
    QCOMPARE(history.data(history.index(0), HistoryModel::IdRole).toInt(), 100);

    // A game the catalogue lacks goes without an id.
    QVERIFY(connectSession(*conn, OtherGame, OtherRelayId));
    QCOMPARE(m_rig->server().requestsTo("POST", StartPath).last().json().object(),
             (QJsonObject{{QStringLiteral("serverId"), OtherRelayId}}));
}

// Every page asks the session whether the route it shows is on; the answer
// follows the session and the selection, and says when it may have moved.
void ConnectionControllerTest::routeOnTheSelectedGame()
{
    auto conn = makeController();
    QSignalSpy moved(conn.get(), &ConnectionController::routeOnSelectedGameChanged);
    QVERIFY(!conn->isRouteOnSelectedGame());
    QVERIFY(connectSession(*conn));
    QVERIFY(conn->isRouteOnSelectedGame());
    QVERIFY(!moved.isEmpty());

    moved.clear();
    // The session goes on for the profile game; just the selection moves, and that is enough to
    // turn the answer to no and back.
    conn->selectGame(OtherGame);
    QVERIFY(!conn->isRouteOnSelectedGame());
    QVERIFY(!moved.isEmpty());
    conn->selectGame(ProfileGame);
    QVERIFY(conn->isRouteOnSelectedGame());

    moved.clear();
    conn->disconnect();
    QTRY_VERIFY(!conn->isConnected());
    // The profile game is selected again here, so it is the ended session that makes the answer
    // no.
    QVERIFY(!conn->isRouteOnSelectedGame());
    QVERIFY(!moved.isEmpty());
}

QUORVEL_SANDBOXED_TEST_MAIN(ConnectionControllerTest, QCoreApplication)
#include "tst_connectioncontroller.moc"

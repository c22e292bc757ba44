// The composition's route-session wiring in one process against the service
// stand-in: what follows the selected game and in which order, what a session
// that goes on and off sets in motion (presence, history), a tunnel that
// cannot start ending the route everywhere, one that cannot be planned
// leaving the route on and saying why, a route ended while the
// administrator prompt waits reporting no figures, signing out and the
// account opened elsewhere ending the route, and the quit sequence's order. sluicer
// is the fake, started through a stand-in elevation tool whose answer the
// test sets, so a route carries (or fails to carry) the game as it would.
#include "AuthEndpoints.h"
#include "CompositionRig.h"
#include "GamesEndpoints.h"
#include "HistoryEndpoints.h"
#include "PkexecWords.h"
#include "ReportingEndpoints.h"
#include "RouteSessionService.h"
#include "ServiceStandIn.h"
#include "SettingsSandbox.h"
#include "StandInCapture.h"
#include "sluicer/CaptureTexts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>

namespace {

const QString Game = QStringLiteral("Counter-Strike 2");
const QString StartPath = RouteSessionService::StartPath;
const QString ConnectionsPath = QStringLiteral("/api/connections");

constexpr const char* FigureKeys[] = {"avgPingMs", "jitterMs", "packetLossPct"};

bool isEndRecord(const RecordedRequest& request, int id)
{
    return request.method() == "POST" && request.path() == QStringLiteral("/api/connections/%1/end").arg(id);
}

// Session id's end record as the service got it; an empty object when none came.
QJsonObject endRecordOf(const ServiceStandIn& standIn, int id)
{
    const QList<RecordedRequest> requests = standIn.requests();
    const auto end = std::find_if(requests.begin(), requests.end(), [id](const RecordedRequest& r) { return isEndRecord(r, id); });
    return end != requests.end() ? end->json().object() : QJsonObject();
}

// The record says the route carried nothing: all three figures missing.
bool carriedNothing(const QJsonObject& endRecord)
{
    return !endRecord.isEmpty() && std::all_of(std::begin(FigureKeys), std::end(FigureKeys), [&](const char* key) {
        return endRecord.value(QLatin1String(key)).toInt(0) == -1;
    });
}

// The kinds and reasons of the events the reporter delivered, in order.
QStringList eventKinds(const ReportingEndpoints& reporting)
{
    QStringList kinds;
    for (const QJsonValue& event : reporting.receivedEvents()) {
        const QJsonObject object = event.toObject();
        QString kind = object.value(QStringLiteral("kind")).toString();
        const QString reason = object.value(QStringLiteral("data")).toObject().value(QStringLiteral("motivo")).toString();
        if (!reason.isEmpty())
            kind += QLatin1Char(':') + reason;
        kinds << kind;
    }
    return kinds;
}

} // namespace

class RouteWiringTest : public QObject {
    Q_OBJECT

public:
    explicit RouteWiringTest(const SettingsSandbox&) { }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void aNewGameIsChosenForBeforeItIsNotedUsed();
    void aSessionOnAndOffReachesPresenceAndHistory();
    void theAccountOpenedElsewhereEndsTheRoute();
    void aTunnelThatCannotStartEndsTheRoute();
    void aTunnelThatCannotBePlannedLeavesTheRouteOnSayingWhy();
    void aRouteEndedAtThePromptCarriedNothing_data();
    void aRouteEndedAtThePromptCarriedNothing();
    void signingOutEndsTheRouteFirst_data();
    void signingOutEndsTheRouteFirst();
    // Last: quitting cannot be undone within one process.
    void quittingStopsCaptureThenEndsTheSessionThenSaysOffline();

private:
    void signIn();
    // Turns a session on for Game through the first relay (São Paulo), or
    // the second (Miami); its service id.
    int routeOn(int relay = 1);
    StandInCapture m_sluicer;
    std::unique_ptr<ServiceStandIn> m_standIn;
    std::unique_ptr<AuthEndpoints> m_accounts;
    ReportingEndpoints* m_reporting = nullptr;
    std::unique_ptr<RouteSessionService> m_service;
    std::unique_ptr<CompositionRig> m_rig;
    Composition* m_composition = nullptr;
};

void RouteWiringTest::initTestCase()
{
    m_standIn = std::make_unique<ServiceStandIn>();
    QVERIFY(m_standIn->listen());
    m_accounts = std::make_unique<AuthEndpoints>(*m_standIn);
    m_service = std::make_unique<RouteSessionService>(*m_standIn, *m_accounts, 41);
    QVERIFY(m_service->relayPort() != 0);
    GamesEndpoints::install(*m_standIn);
    HistoryEndpoints::install(*m_standIn);
    m_reporting = ReportingEndpoints::install(*m_standIn);

    m_rig = std::make_unique<CompositionRig>(m_standIn->baseUrl(), QStringLiteral("route"), m_sluicer.settings());
    m_composition = m_rig->composition.get();
    signIn();
}

void RouteWiringTest::cleanupTestCase()
{
    m_composition = nullptr;
    m_rig.reset();
}

// Every case starts signed in with the elevation tool agreeing, whatever the
// one before it left when it failed half-way.
void RouteWiringTest::init()
{
    m_sluicer.answerElevation(0);
    if (!m_composition->auth().authenticated())
        signIn();
}

void RouteWiringTest::signIn()
{
    QVERIFY(RouteSessionService::signIn(*m_composition));
}

int RouteWiringTest::routeOn(int relay)
{
    ConnectionController& conn = m_composition->conn();
    conn.selectGame(Game);
    const int id = m_service->nextConnectionId();
    QSignalSpy started(&conn, &ConnectionController::sessionStarted);
    conn.connectTo(relay, relay == 1 ? QStringLiteral("São Paulo, BR") : QStringLiteral("Miami, US"),
                   QStringLiteral("127.0.0.1"), m_service->relayPort());
    if (!started.wait(5000) || !conn.isConnected())
        return -1;
    return id;
}

void RouteWiringTest::aNewGameIsChosenForBeforeItIsNotedUsed()
{
    ConnectionController& conn = m_composition->conn();
    RouteChoice& choice = m_composition->choice();
    // The game keeps its own fixed route, the global choice another.
    conn.selectGame(Game);
    choice.choose(2);
    conn.selectGame(QString());
    choice.choose(1);
    QCOMPARE(choice.selectedId(), 1);

    QStringList order;
    // The connections end with the case, ahead of the locals they write into.
    const QObject caseScope;
    connect(&choice, &RouteChoice::changed, &caseScope, [&] { order << QStringLiteral("choice"); });
    connect(&m_composition->games(), &GameModel::quickAccessChanged, &caseScope, [&] { order << QStringLiteral("used"); });
    conn.selectGame(Game);
    QCOMPARE(choice.selectedId(), 2);
    QCOMPARE(order, (QStringList{QStringLiteral("choice"), QStringLiteral("used")}));

    // The same game again changes nothing, so nothing is noted twice.
    order.clear();
    conn.selectGame(Game);
    QCOMPARE(order, QStringList());
}

void RouteWiringTest::aSessionOnAndOffReachesPresenceAndHistory()
{
    m_reporting->clear();
    m_standIn->clearRecord();
    const int id = routeOn();
    QVERIFY(id > 0);
    ConnectionController& conn = m_composition->conn();
    QCOMPARE(conn.sessionGame(), Game);
    // The first presence tick, three seconds after the start, may say "idle"
    // just before the route goes on: the connected one comes after it.
    QTRY_COMPARE(m_reporting->lastPresence().value(QStringLiteral("state")).toString(), QStringLiteral("connected"));
    const QJsonObject on = m_reporting->lastPresence();
    QCOMPARE(on.value(QStringLiteral("game")).toString(), Game);
    QCOMPARE(on.value(QStringLiteral("route")).toString(), QStringLiteral("São Paulo, BR"));

    m_standIn->clearRecord();
    conn.disconnect();
    QVERIFY(!conn.isConnected());
    QTRY_VERIFY(!m_standIn->requestsTo("GET", ConnectionsPath).isEmpty());
    QTRY_COMPARE(m_composition->api().pendingCount(), 0);
    const QList<RecordedRequest> requests = m_standIn->requests();
    const auto end = std::find_if(requests.begin(), requests.end(), [id](const RecordedRequest& r) { return isEndRecord(r, id); });
    QVERIFY2(end != requests.end(), "the session's end record");
    QCOMPARE(m_reporting->lastPresence().value(QStringLiteral("state")).toString(), QStringLiteral("idle"));
    QCOMPARE(m_composition->capture().state(), QStringLiteral("parado"));
}

void RouteWiringTest::theAccountOpenedElsewhereEndsTheRoute()
{
    const int id = routeOn();
    QVERIFY(id > 0);
    m_standIn->clearRecord();
    QSignalSpy replaced(&m_composition->auth(), &AuthController::sessionReplaced);
    QSignalSpy ended(&m_composition->conn(), &ConnectionController::sessionEnded);
    m_accounts->signInElsewhere(AuthEndpoints::demoEmail());
    // Any request with the old token learns it.
    m_composition->routes().reload();
    QTRY_COMPARE(replaced.size(), 1);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!m_composition->conn().isConnected());
    QCOMPARE(m_composition->capture().state(), QStringLiteral("parado"));
    QTRY_COMPARE(m_composition->api().pendingCount(), 0);
    const QList<RecordedRequest> requests = m_standIn->requests();
    QVERIFY(std::any_of(requests.begin(), requests.end(), [id](const RecordedRequest& r) { return isEndRecord(r, id); }));

    // With no route on it happens just the same, and ends nothing more.
    signIn();
    m_accounts->signInElsewhere(AuthEndpoints::demoEmail());
    m_composition->routes().reload();
    QTRY_COMPARE(replaced.size(), 2);
    QCOMPARE(ended.size(), 1);
    signIn();
}

// No administrator prompt can be shown: the route goes off with that reason
// for every view of it, its end record says it carried nothing, and the
// history lists it as failed and counts no time through a route for it.
void RouteWiringTest::aTunnelThatCannotStartEndsTheRoute()
{
    m_sluicer.answerElevation(127, PkexecWords::NoAgentNoTerminal);
    ConnectionController& conn = m_composition->conn();
    QSignalSpy ended(&conn, &ConnectionController::sessionEnded);
    QSignalSpy histories(&m_composition->history(), &HistoryModel::countChanged);
    m_standIn->clearRecord();
    const int id = routeOn();
    QVERIFY(id > 0);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    m_sluicer.answerElevation(0);

    const QString reason = CaptureTexts::noElevationPrompt().text();
    QVERIFY(m_sluicer.elevationRan());
    QVERIFY(!conn.isConnected());
    QCOMPARE(conn.routeFailure(), reason);
    QVERIFY(!conn.presenceRoute());
    const RoutesView& view = m_composition->routesView();
    QTRY_COMPARE(view.statusText(), QStringLiteral("A rota foi desligada: %1").arg(reason));
    QVERIFY(view.statusWarns());
    QVERIFY(!view.here());
    QCOMPARE(view.routesInUse(), QStringLiteral("nenhuma rota em uso"));
    QCOMPARE(view.sessionSeries(), QVariantList());

    QTRY_COMPARE(m_composition->api().pendingCount(), 0);
    const QJsonObject endRecord = endRecordOf(*m_standIn, id);
    QVERIFY2(carriedNothing(endRecord), QJsonDocument(endRecord).toJson().constData());
    QVERIFY(!m_standIn->requestsTo("GET", ConnectionsPath).isEmpty());

    // A new start forgets the reason and carries the game.
    QVERIFY(routeOn() > 0);
    QVERIFY(conn.routeFailure().isEmpty());
    QTRY_COMPARE(m_composition->capture().state(), QStringLiteral("ativo"));
    conn.disconnect();
}

// The ticket service errs: the route stays on, but nothing is tunnelled,
// and the routes page says so and why; turned off, it carried nothing.
void RouteWiringTest::aTunnelThatCannotBePlannedLeavesTheRouteOnSayingWhy()
{
    ConnectionController& conn = m_composition->conn();
    const auto afterwards = qScopeGuard([&] {
        m_standIn->clearScripts();
        conn.disconnect();
    });
    m_standIn->script("POST", QStringLiteral("/api/tunnel/tickets"), ScriptedReply::error(500, QStringLiteral("internal")),
                      ServiceStandIn::Repeat::Always);
    m_standIn->clearRecord();
    // Through the relay no session used yet, whose tickets are still to be had.
    const int id = routeOn(2);
    QVERIFY(id > 0);
    QTRY_VERIFY(!conn.isTunnelStarting());

    const QString reason = QStringLiteral("Não foi possível obter acesso à rota agora. Tente de novo em instantes.");
    QVERIFY(conn.isConnected());
    QVERIFY(!conn.isCarrying());
    QCOMPARE(conn.routeFailure(), reason);
    QCOMPARE(m_composition->capture().state(), QStringLiteral("parado"));
    const RoutesView& view = m_composition->routesView();
    QTRY_COMPARE(view.statusText(), QStringLiteral("A rota não leva o jogo: %1").arg(reason));
    QVERIFY(view.statusWarns());
    QVERIFY(view.here());
    QCOMPARE(view.routesInUse(), QStringLiteral("sem túnel"));

    conn.disconnect();
    QTRY_COMPARE(m_composition->api().pendingCount(), 0);
    const QJsonObject endRecord = endRecordOf(*m_standIn, id);
    QVERIFY2(carriedNothing(endRecord), QJsonDocument(endRecord).toJson().constData());
}

void RouteWiringTest::aRouteEndedAtThePromptCarriedNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("turned off") << "disconnect";
    QTest::newRow("signed out") << "signOut";
}

// The relay's pings come in while the prompt waits; turned off or signed out
// then, the route never carried the game, and its end record says so.
void RouteWiringTest::aRouteEndedAtThePromptCarriedNothing()
{
    QFETCH(QString, how);
    ConnectionController& conn = m_composition->conn();
    CaptureController& capture = m_composition->capture();
    // Whatever fails here, the next cases start signed in, with no route and prompts answered.
    const auto afterwards = qScopeGuard([&] {
        m_sluicer.answerElevation(0);
        conn.disconnect();
        if (!m_composition->auth().authenticated())
            signIn();
    });
    m_sluicer.holdElevation();
    m_standIn->clearRecord();
    const int id = routeOn();
    QVERIFY(id > 0);
    QTRY_COMPARE(capture.state(), QStringLiteral("iniciando"));
    // A sample of the relay came in, answered or lost.
    QTRY_VERIFY(conn.lossPct() >= 0);
    QVERIFY(conn.isTunnelStarting());
    QVERIFY(!conn.isCarrying());

    if (how == QLatin1String("signOut"))
        m_composition->auth().logout();
    else
        conn.disconnect();
    QVERIFY(!conn.isConnected());
    QCOMPARE(capture.state(), QStringLiteral("parado"));
    QTRY_COMPARE(m_composition->api().pendingCount(), 0);
    const QJsonObject endRecord = endRecordOf(*m_standIn, id);
    QVERIFY2(carriedNothing(endRecord), QJsonDocument(endRecord).toJson().constData());
}

void RouteWiringTest::signingOutEndsTheRouteFirst_data()
{
    QTest::addColumn<bool>("everywhere");
    QTest::newRow("here") << false;
    QTest::newRow("everywhere") << true;
}

// Signing out ends the route before the account's token goes, as quitting
// does: nothing stays on over the sign-in page, and the end record goes with
// the token, ahead of the sign-out itself. The service is slow to answer the
// end record: the sign-out waits for that answer, so it cannot overtake it.
void RouteWiringTest::signingOutEndsTheRouteFirst()
{
    QFETCH(bool, everywhere);
    const int id = routeOn();
    QVERIFY(id > 0);
    QTRY_COMPARE(m_composition->capture().state(), QStringLiteral("ativo"));
    ConnectionController& conn = m_composition->conn();
    QSignalSpy ended(&conn, &ConnectionController::sessionEnded);
    m_standIn->clearRecord();
    constexpr std::chrono::milliseconds held{600};
    m_standIn->script("POST", QStringLiteral("/api/connections/*/end"),
                      ScriptedReply::json(200, QJsonObject{}).withDelay(held), ServiceStandIn::Repeat::Once);
    QElapsedTimer clock;
    clock.start();
    QHash<QString, qint64> arrivedAt;
    const QObject caseScope;
    connect(m_standIn.get(), &ServiceStandIn::requestReceived, &caseScope,
            [&](const RecordedRequest& request) { arrivedAt.insert(request.path(), clock.elapsed()); });

    if (everywhere)
        m_composition->auth().logoutEverywhere();
    else
        m_composition->auth().logout();

    QVERIFY(!m_composition->auth().authenticated());
    QCOMPARE(ended.size(), 1);
    QVERIFY(!conn.isConnected());
    QCOMPARE(m_composition->capture().state(), QStringLiteral("parado"));
    QTRY_VERIFY(m_sluicer.sluicerGone());
    QTRY_COMPARE(m_composition->api().pendingCount(), 0);
    const QList<RecordedRequest> requests = m_standIn->requests();
    const auto end = std::find_if(requests.begin(), requests.end(), [id](const RecordedRequest& r) { return isEndRecord(r, id); });
    QVERIFY2(end != requests.end(), "the session's end record");
    const QString signOutPath = everywhere ? QStringLiteral("/api/auth/logout-all") : QStringLiteral("/api/auth/logout");
    const auto signOut = std::find_if(requests.begin(), requests.end(),
                                      [&](const RecordedRequest& r) { return r.path() == signOutPath; });
    QVERIFY2(signOut != requests.end(), "the sign-out request");
    QVERIFY(end < signOut);
    QVERIFY(end->hasBearerToken());
    QCOMPARE(end->bearerToken(), signOut->bearerToken());
    QVERIFY2(arrivedAt.value(signOutPath) - arrivedAt.value(end->path()) >= held.count(),
             "the sign-out went before the end record was answered");
}

void RouteWiringTest::quittingStopsCaptureThenEndsTheSessionThenSaysOffline()
{
    const int id = routeOn();
    QVERIFY(id > 0);
    CaptureController& capture = m_composition->capture();
    QTRY_COMPARE(capture.state(), QStringLiteral("ativo"));
    QStringList order;
    const QObject caseScope;
    connect(&capture, &CaptureController::stateChanged, &caseScope,
            [&] { order << QStringLiteral("capture:") + capture.state(); });
    connect(&m_composition->conn(), &ConnectionController::connectedChanged, &caseScope,
            [&] { order << QStringLiteral("conn:%1").arg(m_composition->conn().isConnected()); });
    m_reporting->clear();
    m_standIn->clearRecord();

    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();

    QVERIFY(Composition::isQuitting());
    QCOMPARE(order, (QStringList{QStringLiteral("capture:parado"), QStringLiteral("conn:0")}));
    // The wait of the quit sequence let everything leave, in order.
    QStringList sent;
    for (const RecordedRequest& request : m_standIn->requests()) {
        if (isEndRecord(request, id))
            sent << QStringLiteral("end");
        else if (request.path() == QStringLiteral("/api/presence"))
            sent << QStringLiteral("presence");
        else if (request.path() == QStringLiteral("/api/debug/events"))
            sent << QStringLiteral("events");
    }
    QVERIFY2(sent.size() >= 3 && sent.indexOf(QStringLiteral("end")) >= 0, qPrintable(sent.join(u',')));
    QCOMPARE(m_reporting->lastPresence().value(QStringLiteral("state")).toString(), QStringLiteral("offline"));
    const QStringList kinds = eventKinds(*m_reporting);
    const qsizetype endEvent = kinds.indexOf(QStringLiteral("connect.end:app_fechou"));
    QVERIFY2(endEvent >= 0, qPrintable(kinds.join(u',')));
    QVERIFY(kinds.indexOf(QStringLiteral("app.quit")) > endEvent);
    // A start asked for now goes nowhere.
    m_standIn->clearRecord();
    m_composition->conn().connectTo(2, QStringLiteral("Miami, US"), QStringLiteral("127.0.0.1"), m_service->relayPort());
    QTest::qWait(200);
    QVERIFY(m_standIn->requestsTo("POST", StartPath).isEmpty());
}

QUORVEL_SANDBOXED_TEST_MAIN(RouteWiringTest, QGuiApplication)
#include "tst_routewiring.moc"

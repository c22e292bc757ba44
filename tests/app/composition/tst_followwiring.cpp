// The composition's wiring of what follows the game, in one process against
// the service stand-in: what a newly selected game sets in motion through
// GameFollow and in which order, the target handing GameLink its remembered
// server, the running game waiting while a route is on, the target's texts
// following the language, the problem report's rows of the session, the game
// server and the automatic route, and a program that quits while its game
// runs.
//
// The composition is made with capture settings of the test's own: sluicer
// is the fake in a folder of the test, started through a stand-in elevation
// tool, so a route carries the game as it would. The automatic route starts off in the
// settings, so a game that runs beside the test moves nothing until a test
// turns it on.
#include "AuthEndpoints.h"
#include "CompositionRig.h"
#include "GamesEndpoints.h"
#include "HistoryEndpoints.h"
#include "PkexecWords.h"
#include "ReportingEndpoints.h"
#include "RouteSessionService.h"
#include "StandInCapture.h"
#include "ServiceStandIn.h"
#include "SettingsSandbox.h"
#include "SpawnedProgram.h"
#include "SupportEndpoints.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString RunningGame = QStringLiteral("Counter-Strike 2");
const QString OtherGame = QStringLiteral("Dota 2");
const QString StartPath = RouteSessionService::StartPath;

} // namespace

class FollowWiringTest : public QObject {
    Q_OBJECT

public:
    explicit FollowWiringTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void captureLooksForSluicerWhereTheCompositionIsTold();
    void aNewGameIsFollowedByChoiceTargetLiveServerThenQuickAccess();
    void theTargetHandsGameLinkOnlyARememberedServer();
    void aLanguageSwitchRetranslatesTheTargetsTexts();
    void aFailureAndTheSessionsReadInTheLanguageInForce();
    void anUpdateFailureReadsInTheLanguageInForce();
    void theReportReadsTheAutomaticRouteAndTheGameServer();
    void theReportReadsTheSession();
    void theRunningGameWaitsWhileARouteIsOn();
    // Last: quitting cannot be undone within one process.
    void quittingWithTheGameRunningLaunchesNothing();

private:
    // Turns a session on for the selected game through the first relay.
    bool routeOn();
    bool routeOff();
    QJsonObject sendReport();

    const SettingsSandbox& m_sandbox;
    StandInCapture m_capture;
    QTemporaryDir m_gameFolder;
    std::unique_ptr<ServiceStandIn> m_standIn;
    std::unique_ptr<AuthEndpoints> m_accounts;
    SupportEndpoints* m_support = nullptr;
    HistoryEndpoints* m_history = nullptr;
    std::unique_ptr<RouteSessionService> m_service;
    std::unique_ptr<CompositionRig> m_rig;
    Composition* m_composition = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
};

void FollowWiringTest::initTestCase()
{
    // The program's names, so the controllers' settings and the test's are one.
    QCoreApplication::setOrganizationName(AppConfig::productName());
    QCoreApplication::setApplicationName(AppConfig::productName());
    QVERIFY(m_gameFolder.isValid());
    m_standIn = std::make_unique<ServiceStandIn>();
    QVERIFY(m_standIn->listen());
    m_accounts = std::make_unique<AuthEndpoints>(*m_standIn);
    m_service = std::make_unique<RouteSessionService>(*m_standIn, *m_accounts, 71);
    QVERIFY(m_service->relayPort() != 0);
    GamesEndpoints::install(*m_standIn);
    m_history = HistoryEndpoints::install(*m_standIn);
    ReportingEndpoints::install(*m_standIn);
    m_support = SupportEndpoints::install(*m_standIn);

    QSettings().setValue(QStringLiteral("autoConnect/enabled"), false);
    m_rig = std::make_unique<CompositionRig>(m_standIn->baseUrl(), QStringLiteral("follow"), m_capture.settings());
    m_composition = m_rig->composition.get();
    QVERIFY(!m_composition->autoConnect().isEnabled());
    QVERIFY(RouteSessionService::signIn(*m_composition));
}

void FollowWiringTest::cleanupTestCase()
{
    // The engine goes before the composition, as in the program.
    m_engine.reset();
    m_composition = nullptr;
    m_rig.reset();
}

bool FollowWiringTest::routeOn()
{
    ConnectionController& conn = m_composition->conn();
    QSignalSpy started(&conn, &ConnectionController::sessionStarted);
    conn.connectTo(1, QStringLiteral("São Paulo, BR"), QStringLiteral("127.0.0.1"), m_service->relayPort());
    return started.wait(5000) && conn.isConnected();
}

bool FollowWiringTest::routeOff()
{
    ConnectionController& conn = m_composition->conn();
    conn.disconnect();
    return QTest::qWaitFor([&] { return !conn.isConnected() && !conn.isBusy(); }, 5000);
}

QJsonObject FollowWiringTest::sendReport()
{
    BugReporter& reporter = m_composition->problemReporter();
    QSignalSpy sent(&reporter, &BugReporter::sent);
    reporter.send(QStringLiteral("outro"), QStringLiteral("O jogo travou no meio da partida."), QString(), false,
                  false);
    if (!sent.wait(5000) || m_support->reports().isEmpty())
        return {};
    return m_support->reports().constLast().value(QStringLiteral("diagnostics")).toObject();
}

void FollowWiringTest::captureLooksForSluicerWhereTheCompositionIsTold()
{
    const CaptureController& capture = m_composition->capture();
    QCOMPARE(capture.helperPath(), QFileInfo(m_capture.sluicer()).canonicalFilePath());
    QVERIFY(capture.driverAvailable());
}

void FollowWiringTest::aNewGameIsFollowedByChoiceTargetLiveServerThenQuickAccess()
{
    ConnectionController& conn = m_composition->conn();
    RouteChoice& choice = m_composition->choice();
    GameTarget& target = m_composition->target();
    // The running game keeps its own fixed route; the target has a live
    // server that belongs to the game before.
    conn.selectGame(RunningGame);
    choice.choose(2);
    conn.selectGame(OtherGame);
    target.setLiveServer(QStringLiteral("8.8.4.4:27015"));
    QCOMPARE(target.liveServer(), QStringLiteral("8.8.4.4:27015"));

    QStringList order;
    // The connections end with the case, ahead of the locals they write into.
    const QObject caseScope;
    connect(&choice, &RouteChoice::changed, &caseScope,
            [&] { order << QStringLiteral("choice:%1").arg(choice.selectedId()); });
    connect(&target, &GameTarget::gameChanged, &caseScope,
            [&] { order << QStringLiteral("target:") + target.gameKey(); });
    connect(&target, &GameTarget::liveChanged, &caseScope,
            [&] { order << QStringLiteral("live:") + target.liveServer(); });
    connect(&m_composition->games(), &GameModel::quickAccessChanged, &caseScope,
            [&] { order << QStringLiteral("used"); });
    conn.selectGame(RunningGame);
    order.removeDuplicates();
    QCOMPARE(order, (QStringList{QStringLiteral("choice:2"), QStringLiteral("target:") + GameTarget::gameKeyFor(RunningGame),
                                 QStringLiteral("live:"), QStringLiteral("used")}));
    conn.selectGame(QString());
}

void FollowWiringTest::theTargetHandsGameLinkOnlyARememberedServer()
{
    const QString game = QStringLiteral("Jogo Lembrado");
    const QString remembered = QStringLiteral("9.9.9.9:27015");
    QSettings().setValue(QStringLiteral("gameTarget/servers/") + GameTarget::gameKeyFor(game),
                         QStringList{remembered + QLatin1Char('|') + QString::number(QDateTime::currentMSecsSinceEpoch())});
    GameTarget& target = m_composition->target();
    const GameLink& link = m_composition->gameLink();

    m_composition->conn().selectGame(game);
    QCOMPARE(target.source(), QStringLiteral("last"));
    QCOMPARE(link.rememberedGame(), game);
    QCOMPARE(link.rememberedServer(), remembered);

    // A live server is GameLink's own finding, never handed back to it.
    target.setLiveServer(QStringLiteral("8.8.8.8:27016"));
    QCOMPARE(target.source(), QStringLiteral("live"));
    QCOMPARE(link.rememberedGame(), game);
    QCOMPARE(link.rememberedServer(), QString());

    // Without a game there is no target, and nothing remembered.
    m_composition->conn().selectGame(QString());
    QCOMPARE(target.source(), QString());
    QCOMPARE(link.rememberedGame(), QString());
    QCOMPARE(link.rememberedServer(), QString());
}

void FollowWiringTest::aLanguageSwitchRetranslatesTheTargetsTexts()
{
    m_engine = std::make_unique<QQmlEngine>();
    AppLanguage& language = m_composition->language();
    language.setChoice(QStringLiteral("pt"));
    m_composition->attachEngine(*m_engine);
    GameTarget& target = m_composition->target();
    m_composition->conn().selectGame(QString());
    QCOMPARE(target.summary(), QStringLiteral("Selecione um jogo para o app medir as rotas até o servidor dele."));

    QSignalSpy summaryChanged(&target, &GameTarget::summaryChanged);
    language.setChoice(QStringLiteral("en"));
    QCOMPARE(summaryChanged.size(), 1);
    QCOMPARE(target.summary(), QStringLiteral("Select a game so the app can measure routes to its server."));
    language.setChoice(QStringLiteral("pt"));
    QCOMPARE(target.summary(), QStringLiteral("Selecione um jogo para o app medir as rotas até o servidor dele."));
}

// A route that failed in Portuguese, read after a switch to English and to
// Spanish: its reason wherever it shows (the session's, the tunnel's, the
// routes page's line) and the recorded sessions' moments read in the
// language in force, not in the one of the failure, each announced again.
void FollowWiringTest::aFailureAndTheSessionsReadInTheLanguageInForce()
{
    QVERIFY2(m_engine, "the engine is attached by the case before");
    AppLanguage& language = m_composition->language();
    ConnectionController& conn = m_composition->conn();
    CaptureController& capture = m_composition->capture();
    HistoryModel& history = m_composition->history();
    const QString started = QStringLiteral("2026-03-05T14:05:09Z");
    m_history->setRecords({HistoryEndpoints::record(1, started, QStringLiteral("2026-03-05T15:05:09Z"), 30, 0)});
    language.setChoice(QStringLiteral("pt"));

    m_capture.answerElevation(127, PkexecWords::NotAuthorised);
    QSignalSpy ended(&conn, &ConnectionController::sessionEnded);
    conn.selectGame(OtherGame);
    QVERIFY(routeOn());
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    m_capture.answerElevation(0);
    QTRY_COMPARE(history.count(), 1);
    const QString portuguese = QStringLiteral("A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado.");
    QCOMPARE(conn.routeFailure(), portuguese);

    const struct {
        QString language;
        QString reason;
        QString routesLine;
        QLocale locale;
    } switches[] = {
        {QStringLiteral("en"), QStringLiteral("The administrator password was not accepted. Try again: the tunnel was not turned on."),
         QStringLiteral("The route was turned off: %1"), QLocale(QLocale::English, QLocale::UnitedStates)},
        {QStringLiteral("es"),
         QStringLiteral("La contraseña de administrador no fue aceptada. Inténtalo de nuevo: el túnel no se activó."),
         QStringLiteral("La ruta se desactivó: %1"), QLocale(QLocale::Spanish, QLocale::LatinAmerica)},
    };
    for (const auto& to : switches) {
        QSignalSpy failure(&conn, &ConnectionController::routeFailureChanged);
        QSignalSpy sessionError(&conn, &ConnectionController::errorChanged);
        QSignalSpy tunnelError(&capture, &CaptureController::errorChanged);
        QSignalSpy moments(&history, &QAbstractItemModel::dataChanged);
        language.setChoice(to.language);
        QCOMPARE(conn.routeFailure(), to.reason);
        QCOMPARE(conn.error(), to.reason);
        QCOMPARE(capture.lastError(), to.reason);
        QCOMPARE(failure.size(), 1);
        QCOMPARE(sessionError.size(), 1);
        QCOMPARE(tunnelError.size(), 1);
        QTRY_COMPARE(m_composition->routesView().statusText(), to.routesLine.arg(to.reason));
        QCOMPARE(moments.size(), 1);
        QCOMPARE(history.index(0).data(HistoryModel::StartedRole).toString(),
                 to.locale.toString(QDateTime::fromString(started, Qt::ISODate).toLocalTime(), QLocale::ShortFormat));
    }
    language.setChoice(QStringLiteral("pt"));
    QCOMPARE(conn.routeFailure(), portuguese);
    conn.selectGame(QString());
}

// The update check's failure, made in Portuguese, reads in the language
// switched to, announced again on each switch.
void FollowWiringTest::anUpdateFailureReadsInTheLanguageInForce()
{
    QVERIFY2(m_engine, "the engine is attached by the case before");
    AppLanguage& language = m_composition->language();
    UpdateController& updater = m_composition->updater();
    language.setChoice(QStringLiteral("pt"));
    // Plain http away from this machine: refused before anything is asked.
    updater.setManifestAddress(QStringLiteral("http://updates.example.com/api/desktop/latest"));
    updater.check();
    QCOMPARE(updater.state(), QStringLiteral("error"));
    QCOMPARE(updater.error(), QStringLiteral("Endereço de atualização inválido."));

    const struct {
        QString language;
        QString error;
    } switches[] = {
        {QStringLiteral("en"), QStringLiteral("Invalid update address.")},
        {QStringLiteral("es"), QStringLiteral("Dirección de actualización no válida.")},
        {QStringLiteral("pt"), QStringLiteral("Endereço de atualização inválido.")},
    };
    for (const auto& to : switches) {
        QSignalSpy announced(&updater, &UpdateController::stateChanged);
        language.setChoice(to.language);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(updater.error(), to.error);
    }
}

void FollowWiringTest::theReportReadsTheAutomaticRouteAndTheGameServer()
{
    AutoConnect& automatic = m_composition->autoConnect();
    automatic.setEnabled(true);
    QJsonObject snapshot = sendReport();
    QCOMPARE(snapshot.value(QStringLiteral("conexaoAutomatica")).toBool(false), true);
    QCOMPARE(snapshot.value(QStringLiteral("notaAutomatica")).toString(QStringLiteral("absent")), QString());
    // Nothing measured yet: the markers themselves, not missing keys.
    QCOMPARE(snapshot.value(QStringLiteral("servidorDoJogo")).toString(QStringLiteral("absent")), QString());
    QCOMPARE(snapshot.value(QStringLiteral("pelaRota")).toBool(true), false);
    QCOMPARE(snapshot.value(QStringLiteral("pingDiretoMs")).toInt(0), -1);
    QCOMPARE(snapshot.value(QStringLiteral("pingDoJogoMs")).toInt(0), -1);

    automatic.setEnabled(false);
    snapshot = sendReport();
    QCOMPARE(snapshot.value(QStringLiteral("conexaoAutomatica")).toBool(true), false);
}

void FollowWiringTest::theReportReadsTheSession()
{
    ConnectionController& conn = m_composition->conn();
    conn.selectGame(OtherGame);
    QVERIFY(routeOn());
    conn.selectGame(RunningGame);
    const QJsonObject snapshot = sendReport();
    QCOMPARE(snapshot.value(QStringLiteral("conectado")).toBool(false), true);
    QCOMPARE(snapshot.value(QStringLiteral("rota")).toString(), QStringLiteral("São Paulo, BR"));
    QCOMPARE(snapshot.value(QStringLiteral("jogoDaSessao")).toString(), OtherGame);
    QCOMPARE(snapshot.value(QStringLiteral("jogoNaTela")).toString(), RunningGame);
    QCOMPARE(snapshot.value(QStringLiteral("rotasCarregadas")).toInt(), 2);
    QVERIFY(routeOff());
    conn.selectGame(QString());
}

void FollowWiringTest::theRunningGameWaitsWhileARouteIsOn()
{
    ConnectionController& conn = m_composition->conn();
    GameDetector& detector = m_composition->detector();
    conn.selectGame(OtherGame);
    QVERIFY(routeOn());

    SpawnedProgram game("/bin/sleep", m_gameFolder.path().toStdString(), "cs2", {"cs2", "300"});
    QVERIFY(game.isRunning());
    detector.scan();
    QCOMPARE(detector.runningGame(), RunningGame);
    QCOMPARE(conn.gameName(), OtherGame);
    QCOMPARE(conn.sessionGame(), OtherGame);

    QVERIFY(routeOff());
    conn.selectGame(QString());
}

void FollowWiringTest::quittingWithTheGameRunningLaunchesNothing()
{
    ConnectionController& conn = m_composition->conn();
    GameDetector& detector = m_composition->detector();
    AutoConnect& automatic = m_composition->autoConnect();
    CaptureController& capture = m_composition->capture();
    // A fixed route: the automatic route connects as soon as its game runs.
    conn.selectGame(RunningGame);
    m_composition->choice().choose(1);
    conn.selectGame(QString());
    SpawnedProgram game("/bin/sleep", m_gameFolder.path().toStdString(), "cs2", {"cs2", "300"});
    QVERIFY(game.isRunning());
    detector.scan();
    QCOMPARE(detector.runningGame(), RunningGame);

    // While the program runs, the game turns its route on by itself.
    m_standIn->clearRecord();
    automatic.setEnabled(true);
    QTRY_VERIFY(conn.isConnected());
    QCOMPARE(conn.sessionGame(), RunningGame);
    QCOMPARE(m_standIn->requestsTo("POST", StartPath).size(), 1);

    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QVERIFY(Composition::isQuitting());
    QVERIFY(!conn.isConnected());

    // The game still runs while the program leaves: turned on again, the
    // automatic route would start it again, but nothing starts now.
    m_standIn->clearRecord();
    automatic.setEnabled(false);
    automatic.setEnabled(true);
    detector.scan();
    QTest::qWait(200);
    QVERIFY(m_standIn->requestsTo("POST", StartPath).isEmpty());
    QVERIFY(!conn.isConnected());
    QVERIFY(!conn.isBusy());
    QCOMPARE(capture.state(), QStringLiteral("parado"));
}

QUORVEL_SANDBOXED_TEST_MAIN(FollowWiringTest, QGuiApplication)
#include "tst_followwiring.moc"

// GameFollow's decisions over the real peers: the route session against the
// service stand-in on loopback, a detector over a scripted process list,
// GameLink over a scripted view of the session and the capture, the target,
// the route choice and the catalogue. Each test calls the decision itself, as
// the composition's connections do.
#include "TicketRig.h"

#include "ConnectionEndpoints.h"
#include "HistoryEndpoints.h"
#include "ManualAppClock.h"
#include "SessionParts.h"
#include "games/GameDetector.h"
#include "games/GameModel.h"
#include "gameserver/GameFollow.h"
#include "gameserver/GameLink.h"
#include "gameserver/GameTarget.h"
#include "gameserver/RouteGamePing.h"
#include "relays/RouteChoice.h"
#include "relays/RouteModel.h"
#include "settings/AppConfig.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

// The detector finds this game from a process named "cs2", as the running-game rows rely on.
const QString Game = QStringLiteral("Counter-Strike 2");
// The game that stands for "some other one": the selection that has to stay, or the session that
// does not belong to `Game`.
const QString OtherGame = QStringLiteral("Rust");
// A voice application, whose last call's server GameLink may stand in with.
const QString VoiceApp = QStringLiteral("Discord");
const QString LiveServer = QStringLiteral("8.8.4.4:27015");
const QString VoiceServer = QStringLiteral("8.8.4.4:50001");
constexpr int SessionRelay = 1;

} // namespace

// QtTest runs init() and cleanup() around each data row, so a row starts with newly built peers;
// only the sandbox, the clock and the stored settings outlast it.
class GameFollowTest : public QObject {
    Q_OBJECT

public:
    // Keeps a reference, so the sandbox has to outlive the test object.
    explicit GameFollowTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void cleanup();

    void runningGameIsSelectedOnlyWithoutARoute_data();
    void runningGameIsSelectedOnlyWithoutARoute();
    void liveServerBelongsToTheSelectedGame_data();
    void liveServerBelongsToTheSelectedGame();
    void sessionTargetIsTheSelectedGamesRoute_data();
    void sessionTargetIsTheSelectedGamesRoute();
    void aNewSelectionIsFollowedInOrder();
    void aGameIsNotedUsedOncePerSelection();
    void onlyARememberedTargetIsHandedBack_data();
    void onlyARememberedTargetIsHandedBack();
    void routeGamePingIsOnlyAMeasuredFigureOfTheSessionsGame_data();
    void routeGamePingIsOnlyAMeasuredFigureOfTheSessionsGame();
    void routeGamePingReadsGameLinkAndTheSession();

private:
    // GameLink's next tick watches `game` (no route on in its view), with
    // sluicer reporting `server` as the game's live server.
    void linkSeesLive(const QString& game, const QString& server);
    // GameLink's next tick watches `game` (running), with no live server but
    // `server` remembered for it.
    void linkRemembers(const QString& game, const QString& server);
    // Selects `game` and turns a session on for it at SessionRelay.
    bool routeOn(const QString& game);
    // Selects `game`, followed as the composition follows a new selection.
    void selectAndFollow(const QString& game);

    const SettingsSandbox& m_sandbox;
    // Shared by the game model, the target and GameLink. Time stands still unless a test moves it,
    // so stored timestamps match what the target reads.
    ManualAppClock m_clock;
    std::unique_ptr<TicketRig> m_rig;
    std::unique_ptr<SessionParts> m_parts;
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<RouteModel> m_routes;
    std::unique_ptr<RouteChoice> m_choice;
    std::unique_ptr<GameModel> m_games;
    std::unique_ptr<GameDetector> m_detector;
    std::unique_ptr<ConnectionController> m_conn;
    std::unique_ptr<GameTarget> m_target;
    std::unique_ptr<GameLink> m_link;
    // Is handed plain pointers to six of the objects above, so it is built last and destroyed
    // first.
    std::unique_ptr<GameFollow> m_follow;
    // What the detector finds at its next scan(); changing the list alone has no effect.
    QList<ProcessInfo> m_running;
    // What GameLink sees as session and capture at its next tick. It is written by hand and does
    // not follow m_conn.
    GameLinkInputs m_linkView;
    QList<ProcessInfo> m_linkPrograms;
};

void GameFollowTest::init()
{
    // A route chosen or a server remembered in an earlier row would otherwise be read back here
    // and change the outcome.
    QSettings().remove(QStringLiteral("gameTarget"));
    QSettings().remove(QStringLiteral("routeChoice"));
    m_rig = std::make_unique<TicketRig>(m_sandbox);
    // The endpoints have to be on the server before anything asks it; the route list is requested
    // a few lines below.
    HistoryEndpoints* history = HistoryEndpoints::install(m_rig->server());
    ConnectionEndpoints::install(m_rig->server(), m_rig->tunnel(), *history);
    m_parts = std::make_unique<SessionParts>(*m_rig, 20);
    m_config = std::make_unique<AppConfig>(m_sandbox.path(QStringLiteral("autostart")));
    m_routes = std::make_unique<RouteModel>(&m_rig->client());
    // The list comes over loopback, so settle() has to run before the count holds. The tests use
    // relays 1 and 2 out of the nine.
    m_routes->reload();
    QVERIFY(m_rig->settle());
    QCOMPARE(m_routes->count(), 9);
    m_choice = std::make_unique<RouteChoice>(m_routes.get(), m_config.get());
    m_games = std::make_unique<GameModel>(nullptr, m_clock);
    m_running.clear();
    m_detector = std::make_unique<GameDetector>();
    // Replaces the machine's own process list, so a game that happens to run on the test host
    // cannot be detected.
    m_detector->setProcessSource([this] { return m_running; });
    m_conn = std::make_unique<ConnectionController>(m_parts->peers(nullptr, m_config.get(), m_routes.get()));
    // The relays have no probe port: the target measures no legs.
    m_target = std::make_unique<GameTarget>(m_routes.get(), &m_rig->manager(), m_clock, QList<GameRegion>());

    m_linkView = GameLinkInputs();
    m_linkPrograms.clear();
    GameLinkSeams seams;
    seams.programs = [this] { return m_linkPrograms; };
    // An empty list means the table was read and held nothing; an empty optional would mean that
    // it could not be read.
    seams.tcpPeers = [](const QSet<quint32>&) { return std::optional<QList<GameTcpPeer>>(QList<GameTcpPeer>()); };
    seams.inputs = [this] { return m_linkView; };
    // Neither probe calls back, so no direct or relay figure ever arrives and no packet leaves.
    // What GameLink reports comes from m_linkView alone.
    seams.directProbe = [](const DirectProbeJob&, std::function<void(int)>) {};
    seams.relayProbe = [](int, const QUrl&, std::function<void(int)>) {};
    m_link = std::make_unique<GameLink>(GameLink::Peers{}, m_clock, std::move(seams));
    m_follow = std::make_unique<GameFollow>(m_conn.get(), m_detector.get(), m_link.get(), m_target.get(),
                                            m_choice.get(), m_games.get());
}

void GameFollowTest::cleanup()
{
    // The exact reverse of init(): whatever was given a pointer to another object goes before that
    // object, and the rig that carries the service goes last.
    m_follow.reset();
    m_link.reset();
    m_target.reset();
    m_conn.reset();
    m_detector.reset();
    m_games.reset();
    m_choice.reset();
    m_routes.reset();
    m_config.reset();
    m_parts.reset();
    m_rig.reset();
}

void GameFollowTest::linkSeesLive(const QString& game, const QString& server)
{
    // Starts from blank inputs, so no session or statistic of an earlier call remains in the view.
    m_linkView = GameLinkInputs();
    m_linkView.selectedGame = game;
    m_linkView.captureActive = true;
    m_linkView.captureServer = server;
    m_link->tick();
}

void GameFollowTest::linkRemembers(const QString& game, const QString& server)
{
    m_linkView = GameLinkInputs();
    m_linkView.selectedGame = game;
    // The process is "discord" whatever `game` says, so the game counts as running only when it is
    // VoiceApp.
    m_linkPrograms = {{4100, QStringLiteral("discord"), {}, 0}};
    // Both halves of the memory are set before the tick, because the tick decides whether the
    // remembered server stands in.
    m_link->setRememberedGame(game);
    m_link->setRememberedServer(server);
    m_link->tick();
}

// Returns false when the session is not up within five seconds, so callers wrap it in QVERIFY.
bool GameFollowTest::routeOn(const QString& game)
{
    // The session belongs to the game selected when it is turned on. Selecting another one
    // afterwards leaves the session with the first, which several rows use.
    m_conn->selectGame(game);
    m_conn->connectTo(SessionRelay, QStringLiteral("Relay"), QStringLiteral("127.0.0.1"), 40000 + SessionRelay);
    return QTest::qWaitFor([this] { return m_conn->isConnected(); }, 5000) && m_rig->settle();
}

void GameFollowTest::selectAndFollow(const QString& game)
{
    // The selection has to change first: followSelectedGame() takes no argument and works from the
    // connection's current game.
    m_conn->selectGame(game);
    m_follow->followSelectedGame();
}

void GameFollowTest::runningGameIsSelectedOnlyWithoutARoute_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("withRoute");
    QTest::addColumn<QString>("selected");

    QTest::newRow("a game runs, no route on") << "cs2" << false << Game;
    QTest::newRow("nothing runs") << QString() << false << OtherGame;
    // The same process as in the first row, but the route on for OtherGame keeps the selection
    // where it is.
    QTest::newRow("a game runs while a route is on") << "cs2" << true << OtherGame;
}

void GameFollowTest::runningGameIsSelectedOnlyWithoutARoute()
{
    QFETCH(QString, running);
    QFETCH(bool, withRoute);
    // Both branches leave OtherGame selected, so a change to `Game` can only come from
    // selectRunningGame().
    if (withRoute)
        QVERIFY(routeOn(OtherGame));
    else
        m_conn->selectGame(OtherGame);
    if (!running.isEmpty())
        m_running = {{10, running, QStringLiteral("/opt/games/") + running, 1 << 20, ::getuid()}};
    // selectRunningGame() goes by what the detector last found, so the scan has to come first.
    m_detector->scan();

    m_follow->selectRunningGame();
    QTEST(m_conn->gameName(), "selected");
}

void GameFollowTest::liveServerBelongsToTheSelectedGame_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("watched");
    QTest::addColumn<bool>("remembered");
    // The game whose session is on; empty for none.
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("live");

    QTest::newRow("seen live for the selected game") << Game << Game << false << QString() << LiveServer;
    // GameLink watches one game while another is selected, as between a new selection and its next
    // tick. The server seen is not the selected game's.
    QTest::newRow("seen for another game") << VoiceApp << Game << false << QString() << QString();
    QTest::newRow("only remembered") << VoiceApp << VoiceApp << true << QString() << QString();
    QTest::newRow("the selected game's session") << Game << Game << false << Game << LiveServer;
    // Here the selected and the watched game agree; the session of OtherGame alone is enough to
    // leave the target without a live server.
    QTest::newRow("another game's session") << Game << Game << false << OtherGame << QString();
}

void GameFollowTest::liveServerBelongsToTheSelectedGame()
{
    QFETCH(QString, selected);
    QFETCH(QString, watched);
    QFETCH(bool, remembered);
    QFETCH(QString, session);
    if (!session.isEmpty())
        QVERIFY(routeOn(session));
    // Comes after routeOn(), which selects the session's game itself. In the other order the
    // "another game's session" row would test nothing.
    m_conn->selectGame(selected);
    if (remembered)
        linkRemembers(watched, VoiceServer);
    else
        linkSeesLive(watched, watched == VoiceApp ? VoiceServer : LiveServer);
    // Confirms the set-up took effect, so that an empty live server below comes from the decision
    // and not from a GameLink that saw nothing.
    QCOMPARE(m_link->game(), watched);
    QCOMPARE(m_link->mainRemembered(), remembered);
    // The server before is replaced, also by none.
    m_target->setLiveServer(QStringLiteral("9.9.9.9:27016"));

    m_follow->refreshLiveServer();
    QTEST(m_target->liveServer(), "live");
}

void GameFollowTest::sessionTargetIsTheSelectedGamesRoute_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("hinted");

    QTest::newRow("no route on") << QString() << false;
    QTest::newRow("the selected game's route") << Game << true;
    QTest::newRow("another game's route") << OtherGame << false;
}

// The target hints at a clearly faster relay only for the route it was told
// of: the selected game's, through the session's relay.
void GameFollowTest::sessionTargetIsTheSelectedGamesRoute()
{
    QFETCH(QString, session);
    if (!session.isEmpty())
        QVERIFY(routeOn(session));
    m_conn->selectGame(Game);
    // Ping plus leg is 100 + 50 = 150 through the session's relay and 20 + 10 = 30 through relay
    // 2, a gap wide enough for a hint.
    m_routes->setPing(SessionRelay, 100);
    m_routes->setPing(2, 20);
    m_routes->setLegs({{SessionRelay, 50}, {2, 10}});
    // No hint yet although the figures are in place, so a hint after the next call is due to the
    // session target.
    QCOMPARE(m_target->hint(), QString());

    m_follow->updateSessionTarget();
    QTEST(!m_target->hint().isEmpty(), "hinted");
}

void GameFollowTest::aNewSelectionIsFollowedInOrder()
{
    // The game keeps a fixed route of its own; the target has a live server
    // of the game before.
    selectAndFollow(Game);
    // Chosen while `Game` is selected and therefore kept for it. Moving to OtherGame then makes
    // the return to `Game` bring relay 2 back.
    m_choice->choose(2);
    selectAndFollow(OtherGame);
    // Set after the switch, because following a selection clears the live server. Without it there
    // would be nothing to clear and no "live:" entry.
    m_target->setLiveServer(LiveServer);

    // The handlers note the value at the moment of the signal, so the list shows both the order of
    // the steps and what each one had set.
    QStringList order;
    // The connections end with the case, ahead of the locals they write into.
    const QObject caseScope;
    connect(m_choice.get(), &RouteChoice::changed, &caseScope,
            [&] { order << QStringLiteral("choice:%1").arg(m_choice->selectedId()); });
    connect(m_target.get(), &GameTarget::gameChanged, &caseScope,
            [&] { order << QStringLiteral("target:") + m_target->gameKey(); });
    connect(m_target.get(), &GameTarget::liveChanged, &caseScope,
            [&] { order << QStringLiteral("live:") + m_target->liveServer(); });
    connect(m_games.get(), &GameModel::quickAccessChanged, &caseScope, [&] { order << QStringLiteral("used"); });
    selectAndFollow(Game);
    // Removes repeats anywhere in the list and keeps the first appearance, so a signal sent twice
    // with the same value does not fail the case.
    order.removeDuplicates();
    QCOMPARE(order, (QStringList{QStringLiteral("choice:2"), QStringLiteral("target:") + GameTarget::gameKeyFor(Game),
                                 QStringLiteral("live:"), QStringLiteral("used")}));
}

void GameFollowTest::aGameIsNotedUsedOncePerSelection()
{
    QStringList noted;
    const QObject caseScope;
    connect(m_games.get(), &GameModel::quickAccessChanged, &caseScope, [&] { noted << m_conn->gameName(); });
    selectAndFollow(Game);
    // Followed again without a new selection: not noted twice.
    m_follow->followSelectedGame();
    selectAndFollow(OtherGame);
    // Deselecting adds no entry but ends the current selection, which is what makes the next
    // OtherGame count as new.
    selectAndFollow(QString());
    // Chosen again after a deselection: noted again.
    selectAndFollow(OtherGame);
    // Five follow calls give three entries: the repeated `Game` and the empty selection are
    // missing.
    QCOMPARE(noted, (QStringList{Game, OtherGame, OtherGame}));
}

void GameFollowTest::onlyARememberedTargetIsHandedBack_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("seenLive");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("handedBack");

    const QString remembered = QStringLiteral("9.9.9.9:27015");
    QTest::newRow("the last server remembered") << Game << false << "last" << remembered;
    QTest::newRow("a live server") << Game << true << "live" << QString();
    QTest::newRow("no game") << QString() << false << QString() << QString();
}

// GameLink falls back on the remembered server only while no live one is
// seen; the automatic route counts only a live one as known.
void GameFollowTest::onlyARememberedTargetIsHandedBack()
{
    QFETCH(QString, selected);
    QFETCH(bool, seenLive);
    QFETCH(QString, source);
    // Stored as "server|wall time" under the game's key, and has to be there before the game is
    // selected. The time comes from the test's clock, so the entry has age zero.
    QSettings().setValue(QStringLiteral("gameTarget/servers/") + GameTarget::gameKeyFor(Game),
                         QStringList{QStringLiteral("9.9.9.9:27015|%1").arg(m_clock.wallMs())});
    // A stale value that must go in each row: replaced by the game's own server, or emptied when
    // there is none to hand back.
    m_link->setRememberedServer(QStringLiteral("1.1.1.1:50001"));
    selectAndFollow(selected);
    // After the selection, since following a new game drops the live server.
    if (seenLive)
        m_target->setLiveServer(QStringLiteral("8.8.8.8:27016"));
    QCOMPARE(m_target->source(), source);

    m_follow->rememberTarget();
    // The game is handed over even when the server is not, and also when it is empty.
    QCOMPARE(m_link->rememberedGame(), selected);
    QTEST(m_link->rememberedServer(), "handedBack");
    QCOMPARE(m_follow->isTargetLive(), seenLive);
}

void GameFollowTest::routeGamePingIsOnlyAMeasuredFigureOfTheSessionsGame_data()
{
    QTest::addColumn<bool>("viaRoute");
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sessionGame");
    QTest::addColumn<int>("expected");

    // The accepted case, from which most of the rows below differ in one field: "eco" or "soma",
    // through the route, not remembered, and the session's own game.
    QTest::newRow("echo through the route") << true << false << Game << "eco" << Game << 42;
    QTest::newRow("sum through the route") << true << false << Game << "soma" << Game << 42;
    QTest::newRow("direct figure") << true << false << Game << "direto" << Game << -1;
    QTest::newRow("first figure") << true << false << Game << "primeira" << Game << -1;
    QTest::newRow("estimate") << true << false << Game << "estimativa" << Game << -1;
    QTest::newRow("not through the route") << false << false << Game << "eco" << Game << -1;
    QTest::newRow("remembered server") << true << true << Game << "eco" << Game << -1;
    QTest::newRow("another game's session") << true << false << Game << "eco" << OtherGame << -1;
    QTest::newRow("no session") << true << false << Game << "eco" << QString() << -1;
    // The names are compared exactly, so "counter-strike 2" does not match "Counter-Strike 2".
    QTest::newRow("names differ in case") << true << false << Game << "eco" << Game.toLower() << -1;
}

void GameFollowTest::routeGamePingIsOnlyAMeasuredFigureOfTheSessionsGame()
{
    QFETCH(bool, viaRoute);
    QFETCH(bool, remembered);
    QFETCH(QString, game);
    QFETCH(QString, source);
    QFETCH(QString, sessionGame);
    // The reading is filled in field order: through the route, remembered, game, source and the
    // figure 42, which is either returned as it is or replaced by -1.
    QTEST(routeGamePing(GameLinkReading{viaRoute, remembered, game, source, 42}, sessionGame), "expected");
}

// GameLink's echo figure through the route counts for the session of its
// own game, and for no other session.
void GameFollowTest::routeGamePingReadsGameLinkAndTheSession()
{
    QVERIFY(routeOn(Game));
    // GameLink reads this view and not the connection, so the session just turned on has to be
    // described again here.
    m_linkView = GameLinkInputs();
    m_linkView.connected = true;
    m_linkView.sessionGame = Game;
    m_linkView.relayId = SessionRelay;
    m_linkView.relayPingMs = 20;
    m_linkView.relayAvgMs = 22;
    m_linkView.captureActive = true;
    m_linkView.captureServer = LiveServer;
    // game_rtt_echo set to 1 makes the 41 ms an echo figure, source "eco". Without the echo flag
    // and a leg it would be "primeira", which does not count.
    m_linkView.stats = {{QStringLiteral("processFilter"), QStringLiteral("on")},
                        {QStringLiteral("game_rtt"), 41},
                        {QStringLiteral("game_rtt_echo"), 1}};
    m_link->tick();
    QCOMPARE(m_link->gameSource(), QStringLiteral("eco"));
    QCOMPARE(m_follow->routeGamePing(), 41);

    m_conn->disconnect();
    // Neither the view nor GameLink changes, so the link still holds 41 ms for `Game`. The -1
    // comes from the new session's game alone.
    QVERIFY(routeOn(OtherGame));
    QCOMPARE(m_follow->routeGamePing(), -1);
}

// The fixture needs a SettingsSandbox for its constructor, so the plain QtTest main macros, which
// build the object without arguments, do not fit.
QUORVEL_SANDBOXED_TEST_MAIN(GameFollowTest, QCoreApplication)
#include "tst_gamefollow.moc"

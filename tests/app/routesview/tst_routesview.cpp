// The routes page's view over the whole composition against the service
// stand-in: it follows the relay list, the choice and the selected game, its
// button turns the chosen route on and off, a route waiting at the
// administrator prompt reads as starting and nothing more, showing the page
// measures the relays only while idle, and the recent games follow the usage.
// sluicer is the fake, so a route carries the game as it would.
#include "CompositionRig.h"
#include "StandInCapture.h"
#include "GamesEndpoints.h"
#include "HistoryEndpoints.h"
#include "RouteSessionService.h"
#include "ServiceStandIn.h"
#include "SettingsSandbox.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString Game = QStringLiteral("Counter-Strike 2");

QStringList routeNames(const RoutesView& view)
{
    QStringList names;
    for (const QVariant& row : view.routes())
        names << row.toMap().value(QStringLiteral("name")).toString();
    return names;
}

} // namespace

class RoutesViewTest : public QObject {
    Q_OBJECT

public:
    explicit RoutesViewTest(const SettingsSandbox&) { }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsTheRelaysTheChoiceAndTheGame();
    void itsButtonTurnsTheChosenRouteOnAndOff();
    void whileThePromptWaitsNothingReadsAsCarried();
    void showingThePageMeasuresOnlyWhileIdle();
    void recentGamesFollowTheUsage();

private:
    std::unique_ptr<ServiceStandIn> m_standIn;
    std::unique_ptr<AuthEndpoints> m_accounts;
    std::unique_ptr<RouteSessionService> m_service;
    StandInCapture m_capture;
    std::unique_ptr<CompositionRig> m_rig;
    Composition* m_composition = nullptr;
    RoutesView* m_view = nullptr;
};

void RoutesViewTest::initTestCase()
{
    m_standIn = std::make_unique<ServiceStandIn>();
    QVERIFY(m_standIn->listen());
    m_accounts = std::make_unique<AuthEndpoints>(*m_standIn);
    m_service = std::make_unique<RouteSessionService>(*m_standIn, *m_accounts, 51);
    GamesEndpoints::install(*m_standIn);
    HistoryEndpoints::install(*m_standIn);
    m_rig = std::make_unique<CompositionRig>(m_standIn->baseUrl(), QStringLiteral("routesview"), m_capture.settings());
    m_composition = m_rig->composition.get();
    m_view = &m_composition->routesView();
    QCOMPARE(m_view->relayName(), QStringLiteral("sem rota"));
    QVERIFY(RouteSessionService::signIn(*m_composition));
    QTRY_VERIFY_WITH_TIMEOUT(!m_composition->scanner().isScanning(), 15000);
}

void RoutesViewTest::cleanupTestCase()
{
    m_view = nullptr;
    m_composition = nullptr;
    m_rig.reset();
}

void RoutesViewTest::followsTheRelaysTheChoiceAndTheGame()
{
    QTRY_COMPARE(routeNames(*m_view).size(), 2);
    QVERIFY(routeNames(*m_view).contains(QStringLiteral("Miami")));
    QCOMPARE(m_view->statusText(), QStringLiteral("Escolha um jogo para o app medir cada rota até o servidor dele."));

    m_composition->conn().selectGame(Game);
    m_composition->choice().choose(2);
    QTRY_COMPARE(m_view->relayName(), QStringLiteral("Miami"));
    QCOMPARE(m_view->relayAddress(), QStringLiteral("127.0.0.1:%1").arg(m_service->relayPort()));
    QVERIFY(m_view->relayKnown());
    QCOMPARE(m_view->statusText(), QStringLiteral("%1 está aberto: escolha a rota e conecte.").arg(Game));
    QVERIFY(m_view->canConnect());
}

void RoutesViewTest::itsButtonTurnsTheChosenRouteOnAndOff()
{
    ConnectionController& conn = m_composition->conn();
    conn.selectGame(Game);
    m_composition->choice().choose(2);
    QTRY_VERIFY(m_view->canConnect());
    QSignalSpy started(&conn, &ConnectionController::sessionStarted);

    m_view->toggleRoute();
    QVERIFY(started.wait(5000));
    QCOMPARE(conn.serverId(), 2);
    QVERIFY(conn.routeLabel().startsWith(QStringLiteral("Miami, ")));
    QTRY_VERIFY(m_view->here());
    // On, but carrying nothing until sluicer is up: said as starting, never as active.
    QVERIFY(conn.isTunnelStarting());
    QCOMPARE(m_view->statusText(), QStringLiteral("Ligando o túnel... confirme o pedido de administrador do sistema."));
    QCOMPARE(m_view->routesInUse(), QStringLiteral("ligando o túnel..."));
    QVERIFY(m_view->canConnect());
    QTRY_COMPARE(m_composition->capture().state(), QStringLiteral("ativo"));
    QTRY_COMPARE(m_view->statusText(),
                 QStringLiteral("A conexão está ativa e o desempenho é atualizado em tempo real."));
    QCOMPARE(m_view->routesInUse(), QStringLiteral("1/2 rotas em uso"));

    m_view->toggleRoute();
    QVERIFY(!conn.isConnected());
    QTRY_VERIFY(!m_view->here());
    QTRY_COMPARE(m_composition->api().pendingCount(), 0);
}

// The session pings its relay from the service's answer on, but until the
// tunnel is up no game packet crosses it: no match figures, no relay marked
// in use, no paths counted, only that the tunnel is starting.
void RoutesViewTest::whileThePromptWaitsNothingReadsAsCarried()
{
    ConnectionController& conn = m_composition->conn();
    conn.selectGame(Game);
    m_composition->choice().choose(1);
    QTRY_VERIFY(m_view->canConnect());
    // Whatever fails here, the next cases start with no route and prompts answered.
    const auto afterwards = qScopeGuard([&] {
        m_capture.answerElevation(0);
        conn.disconnect();
    });
    m_capture.holdElevation();
    m_view->toggleRoute();
    QTRY_COMPARE(m_composition->capture().state(), QStringLiteral("iniciando"));
    // Two samples, lost or not (loopback may answer no echo here).
    QTRY_COMPARE(conn.sessionHistory().size(), 2);
    // The view takes the samples on its next turn.
    QTest::qWait(50);

    QVERIFY(m_view->here());
    QVERIFY(!conn.isCarrying());
    QCOMPARE(m_view->statusText(), QStringLiteral("Ligando o túnel... confirme o pedido de administrador do sistema."));
    QCOMPARE(m_view->averageMs(), -1);
    QCOMPARE(m_view->worstMs(), -1);
    QCOMPARE(m_view->stability(), QString());
    QCOMPARE(m_view->sessionSeries(), QVariantList());
    QCOMPARE(m_view->chartEmptyText(), QStringLiteral("Ligando o túnel: a partida é medida quando ele levar o jogo."));
    QCOMPARE(m_view->relaySublabel(), QStringLiteral("relay"));
    QCOMPARE(m_view->routesInUse(), QStringLiteral("ligando o túnel..."));
    for (const QVariant& row : m_view->routes())
        QVERIFY2(!row.toMap().value(QStringLiteral("inUse")).toBool(), qPrintable(row.toMap().value("name").toString()));

    // The button cancels the start.
    m_view->toggleRoute();
    QVERIFY(!conn.isConnected());
    QCOMPARE(m_composition->capture().state(), QStringLiteral("parado"));
    QTRY_COMPARE(m_composition->api().pendingCount(), 0);
}

void RoutesViewTest::showingThePageMeasuresOnlyWhileIdle()
{
    RouteScanner& scanner = m_composition->scanner();
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.isScanning(), 15000);
    QSignalSpy scans(&scanner, &RouteScanner::scanningChanged);
    m_view->pageShown();
    QVERIFY(!scans.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.isScanning(), 15000);

    // With a route on, its session measures: showing the page starts nothing.
    ConnectionController& conn = m_composition->conn();
    conn.selectGame(Game);
    QSignalSpy started(&conn, &ConnectionController::sessionStarted);
    m_view->toggleRoute();
    QVERIFY(started.wait(5000));
    scans.clear();
    m_view->pageShown();
    QVERIFY(scans.isEmpty());
    conn.disconnect();
    QTRY_COMPARE(m_composition->api().pendingCount(), 0);
}

void RoutesViewTest::recentGamesFollowTheUsage()
{
    m_composition->conn().selectGame(QString());
    m_composition->conn().selectGame(Game);
    RecentGamesModel* recent = m_view->recentGames();
    QTRY_VERIFY(recent->count() >= 1);
    const QModelIndex first = recent->index(0);
    QCOMPARE(first.data(RecentGamesModel::NameRole).toString(), Game);
    QCOMPARE(first.data(RecentGamesModel::CurrentRole).toBool(), true);

    m_composition->autoConnect().setGameEnabled(Game, false);
    QTRY_COMPARE(first.data(RecentGamesModel::StatusRole).toString(), QStringLiteral("manual"));
    QVERIFY(!m_view->gameAuto());
    m_composition->autoConnect().setGameEnabled(Game, true);
    QTRY_COMPARE(first.data(RecentGamesModel::StatusRole).toString(), QStringLiteral("auto"));
}

QUORVEL_SANDBOXED_TEST_MAIN(RoutesViewTest, QGuiApplication)
#include "tst_routesview.moc"

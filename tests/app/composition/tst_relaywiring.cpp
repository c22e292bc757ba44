// The composition's relay wiring in one process against the service
// stand-in: each sign-in reloads the relay list, the catalogue and the session
// history in that order, a new catalogue reloads the history only while
// signed in, a new list starts a scan with the real probe against relays on
// loopback, the network page measures again, and signing out reloads nothing
// and empties the account's problem reports. The window is never loaded.
#include "AuthEndpoints.h"
#include "CompositionRig.h"
#include "GamesEndpoints.h"
#include "HistoryEndpoints.h"
#include "ServiceStandIn.h"
#include "SettingsSandbox.h"
#include "SupportEndpoints.h"
#include "TunnelEndpoints.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

const QString ServersPath = QStringLiteral("/api/servers");
const QString GamesPath = QStringLiteral("/api/games");
const QString ConnectionsPath = QStringLiteral("/api/connections");

QStringList reloadPaths(const ServiceStandIn& standIn)
{
    QStringList paths;
    for (const RecordedRequest& request : standIn.requests()) {
        if (request.method() == "GET"
            && (request.path() == ServersPath || request.path() == GamesPath || request.path() == ConnectionsPath))
            paths << request.path();
    }
    return paths;
}

} // namespace

class RelayWiringTest : public QObject {
    Q_OBJECT

public:
    explicit RelayWiringTest(const SettingsSandbox&) { }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInLoadsAndScansTheRelays();
    void signingOutReloadsNothing();

private:
    std::unique_ptr<ServiceStandIn> m_standIn;
    std::unique_ptr<AuthEndpoints> m_accounts;
    SupportEndpoints* m_support = nullptr;
    QTcpServer m_relay;
    std::unique_ptr<CompositionRig> m_rig;
    Composition* m_composition = nullptr;
};

void RelayWiringTest::initTestCase()
{
    m_standIn = std::make_unique<ServiceStandIn>();
    QVERIFY(m_standIn->listen());
    m_accounts = std::make_unique<AuthEndpoints>(*m_standIn);
    QVERIFY(m_relay.listen(QHostAddress::LocalHost));
    // A listening relay, and one whose port nobody holds.
    TunnelEndpoints* tunnel = TunnelEndpoints::install(*m_standIn);
    tunnel->setRelays({{1, 4001, QStringLiteral("127.0.0.1"), m_relay.serverPort(), 0, 0, QStringLiteral("sa"),
                        QStringLiteral("BR"), QStringLiteral("São Paulo")},
                       {2, 4002, QStringLiteral("127.0.0.1"), 0, 0, 0, QStringLiteral("na"), QStringLiteral("US")}});
    tunnel->useAccounts(*m_accounts);
    GamesEndpoints::install(*m_standIn);
    m_support = SupportEndpoints::install(*m_standIn);
    HistoryEndpoints::install(*m_standIn)->setRecords(QJsonArray{
        HistoryEndpoints::record(7, QStringLiteral("2026-03-15T12:00:00Z"), QStringLiteral("2026-03-15T12:30:00Z"), 25, 0)});

    m_rig = std::make_unique<CompositionRig>(m_standIn->baseUrl(), QStringLiteral("wiring"));
    m_composition = m_rig->composition.get();
}

void RelayWiringTest::cleanupTestCase()
{
    m_composition = nullptr;
    m_rig.reset();
}

void RelayWiringTest::signInLoadsAndScansTheRelays()
{
    RouteModel& routes = m_composition->routes();
    RouteScanner& scanner = m_composition->scanner();
    QSignalSpy refreshed(&routes, &RouteModel::refreshed);
    QSignalSpy scanEnded(&scanner, &RouteScanner::finished);
    QSignalSpy measuring(&m_composition->net(), &NetworkInfo::measuringChanged);

    m_composition->auth().login(AuthEndpoints::demoEmail(), AuthEndpoints::demoPassword());
    QTRY_COMPARE(refreshed.size(), 1);
    QCOMPARE(routes.count(), 2);
    QVERIFY(scanner.isScanning() || scanEnded.size() == 1);
    QTRY_COMPARE_WITH_TIMEOUT(scanEnded.size(), 1, 15000);
    QCOMPARE(scanner.done(), 2);
    QVERIFY(routes.byId(1).value(QStringLiteral("pingMs")).toInt() >= 0);
    QVERIFY(routes.bestId() > 0);

    // Requests may arrive in another order than sent. The catalogue's arrival
    // reloads the history again, for its game names.
    QTRY_COMPARE(m_composition->history().count(), 1);
    QTRY_COMPARE(m_composition->api().pendingCount(), 0);
    const QStringList paths = reloadPaths(*m_standIn);
    QCOMPARE(paths.count(ServersPath), 1);
    QCOMPARE(paths.count(GamesPath), 1);
    QVERIFY(paths.count(ConnectionsPath) >= 1);
    QTRY_COMPARE_WITH_TIMEOUT(measuring.size(), 2, 15000);
}

void RelayWiringTest::signingOutReloadsNothing()
{
    AuthController& auth = m_composition->auth();
    QVERIFY(auth.authenticated());
    BugReporter& reports = m_composition->problemReporter();
    m_support->setEarlierReports(m_composition->api().token(), QJsonArray{QJsonObject{{QStringLiteral("id"), 1}}});
    reports.loadMine();
    QTRY_COMPARE(reports.myReports().size(), 1);
    m_standIn->clearRecord();
    QSignalSpy signedOut(&auth, &AuthController::authenticatedChanged);
    auth.logout();
    QTRY_COMPARE(signedOut.size(), 1);
    QVERIFY(!auth.authenticated());
    QVERIFY(reports.myReports().isEmpty());
    QTRY_COMPARE(m_composition->api().pendingCount(), 0);
    QCOMPARE(reloadPaths(*m_standIn), QStringList());
    QVERIFY(!m_composition->scanner().isScanning());
    // Signed out, a new catalogue leaves the history alone, rows included.
    QSignalSpy catalogue(&m_composition->games(), &GameModel::refreshed);
    m_composition->games().reload();
    QTRY_VERIFY(!catalogue.isEmpty());
    QTRY_COMPARE(m_composition->api().pendingCount(), 0);
    QVERIFY(!reloadPaths(*m_standIn).contains(ConnectionsPath));
    QCOMPARE(m_composition->history().count(), 1);
}

QUORVEL_SANDBOXED_TEST_MAIN(RelayWiringTest, QGuiApplication)
#include "tst_relaywiring.moc"

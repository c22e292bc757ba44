// Problem reports against the service stand-in: the payload and its length
// rules, the screenshot, the programs gathered off the GUI thread, the
// replies of the post and of the user's earlier reports, and the snapshot.
#include "ManualAppClock.h"
#include "SupportRig.h"
#include "diagnostics/BugReporter.h"
#include "diagnostics/DiagnosticSnapshot.h"
#include "service/DebugReporter.h"

#include <QImage>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>

// The data table stores whole replies in a column, and QTest's addColumn and QFETCH need the type
// registered with the meta-type system before they use it.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

const QString ReportsPath = QStringLiteral("/api/reports");
const QString MinePath = QStringLiteral("/api/reports/mine");

// An alpha of 128 makes the fill half transparent, which lets the screenshot test see whether
// alpha is gone after the JPEG step.
QImage filledImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(40, 90, 200, 128));
    return image;
}

// Returns a null image, whose size matches no expected size, when the report has no screenshot,
// names another type or holds broken base64. The abort option matters: without it the decoder
// would skip invalid characters and carry on.
QImage jpegOf(const QJsonObject& report)
{
    const QJsonObject shot = report[QStringLiteral("screenshot")].toObject();
    if (shot[QStringLiteral("type")].toString() != QStringLiteral("image/jpeg"))
        return {};
    const QByteArray bytes = QByteArray::fromBase64(shot[QStringLiteral("data")].toString().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    return QImage::fromData(bytes, "JPG");
}

} // namespace

// Each test function and each data row gets its own server, client and reporter from init(), so
// request counts, report ids and the list of earlier reports start from nothing.
class BugReporterTest : public QObject {
    Q_OBJECT

public:
    explicit BugReporterTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void cleanup();

    void carriesTheSnapshotAndTheRun();
    void descriptionAndGameName_data();
    void descriptionAndGameName();
    void screenshotIsScaledAndDroppedOnceSent();
    void oversizedScreenshotIsLeftOut();
    void secondSendWhileGatheringIsIgnored();
    void failedPost_data();
    void failedPost();
    void earlierReports();
    void signOutForgetsTheReports();
    void snapshotKeys();

private:
    // Sends and waits for the post's reply; the report the stand-in kept.
    QJsonObject sendAndTake(const QString& description, const QString& game = QString(), bool shot = false);

    const SettingsSandbox& m_sandbox;
    std::unique_ptr<SupportRig> m_rig;
    std::unique_ptr<BugReporter> m_reporter;
};

// The version is set before the reporter exists and is what carriesTheSnapshotAndTheRun expects as
// appVersion. The reporter is built on the rig's client, so the rig has to come first.
void BugReporterTest::init()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("0.4.13"));
    m_rig = std::make_unique<SupportRig>(m_sandbox);
    m_reporter = std::make_unique<BugReporter>(&m_rig->client());
}

// Reverse order of init(): the reporter was given a pointer to the client that the rig owns.
void BugReporterTest::cleanup()
{
    m_reporter.reset();
    m_rig.reset();
}

// Compares the number of stored reports before and after, so a refused or failed send gives an
// empty object rather than an older report. A refusal never leaves the reporter busy, so the wait
// ends at once. Callers that expect something to be absent from the result should also know that a
// report arrived, since an empty object contains no keys either.
QJsonObject BugReporterTest::sendAndTake(const QString& description, const QString& game, bool shot)
{
    const qsizetype before = m_rig->support().reports().size();
    m_reporter->send(QStringLiteral("high_ping"), description, game, false, shot);
    if (!QTest::qWaitFor([&] { return !m_reporter->busy(); }, 15000))
        return {};
    const QList<QJsonObject> reports = m_rig->support().reports();
    return reports.size() > before ? reports.last() : QJsonObject();
}

void BugReporterTest::carriesTheSnapshotAndTheRun()
{
    const ManualAppClock clock;
    // The reporter is never handed this object; the two share only the client. The run id expected
    // in the diagnostics below therefore has to reach the report by way of that client.
    DebugReporter events(&m_rig->client(), clock);
    m_reporter->setSnapshotProvider([] { return buildDiagnosticSnapshot({}); });
    const QJsonObject report = sendAndTake(QStringLiteral("  o ping sobe toda noite  "));
    QCOMPARE(report[QStringLiteral("category")].toString(), QStringLiteral("high_ping"));
    QCOMPARE(report[QStringLiteral("description")].toString(), QStringLiteral("o ping sobe toda noite"));
    QCOMPARE(report[QStringLiteral("appVersion")].toString(), QStringLiteral("0.4.13"));
    QVERIFY(report[QStringLiteral("os")].toString().contains(QSysInfo::kernelVersion()));
    QVERIFY(!report.contains(QStringLiteral("screenshot")));
    QVERIFY(!report.contains(QStringLiteral("processes")));

    const QJsonObject diagnostics = report[QStringLiteral("diagnostics")].toObject();
    // Two more than the 18 keys snapshotKeys counts for the same empty sources, so sending adds to
    // what the provider returns. A new snapshot key changes both numbers.
    QCOMPARE(diagnostics.size(), 20);
    // Compared as a JSON value because toBool() would also give false for a missing key.
    QCOMPARE(diagnostics[QStringLiteral("conectado")], QJsonValue(false));
    QCOMPARE(diagnostics[QStringLiteral("idioma")].toString(), QLocale::system().name());
    QCOMPARE(diagnostics[QStringLiteral("debugRunId")].toString(), events.runId());
    // The run's queued events left before the report that names the run.
    const QList<RecordedRequest> requests = m_rig->server().requests();
    // At least two, not exactly two: the reload of earlier reports that follows an accepted post
    // may already have been recorded.
    QVERIFY(requests.size() >= 2);
    QCOMPARE(requests.at(0).path(), QStringLiteral("/api/debug/events"));
    QCOMPARE(requests.at(1).path(), ReportsPath);
    QCOMPARE(requests.at(1).header("Content-Type"), QByteArray("application/json"));
}

// An empty sentDescription marks a row that must be refused, and an empty sentGame one whose
// report must have no gameName key. The first row is 15 characters long but only 9 once trimmed,
// so it is refused only if the length is judged after trimming.
void BugReporterTest::descriptionAndGameName_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("sentDescription");
    QTest::addColumn<QString>("sentGame");
    const QString ten = QStringLiteral("abcdefghij");
    QTest::newRow("nine letters in spaces") << QStringLiteral("   abcdefghi \n ") << QString() << QString() << QString();
    QTest::newRow("ten letters") << QStringLiteral(" %1 ").arg(ten) << QString() << ten << QString();
    // Shows that trimming comes before the cut to 4000. The input is 2 spaces and 5000 letters;
    // cutting first would keep the spaces and leave 3998 letters after the trim.
    QTest::newRow("5000 characters") << QStringLiteral("  ") + QString(5000, QLatin1Char('x')) << QString()
                                     << QString(4000, QLatin1Char('x')) << QString();
    QTest::newRow("blank game") << ten << QStringLiteral("   ") << ten << QString();
    QTest::newRow("game trimmed") << ten << QStringLiteral("  Valorant ") << ten << QStringLiteral("Valorant");
    // Game names have their own limit of 120, and a longer one is shortened instead of refused.
    QTest::newRow("200-character game") << ten << QString(200, QLatin1Char('g')) << ten
                                        << QString(120, QLatin1Char('g'));
}

void BugReporterTest::descriptionAndGameName()
{
    QFETCH(QString, description);
    QFETCH(QString, game);
    QFETCH(QString, sentDescription);
    QFETCH(QString, sentGame);
    QSignalSpy changed(m_reporter.get(), &BugReporter::changed);
    const QJsonObject report = sendAndTake(description, game);
    // Refused rows end here. The error is set without a request being made, and the changed signal
    // fires once for it.
    if (sentDescription.isEmpty()) {
        QCOMPARE(m_reporter->error(), QStringLiteral("Conte um pouco mais (pelo menos 10 letras)."));
        QCOMPARE(changed.count(), 1);
        QVERIFY(m_rig->server().requests().isEmpty());
        // The same refusal again changes nothing.
        m_reporter->send(QStringLiteral("other"), description, game, false, false);
        QCOMPARE(changed.count(), 1);
        return;
    }
    // An accepted description leaves no error behind, even where it or the game name was
    // shortened.
    QCOMPARE(m_reporter->error(), QString());
    QCOMPARE(report[QStringLiteral("description")].toString(), sentDescription);
    QCOMPARE(report.contains(QStringLiteral("gameName")), !sentGame.isEmpty());
    QCOMPARE(report[QStringLiteral("gameName")].toString(), sentGame);
}

void BugReporterTest::screenshotIsScaledAndDroppedOnceSent()
{
    QSignalSpy sent(m_reporter.get(), &BugReporter::sent);
    // Asked for without a picture: the report goes without one.
    QVERIFY(!sendAndTake(QStringLiteral("sem captura da tela"), {}, true).contains(QStringLiteral("screenshot")));

    m_reporter->setScreenshot(QVariant::fromValue(filledImage(1200, 700)));
    QVERIFY(m_reporter->hasScreenshot());
    // 1200 by 700 is within the size limit and must arrive with its dimensions untouched. The
    // accepted send then drops the picture, which the next check confirms.
    QCOMPARE(jpegOf(sendAndTake(QStringLiteral("com captura pequena"), {}, true)).size(), QSize(1200, 700));
    QVERIFY(!m_reporter->hasScreenshot());

    m_reporter->setScreenshot(QVariant::fromValue(filledImage(3200, 1800)));
    // Not asked for: kept for the next report.
    QVERIFY(!sendAndTake(QStringLiteral("sem pedir a captura")).contains(QStringLiteral("screenshot")));
    m_reporter->setScreenshot(QVariant::fromValue(filledImage(3200, 1800)));
    const QImage shot = jpegOf(sendAndTake(QStringLiteral("com captura grande"), {}, true));
    // Both sides are halved, 3200 to 1600 and 1800 to 900, so the 16:9 shape is kept.
    QCOMPARE(shot.size(), QSize(1600, 900));
    // RGB without alpha: the half-transparent fill arrives as an opaque colour.
    QVERIFY(!shot.hasAlphaChannel());

    // All four sends above were accepted, with or without a picture. The signal carries the id
    // from the service's reply, which is 4 for the fourth report on this fresh server.
    QCOMPARE(sent.count(), 4);
    QCOMPARE(sent.last().first().toInt(), 4);
    // Each accepted report reloads the earlier ones.
    QTRY_COMPARE(m_rig->server().requestsTo("GET", MinePath).size(), 4);
    // Polled separately from the request count, because a request is recorded before its reply has
    // reached the reporter and filled the list.
    QTRY_COMPARE(m_reporter->myReports().size(), 4);
}

void BugReporterTest::oversizedScreenshotIsLeftOut()
{
    // Noise does not compress: its JPEG is far above the limit.
    QImage noise(1600, 4000, QImage::Format_RGB32);
    // A fixed seed gives the same noise, and so the same JPEG size, on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        // Format_RGB32 stores one 32-bit value per pixel, so a row can be filled as an array of
        // quint32.
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = random.generate();
    }
    m_reporter->setScreenshot(QVariant::fromValue(noise));
    const QJsonObject report = sendAndTake(QStringLiteral("captura grande demais"), {}, true);
    // Checked first, since an empty object would pass the next check without any report having
    // been sent.
    QVERIFY(!report.isEmpty());
    QVERIFY(!report.contains(QStringLiteral("screenshot")));
    QCOMPARE(m_reporter->error(), QString());
}

void BugReporterTest::secondSendWhileGatheringIsIgnored()
{
    // Starts with no permits, so the collector stays blocked until the release below and holds the
    // reporter in its gathering phase. If the collector ran on the calling thread, the first send
    // would never return.
    QSemaphore gate;
    // Atomic because the collector raises it on another thread while the test reads it here.
    QAtomicInt calls = 0;
    m_reporter->setProcessCollector([&] {
        calls.fetchAndAddOrdered(1);
        gate.acquire();
        return QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("game.exe")}}};
    });
    QSignalSpy sent(m_reporter.get(), &BugReporter::sent);
    m_reporter->send(QStringLiteral("crash"), QStringLiteral("primeiro relato"), {}, true, false);
    QVERIFY(m_reporter->busy());
    // Asks for the process list too, so accepting this send would show up as a second collector
    // call or a second report.
    m_reporter->send(QStringLiteral("crash"), QStringLiteral("segundo relato"), {}, true, false);
    QTRY_COMPARE(calls.loadAcquire(), 1);
    // Runs the event loop for a while, giving a post that doesn't wait for the process list the
    // chance to show itself before the check for no requests.
    QTest::qWait(50);
    QVERIFY(m_rig->server().requests().isEmpty());
    gate.release();
    QTRY_COMPARE(sent.count(), 1);
    QVERIFY(!m_reporter->busy());
    QCOMPARE(calls.loadAcquire(), 1);
    const QList<QJsonObject> reports = m_rig->support().reports();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first()[QStringLiteral("description")].toString(), QStringLiteral("primeiro relato"));
    QCOMPARE(reports.first()[QStringLiteral("processes")].toArray().size(), 1);
}

// sentId is -1 where the sent signal must not fire, and 0 where it fires without a usable id. The
// status decides success, not the body: each 200 row counts as accepted, even with an id given as
// a string or a body that isn't JSON.
void BugReporterTest::failedPost_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("sentId");
    QTest::newRow("500 with its text") << ScriptedReply::error(500, QStringLiteral("server_error"))
                                       << QStringLiteral("server_error") << -1;
    QTest::newRow("signed out (401)") << ScriptedReply::error(401, QStringLiteral("unauthorized"))
                                      << QStringLiteral("unauthorized") << -1;
    QTest::newRow("no answer") << ScriptedReply::closeWithoutReply()
                               << QStringLiteral("Sem conexão com o servidor. Tente de novo em instantes.") << -1;
    QTest::newRow("accepted without id") << ScriptedReply::json(200, QJsonObject{}) << QString() << 0;
    QTest::newRow("id of the wrong type")
        << ScriptedReply::json(200, QJsonObject{{QStringLiteral("id"), QStringLiteral("12")}}) << QString() << 0;
    QTest::newRow("not JSON") << ScriptedReply::raw(200, "ok", "text/plain") << QString() << 0;
}

void BugReporterTest::failedPost()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, error);
    QFETCH(int, sentId);
    m_rig->server().script("POST", ReportsPath, reply, ServiceStandIn::Repeat::Always);
    m_reporter->setScreenshot(QVariant::fromValue(filledImage(100, 100)));
    QSignalSpy sent(m_reporter.get(), &BugReporter::sent);
    m_reporter->send(QStringLiteral("other"), QStringLiteral("nada funciona hoje"), {}, false, true);
    // The plain QTRY_VERIFY gives up after 5 seconds by default; this wait allows 20.
    QTRY_VERIFY_WITH_TIMEOUT(!m_reporter->busy(), 20000);
    QCOMPARE(m_reporter->error(), error);
    // Folds "no signal" into -1 so one column covers both outcomes. For the 500 row the spy is
    // empty and gives -1; for the reply without an id it holds one signal with 0.
    QCOMPARE(sent.isEmpty() ? -1 : sent.first().first().toInt(), sentId);
    // A failure keeps the picture for the next try.
    QCOMPARE(m_reporter->hasScreenshot(), sentId < 0);
    if (sentId < 0) {
        // Created after the failure so that it counts only the clearing. The first call removes
        // the error and signals; the second finds none and stays silent.
        QSignalSpy changed(m_reporter.get(), &BugReporter::changed);
        m_reporter->clearError();
        m_reporter->clearError();
        QCOMPARE(changed.count(), 1);
    }
}

void BugReporterTest::earlierReports()
{
    const QJsonArray earlier{
        QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("category"), QStringLiteral("crash")},
                    {QStringLiteral("status"), QStringLiteral("resolved")}, {QStringLiteral("reply"), QStringLiteral("ok")}},
        QStringLiteral("not a report"),
    };
    // Stored under the token the rig signs in with. The second entry is a plain string, which the
    // reporter must skip, leaving one report out of two entries.
    m_rig->support().setEarlierReports(QStringLiteral("qv_test"), earlier);
    QSignalSpy changed(m_reporter.get(), &BugReporter::myReportsChanged);
    m_reporter->loadMine();
    QVERIFY(m_reporter->loadingMine());
    QTRY_VERIFY(!m_reporter->loadingMine());
    // One load signals twice: loadingMine turns true at the start and false again at the end.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(m_reporter->myReports().size(), 1);
    QCOMPARE(m_reporter->myReports().first().toMap().value(QStringLiteral("reply")).toString(), QStringLiteral("ok"));

    // Failures keep the list.
    for (const ScriptedReply& failure : {ScriptedReply::error(500, QStringLiteral("x")),
                                         ScriptedReply::error(401, QStringLiteral("unauthorized"))}) {
        m_rig->server().script("GET", MinePath, failure, ServiceStandIn::Repeat::Once);
        m_reporter->loadMine();
        QTRY_VERIFY(!m_reporter->loadingMine());
        QCOMPARE(m_reporter->myReports().size(), 1);
    }
    // An answer without "reports", or with something else there, empties it.
    for (const QJsonObject& body : {QJsonObject{}, QJsonObject{{QStringLiteral("reports"), 5}}}) {
        m_rig->server().script("GET", MinePath, ScriptedReply::json(200, body), ServiceStandIn::Repeat::Once);
        m_reporter->loadMine();
        QTRY_VERIFY(!m_reporter->loadingMine());
        QVERIFY(m_reporter->myReports().isEmpty());
        // Fills the list again, so that the next round starts with one report and its emptiness
        // check proves something.
        m_reporter->loadMine();
        QTRY_COMPARE(m_reporter->myReports().size(), 1);
    }
}

void BugReporterTest::signOutForgetsTheReports()
{
    m_rig->support().setEarlierReports(
        QStringLiteral("qv_test"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("reply"), QStringLiteral("só seu")}}});
    m_reporter->loadMine();
    QTRY_COMPARE(m_reporter->myReports().size(), 1);

    // A fetch of the old account still under way when it signs out.
    m_rig->server().script("GET", MinePath,
                           ScriptedReply::json(200, QJsonObject{{QStringLiteral("reports"),
                                                                 QJsonArray{QJsonObject{{QStringLiteral("id"), 1}}}}})
                               .withDelay(std::chrono::milliseconds(200)),
                           ServiceStandIn::Repeat::Once);
    m_reporter->loadMine();
    // Created after loadMine() has begun, so the signal for the start of loading isn't counted and
    // the single one expected below belongs to forgetAccount().
    QSignalSpy changed(m_reporter.get(), &BugReporter::myReportsChanged);
    m_reporter->forgetAccount();
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_reporter->myReports().isEmpty());
    QVERIFY(!m_reporter->loadingMine());
    // Waits until the client has no request pending, which takes the delayed reply out of play.
    // The list must still be empty afterwards: a late answer for the old account may not fill it.
    QVERIFY(m_rig->settle());
    QVERIFY(m_reporter->myReports().isEmpty());

    // The next account's failed fetch shows nothing of the previous one.
    m_rig->client().setToken(QStringLiteral("qv_other"));
    m_rig->server().script("GET", MinePath, ScriptedReply::error(500, QStringLiteral("x")), ServiceStandIn::Repeat::Once);
    m_reporter->loadMine();
    QTRY_VERIFY(!m_reporter->loadingMine());
    QVERIFY(m_reporter->myReports().isEmpty());
}

void BugReporterTest::snapshotKeys()
{
    DiagnosticSources sources;
    DiagnosticSources::Connection conn;
    conn.gameName = QStringLiteral("Valorant");
    // Captures conn by reference, so the changes made to it further down reach the second snapshot
    // without setting the source again.
    sources.connection = [&] { return conn; };
    // The values come out as servidorDoJogo, pelaRota, pingDiretoMs and pingDoJogoMs. The -2 must
    // pass through unchanged and not be folded into the -1 used elsewhere for no value.
    sources.gameServer = [] { return DiagnosticSources::GameServer{QStringLiteral("198.18.0.7:7000"), true, -2, 41}; };
    sources.runningGame = [] { return DiagnosticSources::RunningGame{QStringLiteral("CS2"), QStringLiteral("cs2")}; };
    sources.autoSwitch = [] { return DiagnosticSources::AutoSwitch{true, QStringLiteral("direto é melhor")}; };
    sources.loadedRoutes = [] { return 12; };

    QJsonObject idle = buildDiagnosticSnapshot(sources);
    QCOMPARE(idle.size(), 18);
    // With no session game set, the session's game falls back to the connection's gameName. Once
    // sessionGame is filled in below, the two keys differ: Apex Legends for the session, Valorant
    // on screen.
    QCOMPARE(idle[QStringLiteral("jogoDaSessao")].toString(), QStringLiteral("Valorant"));
    QCOMPARE(idle[QStringLiteral("jogoNaTela")].toString(), QStringLiteral("Valorant"));
    QCOMPARE(idle[QStringLiteral("pingRotaMs")].toInt(), -1);
    QCOMPARE(idle[QStringLiteral("pingDiretoMs")].toInt(), -2);
    QCOMPARE(idle[QStringLiteral("pingDoJogoMs")].toInt(), 41);
    QCOMPARE(idle[QStringLiteral("servidorDoJogo")].toString(), QStringLiteral("198.18.0.7:7000"));
    QCOMPARE(idle[QStringLiteral("pelaRota")].toBool(), true);
    QCOMPARE(idle[QStringLiteral("jogoAberto")].toString(), QStringLiteral("CS2"));
    QCOMPARE(idle[QStringLiteral("processoDoJogo")].toString(), QStringLiteral("cs2"));
    QCOMPARE(idle[QStringLiteral("conexaoAutomatica")].toBool(), true);
    QCOMPARE(idle[QStringLiteral("notaAutomatica")].toString(), QStringLiteral("direto é melhor"));
    QCOMPARE(idle[QStringLiteral("rotasCarregadas")].toInt(), 12);

    conn.connected = true;
    conn.sessionGame = QStringLiteral("Apex Legends");
    conn.routeLabel = QStringLiteral("São Paulo, BR");
    conn.pingMs = 23;
    conn.avgPingMs = 25;
    conn.jitterMs = 2;
    conn.lossPct = 0;
    conn.elapsedSec = 95;
    conn.error = QStringLiteral("Relay caiu");
    const QJsonObject busy = buildDiagnosticSnapshot(sources);
    // One key more than the idle snapshot's 18, now that the connection has an error to report.
    QCOMPARE(busy.size(), 19);
    QCOMPARE(busy[QStringLiteral("jogoDaSessao")].toString(), QStringLiteral("Apex Legends"));
    QCOMPARE(busy[QStringLiteral("jogoNaTela")].toString(), QStringLiteral("Valorant"));
    QCOMPARE(busy[QStringLiteral("erroDaConexao")].toString(), QStringLiteral("Relay caiu"));
    QCOMPARE(busy[QStringLiteral("rota")].toString(), QStringLiteral("São Paulo, BR"));
    QCOMPARE(busy[QStringLiteral("sessaoSeg")].toInt(), 95);
    QCOMPARE(busy[QStringLiteral("perdaPct")].toInt(), 0);

    // Nothing to read: every key with its "nothing" value, none missing.
    const QJsonObject empty = buildDiagnosticSnapshot({});
    QCOMPARE(empty.size(), 18);
    // Compared as JSON values because toInt() and toString() turn a missing key into 0 or an empty
    // string, which would hide its absence.
    QCOMPARE(empty[QStringLiteral("rotasCarregadas")], QJsonValue(0));
    QCOMPARE(empty[QStringLiteral("pingMedioMs")], QJsonValue(-1));
    QCOMPARE(empty[QStringLiteral("jogoDaSessao")], QJsonValue(QString()));
}

// QCoreApplication is enough here, as QImage works without a GUI application.
QUORVEL_SANDBOXED_TEST_MAIN(BugReporterTest, QCoreApplication)
#include "tst_bugreporter.moc"

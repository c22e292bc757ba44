// The report flow on the real window under the test command's display: the
// program, signed in to the service stand-in, grabs its window, and the
// service receives the report with a JPEG of it that is at most 1600 pixels
// wide and not blank. The picture is kept with the test output.
#include "AuthEndpoints.h"
#include "HarnessProcess.h"
#include "InstanceSuffix.h"
#include "ServiceStandIn.h"
#include "SupportEndpoints.h"

#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QSet>
#include <QTest>

namespace {

bool hasLine(HarnessProcess& run, const QString& prefix)
{
    const QStringList lines = run.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(prefix); });
}

} // namespace

class TestReportScreenshot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowArrivesWithTheReport();
};

void TestReportScreenshot::windowArrivesWithTheReport()
{
    ServiceStandIn standIn;
    QVERIFY(standIn.listen());
    AuthEndpoints accounts(standIn);
    SupportEndpoints* support = SupportEndpoints::install(standIn);

    QTemporaryDir config;
    const InstanceSuffix suffix;
    QProcessEnvironment env = HarnessProcess::environment(config.path(), suffix.text());
    if (env.contains(QStringLiteral("DISPLAY")))
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("QUORVEL_API_URL"), standIn.baseUrl());
    env.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_EMAIL"), AuthEndpoints::demoEmail());
    env.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_PASSWORD"), AuthEndpoints::demoPassword());

    // The stand-in answers from this thread's event loop: wait by turning it.
    HarnessProcess run(env);
    run.start({});
    QTRY_VERIFY_WITH_TIMEOUT(hasLine(run, QStringLiteral("authenticated=1")), 20000);
    // The window's first frames may still be blank while the scene graph warms up.
    QTest::qWait(500);
    run.process().write("report A tela congela quando abro o jogo\n");
    QTRY_VERIFY_WITH_TIMEOUT(hasLine(run, QStringLiteral("report-")), 20000);
    QVERIFY2(hasLine(run, QStringLiteral("report-sent ")), qPrintable(run.lines().join(QLatin1Char('\n'))));
    run.process().write("quit\n");
    QTRY_VERIFY_WITH_TIMEOUT(run.process().state() == QProcess::NotRunning, 15000);
    QCOMPARE(run.lines().filter(QStringLiteral("qml-warning")), QStringList());

    QCOMPARE(support->reports().size(), 1);
    const QJsonObject shot = support->reports().first()[QStringLiteral("screenshot")].toObject();
    QCOMPARE(shot[QStringLiteral("type")].toString(), QStringLiteral("image/jpeg"));
    const QByteArray jpeg = QByteArray::fromBase64(shot[QStringLiteral("data")].toString().toLatin1(),
                                                   QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(jpeg.startsWith("\xff\xd8"));
    const QString path = QDir(QStringLiteral(QUORVEL_SCREENSHOT_DIR)).filePath(QStringLiteral("report-screenshot.jpg"));
    QDir().mkpath(QFileInfo(path).path());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
    saved.write(jpeg);
    saved.close();

    const QImage image = QImage::fromData(jpeg, "JPG");
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= 1600);
    QVERIFY(image.width() >= 960);
    // JPEG blurs colours, so "not blank" is many distinct colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() > 20, "the window arrived blank");
}

QTEST_GUILESS_MAIN(TestReportScreenshot)
#include "tst_report_screenshot.moc"

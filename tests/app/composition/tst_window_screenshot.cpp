// Opens the real window on the display the test command provides (Xvfb) and
// keeps a screenshot of it for people to look at.
#include "HarnessProcess.h"
#include "InstanceSuffix.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QTest>

class TestWindowScreenshot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowIsDrawn();
};

void TestWindowScreenshot::windowIsDrawn()
{
    QTemporaryDir config;
    const InstanceSuffix suffix;
    QProcessEnvironment env = HarnessProcess::environment(config.path(), suffix.text());
    // The display the test command started; offscreen only when there is none.
    if (env.contains(QStringLiteral("DISPLAY")))
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QString path = QDir(QStringLiteral(QUORVEL_SCREENSHOT_DIR)).filePath(QStringLiteral("main-window.png"));
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    env.insert(QStringLiteral("QUORVEL_HARNESS_SCREENSHOT"), path);

    HarnessProcess run(env);
    run.start({});
    QCOMPARE(run.waitForLine(QStringLiteral("screenshot")), QStringLiteral("screenshot saved"));
    QCOMPARE(run.waitForExit(), 0);
    QCOMPARE(run.lines().filter(QStringLiteral("qml-warning")), QStringList());

    const QImage image(path);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 960 && image.height() >= 640);
    // The sign-in page over its wall of covers: many colours, and the dark
    // shade behind the form at the left.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() > 2, "the window was drawn blank");
    const QRgb shade = image.pixel(8, image.height() / 2);
    QVERIFY2(qRed(shade) < 0x20 && qGreen(shade) < 0x20 && qBlue(shade) < 0x30,
        qPrintable(QStringLiteral("the form's side is not dark: #%1").arg(shade & 0xffffff, 6, 16, QLatin1Char('0'))));
}

QTEST_GUILESS_MAIN(TestWindowScreenshot)
#include "tst_window_screenshot.moc"

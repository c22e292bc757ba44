// The real window run by the entry harness: what closing it means under each
// close action, with and without a tray host, a hidden start, a second start
// bringing it back, a drag on its title bar, and its icon as the desktop
// reads it.
#include "HarnessProcess.h"
#include "InstanceSuffix.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <optional>

class TestWindowShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void closeActionWithoutTrayHost_data();
    void closeActionWithoutTrayHost();
    void hiddenStartWithoutTrayHostMinimises();
    void titleBarDragMovesTheWindow();
    void theDesktopReadsTheWindowsIcon();
    void trayHostHidesAndShows();

private:
    void writeCloseAction(const QString& action) const;
    QProcessEnvironment environment() const { return HarnessProcess::environment(m_config.path(), m_suffix->text()); }

    QTemporaryDir m_config;
    std::optional<InstanceSuffix> m_suffix;
};

namespace {

void send(HarnessProcess& run, const QByteArray& command)
{
    run.process().write(command + '\n');
}

// Whatever our QML said, once the run is over.
QStringList qmlWarnings(HarnessProcess& run)
{
    return run.lines().filter(QStringLiteral("qml-warning"));
}

// What the tray itself complained of: an icon shown before it had a picture.
QStringList trayWarnings(HarnessProcess& run)
{
    return run.errorOutput().split(QLatin1Char('\n')).filter(QStringLiteral("QSystemTrayIcon"));
}

} // namespace

void TestWindowShell::init()
{
    QVERIFY(m_config.isValid());
    m_suffix.emplace();
}

void TestWindowShell::writeCloseAction(const QString& action) const
{
    QDir().mkpath(m_config.filePath(QStringLiteral("Quorvel")));
    QFile file(m_config.filePath(QStringLiteral("Quorvel/Quorvel.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[ui]\ncloseAction=" + action.toUtf8() + "\n");
}

void TestWindowShell::closeActionWithoutTrayHost_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("afterClose");
    QTest::addColumn<bool>("quits");

    QTest::newRow("quit ends the program") << "quit" << QString() << true;
    // Hidden, the window could come back only through a second start.
    QTest::newRow("tray minimises") << "tray" << "window minimized" << false;
    QTest::newRow("ask leaves the window where it is") << "ask" << QString() << false;
}

void TestWindowShell::closeActionWithoutTrayHost()
{
    QFETCH(QString, action);
    QFETCH(QString, afterClose);
    QFETCH(bool, quits);
    writeCloseAction(action);

    HarnessProcess run(environment());
    run.start({});
    QCOMPARE(run.waitForLine(QStringLiteral("tray-host")), QStringLiteral("tray-host 0"));
    QVERIFY(!run.waitForLine(QStringLiteral("ready")).isEmpty());
    send(run, "close");
    if (quits) {
        QCOMPARE(run.waitForExit(), 0);
        QCOMPARE(qmlWarnings(run), QStringList());
        return;
    }
    if (!afterClose.isEmpty())
        QVERIFY2(!run.waitForLine(afterClose).isEmpty(), qPrintable(run.lines().join('\n')));
    // Whatever closing did, the program goes on and a second start brings the window back.
    send(run, "show");
    if (!afterClose.isEmpty())
        QVERIFY(!run.waitForLine(QStringLiteral("window shown")).isEmpty());
    QVERIFY2(run.lines().filter(QStringLiteral("window hidden")).isEmpty(),
             "the window was hidden with no tray icon to bring it back");
    send(run, "quit");
    QCOMPARE(run.waitForExit(), 0);
    QCOMPARE(qmlWarnings(run), QStringList());
}

void TestWindowShell::hiddenStartWithoutTrayHostMinimises()
{
    HarnessProcess run(environment());
    run.start({QStringLiteral("--minimized")});
    QCOMPARE(run.waitForLine(QStringLiteral("ready")), QStringLiteral("ready startHidden=1 visible=1 window=minimized"));
    send(run, "show");
    QVERIFY(!run.waitForLine(QStringLiteral("window shown")).isEmpty());
    send(run, "quit");
    QCOMPARE(run.waitForExit(), 0);
    QCOMPARE(qmlWarnings(run), QStringList());
    QCOMPARE(trayWarnings(run), QStringList());
}

void TestWindowShell::titleBarDragMovesTheWindow()
{
    QProcessEnvironment env = environment();
    // The display the test command started, which has no window manager, so
    // the bar moves the window itself; offscreen only when there is none.
    if (env.contains(QStringLiteral("DISPLAY")))
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    HarnessProcess run(env);
    run.start({});
    QVERIFY(!run.waitForLine(QStringLiteral("ready")).isEmpty());
    send(run, "drag 60 -25");
    QCOMPARE(run.waitForLine(QStringLiteral("dragged")), QStringLiteral("dragged 60 -25"));
    send(run, "quit");
    QCOMPARE(run.waitForExit(), 0);
    QCOMPARE(qmlWarnings(run), QStringList());
}

// The development build's window on the display of the test command: its
// icon property, as xprop reads it, holds the program's picture at the small
// sizes a panel shows (the built-in one, or an installed theme's).
void TestWindowShell::theDesktopReadsTheWindowsIcon()
{
    QProcessEnvironment env = environment();
    if (!env.contains(QStringLiteral("DISPLAY")))
        QSKIP("needs the display of the test command (scripts/test.sh starts one)");
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    HarnessProcess run(env);
    run.start({});
    QVERIFY(!run.waitForLine(QStringLiteral("ready")).isEmpty());
    send(run, "winid");
    const QString id = run.waitForLine(QStringLiteral("winid ")).mid(6);
    QVERIFY(!id.isEmpty());

    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_ICON")});
    QVERIFY2(xprop.waitForFinished(10000) && xprop.exitCode() == 0, xprop.readAllStandardError().constData());
    const QString read = QString::fromUtf8(xprop.readAllStandardOutput());
    for (const char* size : {"16 x 16", "32 x 32", "48 x 48"})
        QVERIFY2(read.contains(QStringLiteral("Icon (%1)").arg(QLatin1String(size))), qPrintable(read.left(300)));
    send(run, "quit");
    QCOMPARE(run.waitForExit(), 0);
    QCOMPARE(qmlWarnings(run), QStringList());
}

void TestWindowShell::trayHostHidesAndShows()
{
    writeCloseAction(QStringLiteral("tray"));
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    HarnessProcess run(env);
    // A display of its own with an XEmbed tray on it.
    run.start({QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1000x24 -nolisten tcp"),
               QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("trayer >/dev/null 2>&1 & sleep 1; exec \"$0\" \"$@\""), HarnessProcess::harnessPath(),
               QStringLiteral("--minimized")},
              QStringLiteral("xvfb-run"));
    QCOMPARE(run.waitForLine(QStringLiteral("tray-host")), QStringLiteral("tray-host 1"));
    QCOMPARE(run.waitForLine(QStringLiteral("ready")), QStringLiteral("ready startHidden=1 visible=0 window=hidden"));

    send(run, "show");
    QVERIFY(!run.waitForLine(QStringLiteral("window shown")).isEmpty());
    send(run, "close");
    QVERIFY(!run.waitForLine(QStringLiteral("window hidden")).isEmpty());
    QVERIFY(run.lines().filter(QStringLiteral("window minimized")).isEmpty());
    send(run, "quit");
    QCOMPARE(run.waitForExit(), 0);
    QCOMPARE(qmlWarnings(run), QStringList());
    QCOMPARE(trayWarnings(run), QStringList());
}

QTEST_GUILESS_MAIN(TestWindowShell)
#include "tst_window_shell.moc"

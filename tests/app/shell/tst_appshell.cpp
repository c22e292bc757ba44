#include "shell/AppShell.h"

#include <QDesktopServices>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

// Stands for the desktop's browser: keeps every address handed to it.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class TestAppShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serverName_data();
    void serverName();
    void laterStartInSameProcessIsRefusedAndShows();
    void everyConnectionAsksToShow();
    void listeningInstanceWithoutGuardStillWins();
    void openUrlHandsTheAddressToTheDesktop();
    void theTrayIsAskedAgainOnEachCheck();

private:
    static AppShell::Names uniqueNames()
    {
        const QString id = QUuid::createUuid().toString(QUuid::Id128).left(12);
        return {{QStringLiteral("Global\\shell-test-") + id, QStringLiteral("Local\\shell-test-") + id},
                QStringLiteral("shell-test-") + id};
    }
};

void TestAppShell::serverName_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");
    // SHA-1 of "", "alice" and "ana.lúcia" (UTF-8), first 12 hex digits.
    QTest::newRow("no user name") << "" << "quorvel-instance-da39a3ee5e6b";
    QTest::newRow("lower case") << "alice" << "quorvel-instance-522b276a356b";
    QTest::newRow("ASCII letters fold") << "ALICE" << "quorvel-instance-522b276a356b";
    QTest::newRow("other letters stay") << QString::fromUtf8("ANA.LÚCIA")
                                        << AppShell::serverNameFor(QString::fromUtf8("ana.lÚcia"));
}

void TestAppShell::serverName()
{
    QFETCH(QString, user);
    QFETCH(QString, expected);
    QCOMPARE(AppShell::serverNameFor(user), expected);
}

void TestAppShell::laterStartInSameProcessIsRefusedAndShows()
{
    const AppShell::Names names = uniqueNames();
    AppShell first(names);
    QSignalSpy shown(&first, &AppShell::showRequested);
    QVERIFY(first.acquireSingleInstance());

    AppShell second(names);
    QVERIFY(!second.acquireSingleInstance());
    QTRY_COMPARE(shown.count(), 1);
}

void TestAppShell::everyConnectionAsksToShow()
{
    const AppShell::Names names = uniqueNames();
    AppShell shell(names);
    QSignalSpy shown(&shell, &AppShell::showRequested);
    QVERIFY(shell.acquireSingleInstance());

    // Two clients connect before the event loop sees either; the bytes sent do not matter.
    QLocalSocket a;
    QLocalSocket b;
    a.connectToServer(names.server);
    b.connectToServer(names.server);
    QVERIFY(a.waitForConnected(1000));
    QVERIFY(b.waitForConnected(1000));
    a.write("anything");
    a.flush();
    QTRY_COMPARE(shown.count(), 2);
}

void TestAppShell::listeningInstanceWithoutGuardStillWins()
{
    // A guard name that cannot be made leaves the socket probe to decide.
    AppShell::Names names = uniqueNames();
    AppShell first(names);
    QSignalSpy shown(&first, &AppShell::showRequested);
    QVERIFY(first.acquireSingleInstance());

    names.guards = {QStringLiteral("no scope prefix")};
    AppShell second(names);
    QVERIFY(!second.acquireSingleInstance());
    QTRY_COMPARE(shown.count(), 1);
}

void TestAppShell::openUrlHandsTheAddressToTheDesktop()
{
    UrlRecorder browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    AppShell shell(uniqueNames());
    shell.openUrl(QStringLiteral("https://quorvel.test/dashboard/indicacoes?from=app"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QCOMPARE(browser.opened.size(), 1);
    QCOMPARE(browser.opened.first().toString(), QStringLiteral("https://quorvel.test/dashboard/indicacoes?from=app"));
}

// A panel's tray may come or go while the program runs: each check asks the
// desktop again, and only a change is signalled.
void TestAppShell::theTrayIsAskedAgainOnEachCheck()
{
    bool tray = false;
    AppShell shell(uniqueNames(), [&tray] { return tray; });
    QSignalSpy changed(&shell, &AppShell::trayAvailableChanged);
    QVERIFY(!shell.trayAvailable());
    shell.checkTray();
    QCOMPARE(changed.count(), 0);
    tray = true;
    shell.checkTray();
    QVERIFY(shell.trayAvailable());
    QCOMPARE(changed.count(), 1);
    // Without a graphical application there is no desktop to ask.
    QVERIFY(!AppShell(uniqueNames()).trayAvailable());
}

QTEST_GUILESS_MAIN(TestAppShell)
#include "tst_appshell.moc"

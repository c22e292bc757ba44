#include "shell/AppShell.h"
#include "shell/TrayText.h"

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
    void trayTextsFitAPanel_data();
    void trayTextsFitAPanel();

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

// A tunnel's reason runs to a paragraph; given as it is, the tray's menu line
// and tooltip were one line some 1500 pixels wide. The menu line is cut short
// (at a word where one ends near the cut); the tooltip keeps the whole text,
// broken between words into lines of a sane length.
void TestAppShell::trayTextsFitAPanel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("menuLine");
    QTest::addColumn<QStringList>("tooltipLines");

    const QString shortText = QStringLiteral("Rota desligada: Prompt refused.");
    QTest::newRow("short, as it stands") << shortText << shortText << QStringList{shortText};
    QTest::newRow("a reason's paragraph")
        << QString::fromUtf8("Rota desligada: o sluicer não pôde abrir a captura: sem permissão de administrador. "
                             "O pedido de senha foi recusado ou fechado; ligue a rota de novo e aceite o pedido, "
                             "ou rode o Quorvel numa sessão com um agente do polkit.")
        << QString::fromUtf8("Rota desligada: o sluicer não pôde abrir a captura: sem\u2026")
        << QStringList{QString::fromUtf8("Rota desligada: o sluicer não pôde abrir a captura: sem"),
                       QString::fromUtf8("permissão de administrador. O pedido de senha foi recusado"),
                       QString::fromUtf8("ou fechado; ligue a rota de novo e aceite o pedido, ou rode"),
                       QString::fromUtf8("o Quorvel numa sessão com um agente do polkit.")};
    // A word longer than a line (a path) is broken inside it.
    const QString folders = QStringLiteral("/opt/quorvel/").repeated(8);
    const QString path = QStringLiteral("Rota desligada: ") + folders + QStringLiteral("bin/sluicer ausente");
    QTest::newRow("one long word")
        << path << path.left(TrayText::MenuLineChars - 1) + QChar(0x2026)
        << QStringList{QStringLiteral("Rota desligada:"), folders.left(60),
                       folders.mid(60) + QStringLiteral("bin/sluicer"), QStringLiteral("ausente")};
    QTest::newRow("lines of its own")
        << QString::fromUtf8("Quorvel — rota desligada:\nPrompt refused.")
        << QString::fromUtf8("Quorvel — rota desligada: Prompt refused.")
        << QStringList{QString::fromUtf8("Quorvel — rota desligada:"), QStringLiteral("Prompt refused.")};
    // Never between the halves of a character outside the basic plane.
    const QString xs(TrayText::MenuLineChars - 2, QLatin1Char('x'));
    const QString wide = xs + QString::fromUtf8("\U0001F3AE") + QStringLiteral("yyyy");
    QTest::newRow("a wide character at the cut")
        << wide << xs + QChar(0x2026)
        << QStringList{xs.left(60), xs.mid(60) + QString::fromUtf8("\U0001F3AE") + QStringLiteral("yyyy")};
}

void TestAppShell::trayTextsFitAPanel()
{
    QFETCH(QString, text);
    QFETCH(QString, menuLine);
    QFETCH(QStringList, tooltipLines);
    const AppShell shell(uniqueNames(), [] { return true; });

    const QString line = shell.trayMenuLine(text);
    QCOMPARE(line, menuLine);
    QVERIFY(line.size() <= TrayText::MenuLineChars);
    const QString tooltip = shell.trayTooltip(text);
    QCOMPARE(tooltip.split(QLatin1Char('\n')), tooltipLines);
    for (const QString& each : tooltipLines)
        QVERIFY2(each.size() <= TrayText::TooltipLineChars, qPrintable(each));
}

QTEST_GUILESS_MAIN(TestAppShell)
#include "tst_appshell.moc"

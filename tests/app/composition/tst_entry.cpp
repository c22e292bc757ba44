/*
 * Runs the harness program as separate child processes and judges it from outside, by the lines it
 * prints, its exit code and the files it leaves behind. Each case builds an environment from the
 * shared config directory and its own instance suffix, starts one or two processes with it, and
 * waits for a "ready" line before going on where a running window is expected. Processes started
 * within one case share that suffix, so they meet as instances of the same program. Cases that
 * leave an instance running ask it to quit and then check that it ended with 0.
 */
#include "HarnessProcess.h"
#include "InstanceSuffix.h"
#include "shell/AppShell.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include <QDir>
#include <QTest>

#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void exitCodes_data();
    void exitCodes();
    void startHidden_data();
    void startHidden();
    void secondStartShowsTheFirst();
    void twoStartsAtOnceLeaveOneInstance();
    void staleSocketDoesNotBlockTheShowChannel();
    void keepsItsFilesBelowTheBaseDirectories();

private:
    // Valid only once init() has filled m_suffix. Repeated calls within a case give the same path
    // and suffix, which is what lets a second process find the first.
    QProcessEnvironment environment() const { return HarnessProcess::environment(m_config.path(), m_suffix->text()); }

    // One directory for the whole run, while the suffix below is replaced for each case.
    QTemporaryDir m_config;
    std::optional<InstanceSuffix> m_suffix;
};

// Qt Test calls this before every test function and again for every data row, so rows of one table
// do not share a suffix.
void TestEntry::init()
{
    QVERIFY(m_config.isValid());
    m_suffix.emplace();
}

void TestEntry::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("quitBySignal");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expectedLine");

    QTest::newRow("deep-clean answers before any application object")
        << QStringList{"--deep-clean", "/tmp/x.token", "--token", "ab"} << QString() << false << 7
        << "deep-clean app=no args=--deep-clean /tmp/x.token --token ab";
    QTest::newRow("a token without the mode starts normally")
        << QStringList{"--token", "ab"} << QString() << true << 0 << "ready";
    // An exit status keeps only the low eight bits, so -1 arrives as 255. The empty expected line
    // makes exitCodes() check that "ready" was never printed.
    QTest::newRow("missing window ends with -1")
        << QStringList{} << "qrc:/qt/qml/Quorvel/Missing.qml" << false << 255 << QString();
    QTest::newRow("normal run ends with 0 after quit")
        << QStringList{} << QString() << true << 0 << "ready";
}

void TestEntry::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, window);
    QFETCH(bool, quitBySignal);
    QFETCH(int, exitCode);
    QFETCH(QString, expectedLine);

    QProcessEnvironment env = environment();
    if (!window.isEmpty())
        env.insert(QStringLiteral("QUORVEL_HARNESS_WINDOW"), window);
    HarnessProcess run(env);
    run.start(arguments);
    if (!expectedLine.isEmpty())
        QVERIFY2(!run.waitForLine(expectedLine).isEmpty(), qPrintable(run.lines().join('\n')));
    // Comes after the wait for the expected line, so the request to quit reaches a program that
    // has already reported its start.
    if (quitBySignal)
        run.terminate();
    QCOMPARE(run.waitForExit(), exitCode);
    if (expectedLine.isEmpty())
        QVERIFY(run.lines().filter(QStringLiteral("ready")).isEmpty());
}

void TestEntry::startHidden_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("ready");
    // No tray host here (offscreen), so a hidden start minimises the window instead.
    QTest::newRow("exact word") << "--minimized" << "ready startHidden=1 visible=1 window=minimized";
    // The word is matched by exact case: in capitals it counts as any other argument, giving
    // startHidden=0 and a shown window.
    QTest::newRow("other letter case") << "--MINIMIZED" << "ready startHidden=0 visible=1 window=shown";
    QTest::newRow("absent") << "--other" << "ready startHidden=0 visible=1 window=shown";
}

void TestEntry::startHidden()
{
    QFETCH(QString, argument);
    QFETCH(QString, ready);
    HarnessProcess run(environment());
    run.start({argument});
    QCOMPARE(run.waitForLine(QStringLiteral("ready")), ready);
    run.terminate();
    QCOMPARE(run.waitForExit(), 0);
}

void TestEntry::secondStartShowsTheFirst()
{
    HarnessProcess first(environment());
    first.start({QStringLiteral("--minimized")});
    QCOMPARE(first.waitForLine(QStringLiteral("ready")), QStringLiteral("ready startHidden=1 visible=1 window=minimized"));

    HarnessProcess second(environment());
    second.start({});
    // Nothing asks the second process to quit; it has to end by itself.
    QCOMPARE(second.waitForExit(), 0);
    QVERIFY(second.lines().filter(QStringLiteral("ready")).isEmpty());

    // The window's own handler runs first, so it is visible by the time the harness hears of it.
    QCOMPARE(first.waitForLine(QStringLiteral("show-requested")), QStringLiteral("show-requested visible=1"));
    QVERIFY(!first.waitForLine(QStringLiteral("window shown")).isEmpty());
    first.terminate();
    QCOMPARE(first.waitForExit(), 0);
    // Counted after the exit, when no more lines can come: one second start must give exactly one
    // request.
    QCOMPARE(first.lines().filter(QStringLiteral("show-requested")).size(), 1);
}

void TestEntry::twoStartsAtOnceLeaveOneInstance()
{
    // Either process may win the race, so the case assumes no order and sorts them out by state
    // afterwards.
    HarnessProcess a(environment());
    HarnessProcess b(environment());
    a.start({});
    b.start({});
    // One of them exits with 0 without a window; the other runs.
    QTRY_VERIFY_WITH_TIMEOUT(a.process().state() == QProcess::NotRunning
                                 || b.process().state() == QProcess::NotRunning,
                             15000);
    HarnessProcess& gone = a.process().state() == QProcess::NotRunning ? a : b;
    HarnessProcess& running = &gone == &a ? b : a;
    QCOMPARE(gone.waitForExit(), 0);
    QVERIFY(gone.lines().filter(QStringLiteral("ready")).isEmpty());
    QVERIFY(!running.waitForLine(QStringLiteral("ready")).isEmpty());
    running.terminate();
    QCOMPARE(running.waitForExit(), 0);
}

void TestEntry::staleSocketDoesNotBlockTheShowChannel()
{
    // What a crashed instance leaves: a socket file nobody listens on.
    const QString name = AppShell::defaultNames().server + m_suffix->text();
    const QByteArray path = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because the path needs a terminating zero; the zeroed struct supplies it, as
    // only the path's own bytes are copied.
    QVERIFY(static_cast<size_t>(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    // Binding creates the socket file. Without a listen() call nobody can connect to it, and
    // closing the descriptor does not remove the file.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    QVERIFY(QFile::exists(QString::fromLocal8Bit(path)));

    HarnessProcess first(environment());
    first.start({});
    QVERIFY(!first.waitForLine(QStringLiteral("ready")).isEmpty());
    HarnessProcess second(environment());
    second.start({});
    QCOMPARE(second.waitForExit(), 0);
    // The exit code of the second process alone would not show that its request arrived; this line
    // from the first does.
    QVERIFY(!first.waitForLine(QStringLiteral("show-requested")).isEmpty());
    first.terminate();
    QCOMPARE(first.waitForExit(), 0);
    // Ended in order, the instance takes its channel with it.
    QVERIFY(!QFile::exists(QString::fromLocal8Bit(path)));
}

// The data home of the session, not the account's home: a run as root keeps
// its run files (and its saved session) apart from every other run.
void TestEntry::keepsItsFilesBelowTheBaseDirectories()
{
    const QProcessEnvironment env = environment();
    HarnessProcess run(env);
    run.start({});
    QVERIFY2(!run.waitForLine(QStringLiteral("ready")).isEmpty(), qPrintable(run.lines().join('\n')));
    run.terminate();
    QCOMPARE(run.waitForExit(), 0);
    const QFileInfo runFolder(env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Quorvel/run"));
    QVERIFY2(runFolder.isDir(), qPrintable(runFolder.filePath()));
    // Keeps just the two read bits for group and others: a folder with mode 0700 leaves nothing,
    // one with 0755 leaves both and fails.
    QCOMPARE(runFolder.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// No GUI application is needed here, since the windows belong to the child processes.
QTEST_GUILESS_MAIN(TestEntry)
#include "tst_entry.moc"

// The application's crash handler in a real crashing program: one dump per
// crash whatever the thread, a stack overflow on any thread included, its name
// in local time, its modes, the crash code for abort and terminate, the folder
// made before any crash, and no dump where the folder cannot be made.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

int modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Runs the crasher; its exit code, or -1 when it did not end by itself.
int crash(const QString& folder, const QString& how, const QStringList& version = {})
{
    QProcess crasher;
    crasher.start(QStringLiteral(CRASHER), QStringList{folder, how} + version);
    if (!crasher.waitForFinished(20000) || crasher.exitStatus() != QProcess::NormalExit)
        return -1;
    return crasher.exitCode();
}

} // namespace

class CrashHandlerTest : public QObject {
    Q_OBJECT

private slots:
    void oneDumpPerCrash_data();
    void oneDumpPerCrash();
    void versionInTheName_data();
    void versionInTheName();
    void folderIsMadeAtStart();
    void unwritableFolderLeavesNone();
};

void CrashHandlerTest::oneDumpPerCrash_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("crashCode");
    QTest::newRow("null dereference") << QStringLiteral("null") << false;
    QTest::newRow("abort") << QStringLiteral("abort") << true;
    QTest::newRow("terminate") << QStringLiteral("terminate") << true;
    QTest::newRow("worker thread") << QStringLiteral("worker") << false;
    QTest::newRow("two threads at once") << QStringLiteral("two") << false;
    // A thread without an alternate stack has nowhere to run the handler.
    QTest::newRow("stack overflow") << QStringLiteral("overflow") << false;
    QTest::newRow("stack overflow on a worker thread") << QStringLiteral("overflow-worker") << false;
    QTest::newRow("stack overflow on a QThread") << QStringLiteral("overflow-qthread") << false;
    QTest::newRow("stack overflow on the thread pool") << QStringLiteral("overflow-pool") << false;
}

void CrashHandlerTest::oneDumpPerCrash()
{
    QFETCH(QString, how);
    QFETCH(bool, crashCode);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Quorvel/crashes"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QCOMPARE(crash(folder, how, {QStringLiteral("0.4.13")}), 3);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QStringList dumps = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(dumps.size(), 1);
    const QRegularExpression form(QStringLiteral("^Quorvel-0\\.4\\.13-(\\d{8}-\\d{6})\\.dmp$"));
    const QRegularExpressionMatch match = form.match(dumps.first());
    QVERIFY2(match.hasMatch(), qPrintable(dumps.first()));
    const QDateTime named = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
    QVERIFY2(named >= before.addMSecs(-before.time().msec()) && named <= after, qPrintable(match.captured(1)));
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(QDir(folder).filePath(dumps.first())), 0600);

    QFile dump(QDir(folder).filePath(dumps.first()));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QByteArray text = dump.readAll();
    QVERIFY(text.startsWith("quorvel-crash-dump 1\nversion 0.4.13\n"));
    QVERIFY(text.endsWith("end\n"));
    QCOMPARE(text.contains("\nexception 0xe05a5101\n"), crashCode);
}

void CrashHandlerTest::versionInTheName_data()
{
    QTest::addColumn<QStringList>("version");
    QTest::addColumn<QString>("named");
    QTest::newRow("none") << QStringList{} << QStringLiteral("0.0.0");
    const QString forty = QStringLiteral("1234567890").repeated(4);
    QTest::newRow("forty characters") << QStringList{forty} << forty.left(31);
}

void CrashHandlerTest::versionInTheName()
{
    QFETCH(QStringList, version);
    QFETCH(QString, named);
    QTemporaryDir root;
    QCOMPARE(crash(root.path(), QStringLiteral("abort"), version), 3);
    const QStringList dumps = QDir(root.path()).entryList(QDir::Files);
    QCOMPARE(dumps.size(), 1);
    QVERIFY2(dumps.first().startsWith(QStringLiteral("Quorvel-") + named + QLatin1Char('-')), qPrintable(dumps.first()));
    QCOMPARE(dumps.first().size(), QStringLiteral("Quorvel--20250307-090501.dmp").size() + named.size());
}

// The crash reports list the folder whether or not anything crashed yet, and
// a crash has less to do.
void CrashHandlerTest::folderIsMadeAtStart()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Quorvel/crashes"));
    QCOMPARE(crash(folder, QStringLiteral("none")), 0);
    QCOMPARE(modeOf(folder), 0700);
    QVERIFY(QDir(folder).isEmpty());
}

void CrashHandlerTest::unwritableFolderLeavesNone()
{
    QTemporaryDir root;
    // A file where the folder's parent should be: the folder cannot be made.
    QFile blocker(root.filePath(QStringLiteral("Quorvel")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(crash(root.filePath(QStringLiteral("Quorvel/crashes")), QStringLiteral("null")), 3);
    QCOMPARE(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("Quorvel")});
}

QTEST_GUILESS_MAIN(CrashHandlerTest)
#include "tst_crashhandler.moc"

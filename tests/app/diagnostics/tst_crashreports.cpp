// Crash reports against the service stand-in: pruning, counting, the upload
// run with its skips and failures, and what counts as a dump.
#include "SupportRig.h"
#include "diagnostics/CrashReports.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// A dump of `size` bytes whose modification time is `age` seconds ago.
void makeDump(const QString& folder, const QString& name, qint64 size, int age)
{
    // The QVERIFYs here return from this helper only, so the test goes on after a failure. The
    // time is set after the resize, because changing the size would stamp the file with the
    // current time again.
    QFile file(QDir(folder).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
}

// QDir::System also lists dangling links and special files, so leftovers of that kind show up too.
// Names starting with a dot are not listed.
QStringList dumpsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.dmp")}, QDir::Files | QDir::System, QDir::Name);
}

// Takes the file URLs the desktop services would hand to the file manager.
class FileUrlRecorder : public QObject {
    Q_OBJECT

public:
    // The handler is process-wide and calls the slot by its name, so open() must stay a slot that
    // takes a QUrl. The destructor removes the handler, as later file URLs would otherwise go to a
    // dead object.
    FileUrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FileUrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

// Each test builds its CrashReports as a local on the rig's client and the temporary folder. It is
// therefore gone before cleanup() destroys the client it points to.
class CrashReportsTest : public QObject {
    Q_OBJECT

public:
    explicit CrashReportsTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void cleanup();

    void keepsTheTenNewest();
    void noDumps();
    void uploadSkipsLargeDumps();
    void failureStopsTheRun_data();
    void failureStopsTheRun();
    void clearWaitsForTheRun();
    void refreshWithoutChangeIsSilent();
    void onlyPlainDumpFilesCount();
    void headerNames_data();
    void headerNames();
    void openFolderHandsOverTheFolder();

private:
    // Held by reference, so the sandbox must outlive this object and each rig made from it.
    const SettingsSandbox& m_sandbox;
    std::unique_ptr<SupportRig> m_rig;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Qt Test runs this before each test function and again for each data row, so requests, scripted
// replies and dumps do not carry over.
void CrashReportsTest::init()
{
    m_rig = std::make_unique<SupportRig>(m_sandbox);
    m_folder = std::make_unique<QTemporaryDir>();
}

void CrashReportsTest::cleanup()
{
    m_rig.reset();
    m_folder.reset();
}

// File i is 100 * i seconds old, so 00 is the newest and 13 the oldest. Constructing CrashReports
// is enough to prune: 10 to 13 are gone from the disk before anything else is called.
void CrashReportsTest::keepsTheTenNewest()
{
    for (int i = 0; i < 14; ++i)
        makeDump(m_folder->path(), QStringLiteral("Quorvel-0.4.13-%1.dmp").arg(i, 2, 10, QLatin1Char('0')), 10, 100 * i);
    CrashReports reports(&m_rig->client(), m_folder->path());
    QCOMPARE(reports.count(), 10);
    const QStringList kept = dumpsIn(m_folder->path());
    QCOMPARE(kept.size(), 10);
    QCOMPARE(kept.first(), QStringLiteral("Quorvel-0.4.13-00.dmp"));
    QCOMPARE(kept.last(), QStringLiteral("Quorvel-0.4.13-09.dmp"));
    QVERIFY(!reports.lastCrash().isEmpty());
}

void CrashReportsTest::noDumps()
{
    CrashReports reports(&m_rig->client(), m_folder->path());
    QSignalSpy status(&reports, &CrashReports::statusChanged);
    QSignalSpy uploading(&reports, &CrashReports::uploadingChanged);
    QCOMPARE(reports.count(), 0);
    QCOMPARE(reports.lastCrash(), QString());
    // With nothing to send, upload() must not even start a run: no status text, no uploading
    // signal, no request.
    reports.upload();
    QCOMPARE(status.count(), 0);
    QCOMPARE(uploading.count(), 0);
    QVERIFY(m_rig->server().requests().isEmpty());

    // An empty path stands for having no crash folder. It must count as zero dumps.
    CrashReports without(&m_rig->client(), QString());
    QCOMPARE(without.count(), 0);
}

void CrashReportsTest::uploadSkipsLargeDumps()
{
    // The ages make c the newest and a the oldest, with the 9 MiB file between them. The run has
    // to step over b and still reach a.
    makeDump(m_folder->path(), QStringLiteral("a.dmp"), 100, 30);
    makeDump(m_folder->path(), QStringLiteral("b.dmp"), 9 * 1024 * 1024, 20);
    makeDump(m_folder->path(), QStringLiteral("c.dmp"), 300, 10);
    CrashReports reports(&m_rig->client(), m_folder->path());
    QSignalSpy uploading(&reports, &CrashReports::uploadingChanged);
    reports.upload();
    // The flag and the text are already set when upload() returns, before the event loop has
    // handled any reply.
    QVERIFY(reports.uploading());
    QCOMPARE(reports.status(), QStringLiteral("Enviando..."));
    QTRY_VERIFY(!reports.uploading());

    const QList<SupportEndpoints::CrashUpload> uploads = m_rig->support().crashUploads();
    QCOMPARE(uploads.size(), 2);
    // Newest first: c with its 300 bytes, then a.
    QCOMPARE(uploads.at(0).fileName, QByteArray("c.dmp"));
    QCOMPARE(uploads.at(0).body.size(), 300);
    QCOMPARE(uploads.at(1).fileName, QByteArray("a.dmp"));
    QCOMPARE(m_rig->server().requestsTo("POST", QStringLiteral("/api/desktop/crash")).first().header("Content-Type"),
             QByteArray("application/octet-stream"));
    QCOMPARE(reports.status(), QStringLiteral("2 relatório(s) enviado(s)."));
    // Sent dumps are deleted and the skipped one stays, so the count falls from 3 to 1.
    QCOMPARE(reports.count(), 1);
    QCOMPARE(dumpsIn(m_folder->path()), QStringList{QStringLiteral("b.dmp")});
    // One change at the start and one at the end of the whole run, not a pair for each file.
    QCOMPARE(uploading.count(), 2);
}

void CrashReportsTest::failureStopsTheRun_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    // A 404 has a text of its own, while other failures such as the 500 show the error name the
    // server sent.
    QTest::newRow("404") << 404 << QStringLiteral("O servidor ainda não aceita relatórios de falha.");
    QTest::newRow("500") << 500 << QStringLiteral("Não foi possível enviar: server_error");
}

void CrashReportsTest::failureStopsTheRun()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    makeDump(m_folder->path(), QStringLiteral("a.dmp"), 100, 20);
    makeDump(m_folder->path(), QStringLiteral("b.dmp"), 100, 10);
    m_rig->server().failNext("POST", QStringLiteral("/api/desktop/crash"), status, QStringLiteral("server_error"));
    CrashReports reports(&m_rig->client(), m_folder->path());
    reports.upload();
    QTRY_VERIFY(!reports.uploading());
    QCOMPARE(reports.status(), text);
    // The first failure ends the run: b.dmp is refused, a.dmp is not tried, and both stay on disk
    // for a later attempt.
    QCOMPARE(m_rig->server().requestsTo("POST", QStringLiteral("/api/desktop/crash")).size(), 1);
    QCOMPARE(dumpsIn(m_folder->path()).size(), 2);
    QCOMPARE(reports.count(), 2);
}

void CrashReportsTest::clearWaitsForTheRun()
{
    makeDump(m_folder->path(), QStringLiteral("a.dmp"), 100, 20);
    makeDump(m_folder->path(), QStringLiteral("b.dmp"), 100, 10);
    // The delay of 300 ms keeps the run open while clear() and the second upload() are called. The
    // 404 makes the run end without deleting a dump, so a file that goes missing could only be the
    // work of clear().
    m_rig->server().script("POST", QStringLiteral("/api/desktop/crash"),
                           ScriptedReply::error(404, QStringLiteral("not_found")).withDelay(std::chrono::milliseconds(300)),
                           ServiceStandIn::Repeat::Once);
    CrashReports reports(&m_rig->client(), m_folder->path());
    reports.upload();
    reports.clear();
    reports.upload();
    QCOMPARE(dumpsIn(m_folder->path()).size(), 2);
    QTRY_VERIFY(!reports.uploading());
    // A single request shows that the second upload() was dropped, not queued behind the first
    // run.
    QCOMPARE(m_rig->server().requestsTo("POST", QStringLiteral("/api/desktop/crash")).size(), 1);
    // The spy is made only now, so it counts just the signal from clear(), which also wipes the
    // failure text left by the run.
    QSignalSpy status(&reports, &CrashReports::statusChanged);
    reports.clear();
    QVERIFY(dumpsIn(m_folder->path()).isEmpty());
    QCOMPARE(reports.status(), QString());
    QCOMPARE(status.count(), 1);
    QCOMPARE(reports.count(), 0);
}

// The spy is attached after the constructor's own listing. A refresh that finds the same files
// emits nothing; one new file gives exactly one signal.
void CrashReportsTest::refreshWithoutChangeIsSilent()
{
    makeDump(m_folder->path(), QStringLiteral("a.dmp"), 10, 10);
    CrashReports reports(&m_rig->client(), m_folder->path());
    QSignalSpy changed(&reports, &CrashReports::changed);
    reports.refresh();
    QCOMPARE(changed.count(), 0);
    makeDump(m_folder->path(), QStringLiteral("b.dmp"), 10, 5);
    reports.refresh();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(reports.count(), 2);
}

// Five entries that look like candidates surround one real dump: a link, a folder, a hidden file
// and another suffix must all be passed over by the count and the upload. The link's target lies
// outside the crash folder and must survive clear().
void CrashReportsTest::onlyPlainDumpFilesCount()
{
    QTemporaryDir outside;
    makeDump(outside.path(), QStringLiteral("secret.dmp"), 10, 10);
    QVERIFY(QFile::link(QDir(outside.path()).filePath(QStringLiteral("secret.dmp")),
                        QDir(m_folder->path()).filePath(QStringLiteral("link.dmp"))));
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("folder.dmp")));
    makeDump(m_folder->path(), QStringLiteral(".hidden.dmp"), 10, 10);
    makeDump(m_folder->path(), QStringLiteral("notes.txt"), 10, 10);
    makeDump(m_folder->path(), QStringLiteral("real.dmp"), 10, 10);
    CrashReports reports(&m_rig->client(), m_folder->path());
    QCOMPARE(reports.count(), 1);
    reports.upload();
    QTRY_VERIFY(!reports.uploading());
    QCOMPARE(m_rig->support().crashUploads().size(), 1);
    QCOMPARE(m_rig->support().crashUploads().first().fileName, QByteArray("real.dmp"));
    reports.clear();
    QVERIFY(QFile::exists(QDir(outside.path()).filePath(QStringLiteral("secret.dmp"))));
}

void CrashReportsTest::headerNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("plain") << QStringLiteral("Quorvel-0.4.13-20250307-090501.dmp")
                           << QByteArray("Quorvel-0.4.13-20250307-090501.dmp");
    // The carriage return and the line feed each become an underscore, so a file name cannot end
    // the header line early. Printable characters such as the colon and the space are kept.
    QTest::newRow("line break") << QStringLiteral("a\r\nX-Injected: 1.dmp") << QByteArray("a__X-Injected: 1.dmp");
    // Replacement goes by character, not by UTF-8 byte: two characters give two underscores,
    // although they take five bytes in UTF-8.
    QTest::newRow("not ASCII") << QStringLiteral("é€.dmp") << QByteArray("__.dmp");
    QTest::newRow("control") << QStringLiteral("a\tb\x7f.dmp") << QByteArray("a_b_.dmp");
}

void CrashReportsTest::headerNames()
{
    QFETCH(QString, name);
    QTEST(CrashReports::headerFileName(name), "header");
}

void CrashReportsTest::openFolderHandsOverTheFolder()
{
    // Characters that a URL built by hand would get wrong.
    QDir root(m_folder->path());
    // Pasted into a URL as it is, the # would begin a fragment, the ? a query, and %20 would
    // decode to a space. The path must come back from toLocalFile() unchanged.
    QVERIFY(root.mkdir(QStringLiteral("falhas #1 ?ç%20")));
    const QString folder = root.filePath(QStringLiteral("falhas #1 ?ç%20"));
    FileUrlRecorder recorder;
    CrashReports reports(&m_rig->client(), folder);
    reports.openFolder();
    QCOMPARE(recorder.opened.size(), 1);
    QVERIFY(recorder.opened.first().isLocalFile());
    QCOMPARE(recorder.opened.first().toLocalFile(), folder);

    // No crash folder: nothing to open.
    CrashReports without(&m_rig->client(), QString());
    without.openFolder();
    QCOMPARE(recorder.opened.size(), 1);
}

// QDesktopServices is part of Qt GUI, hence a QGuiApplication instead of a core one.
QUORVEL_SANDBOXED_TEST_MAIN(CrashReportsTest, QGuiApplication)
#include "tst_crashreports.moc"

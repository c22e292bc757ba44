// The pipe to sluicer with real client processes: names and socket files,
// the queue before the client arrives, refused clients, a client that goes
// away or stops reading, and close() never waiting for a client.
#include "PipeTestBench.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

namespace {

// An upper bound, not a delay: the waits end as soon as their condition holds, so a passing test
// takes less than these ten seconds.
constexpr int WaitMs = 10000;

// Travels through the data table as an int and is cast back in strangersAreRefused(), so it needs
// no metatype declaration.
enum class Stranger { CopyElsewhere, NoExpectedPath, OtherCase };

// Returns the whole st_mode, file type included, so a caller can compare S_IFSOCK together with
// the bits or mask the type away with 07777. lstat() does not follow a link, so a link in place of
// the socket would show up as a link. A missing path gives 0, which matches none of the expected
// modes.
mode_t permissionsOf(const std::filesystem::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode;
}

QByteArray line(const char* text)
{
    return QByteArray(text).append('\n');
}

// The result is one byte longer than size, because the line feed comes on top.
QByteArray lineOfSize(qsizetype size)
{
    return QByteArray(size, 'k').append('\n');
}

// Larger than any socket buffer, so a client that does not read holds it up.
constexpr qsizetype OversizedLine = 8 * 1024 * 1024;
// Fits a socket's buffer at once.
constexpr qsizetype SmallLine = 64 * 1024;

} // namespace

// Qt Test runs the private slots in the order declared, each once per row of the slot with the
// same name and _data. Every test builds its own PipeTestBench, so no pipe, folder or client
// carries over to the next.
class HelperPipeTest : public QObject {
    Q_OBJECT

private slots:
    void eachListenMakesANewPrivateSocket();
    void messagesQueuedBeforeTheClientArriveInOrder();
    void theExpectedPathMayBeWrittenAnotherWay_data();
    void theExpectedPathMayBeWrittenAnotherWay();
    void strangersAreRefused_data();
    void strangersAreRefused();
    void aClientThatQuitsBreaksThePipeOnTheNextWrite();
    void aClientThatStopsReading_data();
    void aClientThatStopsReading();
    void sendWithoutAPipeDropsTheMessage();
    void aRunFolderOpenToOthersIsRefused();
};

void HelperPipeTest::eachListenMakesANewPrivateSocket()
{
    PipeTestBench bench;
    // The backslashes are escaped twice, for C++ and for the expression. What matches is
    // \\.\pipe\quorvel- followed by exactly 32 lower-case hex digits.
    const QRegularExpression form(QStringLiteral("^\\\\\\\\\\.\\\\pipe\\\\quorvel-[0-9a-f]{32}$"));

    QVERIFY(bench.pipe().listen());
    const QString first = bench.pipe().name();
    QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
    QCOMPARE(permissionsOf(bench.runFolder()) & 07777, mode_t(0700));
    // Not masked, unlike the folder's mode above: this also proves that the path is a socket and
    // has no set-id or sticky bit.
    QCOMPARE(permissionsOf(bench.socketOf(first)), mode_t(S_IFSOCK | 0600));

    // Called again without close(): the second listen has to replace the first pipe, taking its
    // socket file away and choosing a new name.
    QVERIFY(bench.pipe().listen());
    const QString second = bench.pipe().name();
    QVERIFY2(form.match(second).hasMatch(), qPrintable(second));
    QVERIFY(second != first);
    QVERIFY(!std::filesystem::exists(bench.socketOf(first)));
    QCOMPARE(permissionsOf(bench.socketOf(second)), mode_t(S_IFSOCK | 0600));
    QVERIFY(bench.pipe().isOpen());
}

void HelperPipeTest::messagesQueuedBeforeTheClientArriveInOrder()
{
    PipeTestBench bench;
    QSignalSpy connected(&bench.pipe(), &HelperPipe::connected);
    QSignalSpy broken(&bench.pipe(), &HelperPipe::broken);
    QVERIFY(bench.pipe().listen());
    bench.pipe().send(line("one"));
    bench.pipe().send(line("two"));
    bench.pipe().send(line("three"));

    const auto client = bench.start("read");

    QVERIFY(connected.wait(WaitMs));
    // The client prints "connected" and then what it reads, so comparing the whole output proves
    // the order and that nothing was lost or sent twice.
    QTRY_COMPARE_WITH_TIMEOUT(client->output(), QByteArray("connected\none\ntwo\nthree\n"), WaitMs);
    // One client only: the listening socket went with the connection.
    QVERIFY(!std::filesystem::exists(bench.socketOf(bench.pipe().name())));
    bench.pipe().send(line("four"));
    QTRY_VERIFY_WITH_TIMEOUT(client->output().endsWith("three\nfour\n"), WaitMs);
    // Closing from this side gives the client an end of file after the last line, and must not
    // count as a broken pipe.
    bench.pipe().close();
    QTRY_VERIFY_WITH_TIMEOUT(client->output().endsWith("four\neof\n"), WaitMs);
    QCOMPARE(broken.count(), 0);
    QCOMPARE(connected.count(), 1);
}

void HelperPipeTest::theExpectedPathMayBeWrittenAnotherWay_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::newRow("single-dot segment") << QStringLiteral("%1/./%2");
    // %3 is the name of the client's own folder, so for /a/b/client this gives /a/b/../b/client,
    // which leads back to the same file.
    QTest::newRow("double-dot segment") << QStringLiteral("%1/../%3/%2");
    QTest::newRow("doubled slash") << QStringLiteral("%1//%2");
    // A marker without placeholders; the test replaces it with the path of a symbolic link it
    // creates.
    QTest::newRow("a link to the client") << QStringLiteral("link");
}

void HelperPipeTest::theExpectedPathMayBeWrittenAnotherWay()
{
    QFETCH(QString, spelling);
    PipeTestBench bench;
    const QFileInfo program(bench.client());
    TemporaryFolder links;
    QString expected = spelling.arg(program.path(), program.fileName(), program.dir().dirName());
    if (spelling == QStringLiteral("link")) {
        expected = QString::fromStdString((links.path() / "sluicer").string());
        std::filesystem::create_symlink(program.filePath().toStdString(), expected.toStdString());
    }
    bench.pipe().setExpectedClientPath(expected);
    QSignalSpy connected(&bench.pipe(), &HelperPipe::connected);
    QVERIFY(bench.pipe().listen());
    bench.pipe().send(line("welcome"));

    const auto client = bench.start("read");

    QVERIFY(connected.wait(WaitMs));
    // The queued line coming through is the proof of admission: a refused client would read an end
    // of file instead.
    QTRY_COMPARE_WITH_TIMEOUT(client->output(), QByteArray("connected\nwelcome\n"), WaitMs);
}

void HelperPipeTest::strangersAreRefused_data()
{
    QTest::addColumn<int>("stranger");
    QTest::newRow("a copy of the client in another folder") << int(Stranger::CopyElsewhere);
    QTest::newRow("no expected path") << int(Stranger::NoExpectedPath);
    QTest::newRow("expected path differs in letter case") << int(Stranger::OtherCase);
}

void HelperPipeTest::strangersAreRefused()
{
    QFETCH(int, stranger);
    PipeTestBench bench;
    // Declared outside the switch so that it stays in scope while the copy inside it runs.
    TemporaryFolder elsewhere;
    // Just the first case starts a different program. The other two start the real client and
    // change what the pipe expects.
    QString program = bench.client();
    switch (Stranger(stranger)) {
    case Stranger::CopyElsewhere:
        program = PipeTestBench::copyClient(elsewhere, "sluicer");
        break;
    case Stranger::NoExpectedPath:
        bench.pipe().setExpectedClientPath(QString());
        break;
    case Stranger::OtherCase:
        // The expected path names a file that exists, next to the client and differing in its
        // first letter, so the refusal cannot come from a missing file.
        bench.pipe().setExpectedClientPath(bench.copyBesideClient("Sluicer"));
        break;
    }
    QSignalSpy connected(&bench.pipe(), &HelperPipe::connected);
    QSignalSpy broken(&bench.pipe(), &HelperPipe::broken);
    QVERIFY(bench.pipe().listen());
    bench.pipe().send(line("secret"));

    const auto client = bench.start(program, "read");

    QVERIFY(broken.wait(WaitMs));
    // The client's connect succeeds before the pipe has checked who it is, hence "connected". The
    // end of file right after it shows that the queued secret was not sent.
    QTRY_COMPARE_WITH_TIMEOUT(client->output(), QByteArray("connected\neof\n"), WaitMs);
    QCOMPARE(connected.count(), 0);
    QVERIFY(!bench.pipe().isOpen());
    QVERIFY(!std::filesystem::exists(bench.socketOf(bench.pipe().name())));
}

void HelperPipeTest::aClientThatQuitsBreaksThePipeOnTheNextWrite()
{
    PipeTestBench bench;
    QSignalSpy broken(&bench.pipe(), &HelperPipe::broken);
    QVERIFY(bench.pipe().listen());
    const auto client = bench.start("quit");
    QTRY_VERIFY_WITH_TIMEOUT(client->hasEnded(), WaitMs);
    // Accepted or refused, depending on whether the check still found it.
    QTRY_VERIFY_WITH_TIMEOUT(!std::filesystem::exists(bench.socketOf(bench.pipe().name())), WaitMs);

    // If the client was refused earlier, broken has already been emitted and this send must add no
    // second one. If it was accepted, this write finds the other end gone. The count is 1 either
    // way.
    bench.pipe().send(line("anyone there?"));

    // No SIGPIPE: the test is still here, and the pipe reports the loss once.
    QCOMPARE(broken.count(), 1);
    QVERIFY(!bench.pipe().isOpen());
}

void HelperPipeTest::aClientThatStopsReading_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("breaks");
    // The write gives up after its limit: the pipe breaks, the client lives on.
    QTest::newRow("a line larger than the socket's buffer") << OversizedLine << true;
    // Written and left unread: close() must not wait for the client to read it.
    QTest::newRow("a line that fits, then close") << SmallLine << false;
}

void HelperPipeTest::aClientThatStopsReading()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, breaks);
    PipeTestBench bench;
    QSignalSpy connected(&bench.pipe(), &HelperPipe::connected);
    QSignalSpy broken(&bench.pipe(), &HelperPipe::broken);
    QVERIFY(bench.pipe().listen());
    const auto client = bench.start("stall");
    QVERIFY(connected.wait(WaitMs));

    // The checks below follow without running the event loop, so send() itself must have settled
    // whether the write succeeded or the pipe broke.
    bench.pipe().send(lineOfSize(size));

    QCOMPARE(broken.count(), breaks ? 1 : 0);
    QCOMPARE(bench.pipe().isOpen(), !breaks);
    // In the first row the pipe is already broken, so this also checks that close() may follow a
    // break.
    bench.pipe().close();
    QVERIFY(!bench.pipe().isOpen());
    // The stalled client outlives the pipe, so neither send() nor close() waited for it to exit.
    QVERIFY(client->isRunning());
    bench.pipe().send(line("after the end"));
    QCOMPARE(broken.count(), breaks ? 1 : 0);
}

void HelperPipeTest::sendWithoutAPipeDropsTheMessage()
{
    PipeTestBench bench;
    QSignalSpy broken(&bench.pipe(), &HelperPipe::broken);
    bench.pipe().send(line("before any pipe"));
    QVERIFY(bench.pipe().listen());
    bench.pipe().close();
    bench.pipe().send(line("after close"));
    QVERIFY(!bench.pipe().isOpen());
    QCOMPARE(broken.count(), 0);

    // A new pipe starts with an empty queue.
    QVERIFY(bench.pipe().listen());
    bench.pipe().send(line("fresh"));
    const auto client = bench.start("read");
    // The exact match would fail if either of the two earlier messages had been kept for this
    // pipe.
    QTRY_COMPARE_WITH_TIMEOUT(client->output(), QByteArray("connected\nfresh\n"), WaitMs);
}

void HelperPipeTest::aRunFolderOpenToOthersIsRefused()
{
    PipeTestBench bench;
    std::filesystem::create_directories(bench.runFolder());
    // Set explicitly, since the umask would take bits away from a folder's mode at creation.
    // listen() must refuse such a folder rather than use it.
    std::filesystem::permissions(bench.runFolder(), std::filesystem::perms::all);

    QVERIFY(!bench.pipe().listen());

    QVERIFY(!bench.pipe().isOpen());
    // A refused listen leaves no socket file behind.
    QVERIFY(std::filesystem::is_empty(bench.runFolder()));
}

// Provides an event loop without a GUI, which the signal spies and timed waits need. The moc
// include below is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(HelperPipeTest)
#include "tst_helperpipe.moc"

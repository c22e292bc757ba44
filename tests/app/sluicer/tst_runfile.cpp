/*
 * Tests reading a run file and writing STOP into it. For each row, plant() puts something at the
 * status file's name in a fresh RunFolderFixture, and the test then reads that name and asks for
 * the stop. The read has to come first, because a stop that succeeds replaces the content. A
 * second test checks the length at which a file is no longer read.
 */
#include "RunFolderFixture.h"
#include "sluicer/RunFile.h"

#include <QDir>
#include <QtTest>

// What a test puts where sluicer's status file is expected.
enum class Planted { OwnFile, Nothing, LinkToFile, HardLinkedFile, Fifo, Folder };
Q_DECLARE_METATYPE(Planted)

class RunFileTest : public QObject {
    Q_OBJECT

private slots:
    void onlyOwnRegularFilesAreReadAndStopped_data();
    void onlyOwnRegularFilesAreReadAndStopped();
    void sizeLimit_data();
    void sizeLimit();

private:
    // The file someone else's name points at; it must stay as it was.
    static QByteArray plant(RunFolderFixture& folder, Planted what, const QByteArray& content);
};

// Returns what the planted file holds, for the caller to compare later, or the marker "<not
// planted>" when a set-up step failed. A missing name, a fifo and a folder have no content, so
// they give an empty array.
QByteArray RunFileTest::plant(RunFolderFixture& folder, Planted what, const QByteArray& content)
{
    const QString name = folder.statusFile();
    const QString elsewhere = folder.path(QStringLiteral("elsewhere"));
    switch (what) {
    case Planted::OwnFile:
        return RunFolderFixture::write(name, content) ? content : QByteArray("<not planted>");
    case Planted::Nothing:
        return {};
    case Planted::LinkToFile:
        return RunFolderFixture::write(elsewhere, content) && RunFolderFixture::symlink(elsewhere, name)
            ? content
            : QByteArray("<not planted>");
    case Planted::HardLinkedFile:
        // A hard link needs an existing file, so `elsewhere` is written first.
        return RunFolderFixture::write(elsewhere, content) && RunFolderFixture::link(elsewhere, name)
            ? content
            : QByteArray("<not planted>");
    case Planted::Fifo:
        return RunFolderFixture::makeFifo(name) ? QByteArray() : QByteArray("<not planted>");
    case Planted::Folder:
        return QDir().mkdir(name) ? QByteArray() : QByteArray("<not planted>");
    }
    return {};
}

void RunFileTest::onlyOwnRegularFilesAreReadAndStopped_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<bool>("stopped");

    QTest::newRow("own file") << Planted::OwnFile << QByteArray("READY") << QByteArray("READY") << true;
    QTest::newRow("own file, longer word than STOP")
        << Planted::OwnFile << QByteArray("READY_UDP_ONLY") << QByteArray("READY_UDP_ONLY") << true;
    // An empty file reads the same as a refused one; only `stopped` tells this row from "missing".
    QTest::newRow("own empty file") << Planted::OwnFile << QByteArray() << QByteArray() << true;
    QTest::newRow("missing") << Planted::Nothing << QByteArray() << QByteArray() << false;
    QTest::newRow("link at the name") << Planted::LinkToFile << QByteArray("ERR_CRASH") << QByteArray() << false;
    QTest::newRow("second link of a file")
        << Planted::HardLinkedFile << QByteArray("ERR_CRASH") << QByteArray() << false;
    // A plain blocking open of a fifo waits for the other end, so such an open would hang here
    // instead of failing.
    QTest::newRow("fifo without a writer") << Planted::Fifo << QByteArray() << QByteArray() << false;
    QTest::newRow("folder") << Planted::Folder << QByteArray() << QByteArray() << false;
}

void RunFileTest::onlyOwnRegularFilesAreReadAndStopped()
{
    QFETCH(Planted, planted);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, read);
    QFETCH(bool, stopped);

    RunFolderFixture folder;
    const QByteArray elsewhereBefore = plant(folder, planted, content);
    // Without this check a failed set-up could pass for a refusal, since most rows expect an empty
    // read.
    QVERIFY(elsewhereBefore != "<not planted>");

    QCOMPARE(RunFile::read(folder.statusFile()), read);
    QCOMPARE(RunFile::writeStop(folder.statusFile()), stopped);

    // The whole content is compared, so leftovers show: STOP written over READY_UDP_ONLY without
    // truncating would leave STOPY_UDP_ONLY.
    if (planted == Planted::OwnFile)
        QCOMPARE(RunFolderFixture::contents(folder.statusFile()), QByteArray("STOP"));
    if (planted == Planted::Nothing)
        QVERIFY2(!QFileInfo::exists(folder.statusFile()), "STOP never creates the file");
    if (planted == Planted::LinkToFile || planted == Planted::HardLinkedFile)
        QCOMPARE(RunFolderFixture::contents(folder.path(QStringLiteral("elsewhere"))), elsewhereBefore);
}

void RunFileTest::sizeLimit_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("taken");

    QTest::newRow("at the limit") << qsizetype(RunFile::MaxBytes) << true;
    QTest::newRow("one over") << qsizetype(RunFile::MaxBytes + 1) << false;
    QTest::newRow("huge") << qsizetype(4 * 1024 * 1024) << false;
}

void RunFileTest::sizeLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, taken);

    RunFolderFixture folder;
    // "STAT " and the line feed take 6 bytes, so the line is exactly `size` bytes long.
    QByteArray line = "STAT " + QByteArray(size - 6, 'x') + "\n";
    QVERIFY(RunFolderFixture::write(folder.statsFile(), line));
    // A file over the limit gives nothing at all, not its first MaxBytes bytes.
    QCOMPARE(RunFile::read(folder.statsFile()), taken ? line : QByteArray());
}

QTEST_GUILESS_MAIN(RunFileTest)
#include "tst_runfile.moc"

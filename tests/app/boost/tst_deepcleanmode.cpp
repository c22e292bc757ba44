// The elevated copy's checks: every malformed command line or token file
// returns 3 with nothing done; the work runs behind a recording machine.
#include "FakeBoostSystem.h"
#include "boost/DeepCleanMode.h"
#include "boost/DeepCleanResult.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// 60 letters and 4 more characters make the 64 a token needs. The letters matter: without them the
// upper-case row would pass the same token.
const QString Token = QString(60, 'a') + "0f9e";
constexpr std::int64_t Second = 1'000'000'000;
// A fixed time in nanoseconds, well inside 64 bits, handed to the code as its clock. Token ages
// are therefore exact and do not depend on how fast the machine runs.
constexpr std::int64_t Now = 1'700'000'000 * Second;

} // namespace

// Calls DeepCleanMode::run() in this process with a fake machine and a fixed clock, and judges it
// by its return code, the calls the machine recorded and the files left behind. init() rebuilds a
// folder and a token that pass each check, so a case spoils one thing and expects 3. A successful
// run uses up the token, so a case that needs a second success has to write it again.
class DeepCleanModeTest : public QObject {
    Q_OBJECT

    QString product() const { return m_dir.path() + "/Quorvel"; }
    QString folder() const { return product() + "/deep-clean"; }
    QString tokenPath() const { return folder() + "/" + Token + ".token"; }
    // The result takes the token's name with another extension, next to the token file.
    QString resultPath() const { return folder() + "/" + Token + ".json"; }

    // Writes any file with a chosen time, results included. A failed check inside returns from
    // this helper only, while the calling case goes on.
    void writeToken(const QString& path, const QByteArray& content, std::int64_t modifiedNs = Now)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Set after the close, because writing would move the time again. For a token 121 s old
        // the seconds are 1'700'000'000 - 121 = 1'699'999'879.
        const timespec times[2] = {{modifiedNs / Second, modifiedNs % Second}, {modifiedNs / Second, modifiedNs % Second}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    // "--skip" and its list stay last, because cases replace or drop them from the end.
    QStringList arguments(const QString& token = Token) const
    {
        return {"/usr/bin/quorvel", "--deep-clean", tokenPath(), "--token", token, "--skip", "0"};
    }

    int run(const QStringList& args, std::int64_t now = Now)
    {
        return DeepCleanMode::run(args, m_system, [now] { return now; });
    }

    // Looks at trims and purges; a flush alone would not count as work.
    bool worked() const { return !m_system.trimCalls.empty() || m_system.purgeCalls.load() > 0; }

    QTemporaryDir m_dir;
    FakeBoostSystem m_system;

private slots:
    void init()
    {
        // This removes the temporary folder itself as well, and mkpath() makes it again. Links
        // inside are deleted without being followed, which matters for the alias that leads back
        // to this same folder.
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(folder()));
        QFile::setPermissions(product(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Set explicitly because mkpath() follows the umask, and the usual 0755 would be refused.
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeToken(tokenPath(), Token.toLatin1());
        m_system.trimCalls.clear();
        m_system.purgeCalls = 0;
        m_system.flushCalls = 0;
        // A hook left by the case before would plant files or swap the folder during this one.
        m_system.onSnapshot = nullptr;
        qunsetenv("PKEXEC_UID");
        // The process table is not cleared between cases, so a pid is added only once. The order
        // 600, 601, 12 is the order in which the trims are expected.
        for (const std::uint32_t pid : {600u, 601u, 12u})
            if (!m_system.has(pid))
                m_system.add(pid, "process");
    }

    // -1 means the arguments do not ask for a deep clean and the normal start may go on; 3 means
    // they ask for one but are malformed. The mode word counts only in its exact letter case.
    void malformedCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("normal start with a token") << QStringList{"q", "--token", Token} << -1;
        QTest::newRow("deep-clean last") << QStringList{"q", "--token", Token, "--deep-clean"} << 3;
        QTest::newRow("no token") << QStringList{"q", "--deep-clean", "@file"} << 3;
        QTest::newRow("token last") << QStringList{"q", "--deep-clean", "@file", "--token"} << 3;
        QTest::newRow("63 characters") << QStringList{"q", "--deep-clean", "@file", "--token", Token.left(63)} << 3;
        QTest::newRow("upper case") << QStringList{"q", "--deep-clean", "@file", "--token", Token.toUpper()} << 3;
        // This token is well formed but does not belong to the file named beside it.
        QTest::newRow("other token") << QStringList{"q", "--deep-clean", "@file", "--token", QString(64, 'b')} << 3;
        QTest::newRow("mode in other case") << QStringList{"q", "--Deep-Clean", "@file", "--token", Token} << -1;
    }
    void malformedCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        args.replaceInStrings("@file", tokenPath());
        QCOMPARE(run(args), code);
        QVERIFY(!worked());
        // A refused request does not use up the token, and it writes no result either.
        QVERIFY(QFile::exists(tokenPath()));
        QVERIFY(!QFile::exists(resultPath()));
    }

    // Both limits are inclusive: 120 s of age and 5 s ahead of the clock still pass, one second
    // more on either side does not. The content must be the bare token, so a line end, making 65
    // bytes, is refused.
    void tokenFileChecks_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<int>("code");
        QTest::newRow("fresh") << Token.toLatin1() << qint64(0) << 0;
        QTest::newRow("120 s old") << Token.toLatin1() << qint64(120) << 0;
        QTest::newRow("121 s old") << Token.toLatin1() << qint64(121) << 3;
        QTest::newRow("5 s ahead") << Token.toLatin1() << qint64(-5) << 0;
        QTest::newRow("6 s ahead") << Token.toLatin1() << qint64(-6) << 3;
        QTest::newRow("line end") << (Token + "\n").toLatin1() << qint64(0) << 3;
        QTest::newRow("empty") << QByteArray() << qint64(0) << 3;
    }
    void tokenFileChecks()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, ageSeconds);
        QFETCH(int, code);
        // A negative age puts the file in the future: -5 gives Now + 5 s.
        writeToken(tokenPath(), content, Now - ageSeconds * Second);
        QCOMPARE(run(arguments()), code);
        QCOMPARE(worked(), code == 0);
        QCOMPARE(QFile::exists(tokenPath()), code != 0);
    }

    // Folder names are compared without regard to letter case, the extension exactly.
    void namesAndPlaces_data()
    {
        QTest::addColumn<QString>("productName");
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("code");
        QTest::newRow("as made") << "Quorvel" << "deep-clean" << ".token" << 0;
        QTest::newRow("folders in other case") << "QUORVEL" << "Deep-Clean" << ".token" << 0;
        QTest::newRow("extension in capitals") << "Quorvel" << "deep-clean" << ".TOKEN" << 3;
        QTest::newRow("other folder") << "Quorvel" << "clean" << ".token" << 3;
        QTest::newRow("other product") << "Other" << "deep-clean" << ".token" << 3;
    }
    void namesAndPlaces()
    {
        QFETCH(QString, productName);
        QFETCH(QString, folderName);
        QFETCH(QString, extension);
        QFETCH(int, code);
        const QString place = m_dir.path() + "/" + productName + "/" + folderName;
        // Going through a temporary name lets the same two lines serve every row, because renaming
        // "Quorvel" straight to itself would fail on the name being taken.
        QVERIFY(QDir(m_dir.path()).rename("Quorvel", productName + ".tmp"));
        QVERIFY(QDir(m_dir.path()).rename(productName + ".tmp", productName));
        if (folderName != QLatin1String("deep-clean"))
            QVERIFY(QDir(m_dir.path() + "/" + productName).rename("deep-clean", folderName));
        const QString file = place + "/" + Token + extension;
        if (extension != QLatin1String(".token"))
            QVERIFY(QFile::rename(place + "/" + Token + ".token", file));
        QCOMPARE(run({"q", "--deep-clean", file, "--token", Token}), code);
        // The result appears in the folder under the name the caller gave, also when its letter
        // case differs.
        QCOMPARE(QFile::exists(place + "/" + Token + ".json"), code == 0);
    }

    void linksAreRefused()
    {
        const QString target = m_dir.path() + "/target";
        QVERIFY(QDir().mkpath(target));
        // A valid token waits behind the link, so a run that followed it would find what it looks
        // for.
        writeToken(target + "/" + Token + ".token", Token.toLatin1());
        QVERIFY(QDir(product()).rename("deep-clean", "aside"));
        QVERIFY(QFile::link(target, folder()));
        QCOMPARE(run(arguments()), 3);
        QVERIFY(QFile::remove(folder()));
        QVERIFY(QDir(product()).rename("aside", "deep-clean"));
        // This works only because the refused run left the original token where it was.
        QVERIFY(QFile::remove(tokenPath()));
        QVERIFY(QFile::link(target + "/" + Token + ".token", tokenPath()));
        QCOMPARE(run(arguments()), 3);
        // The token behind the link must survive: a refusal deletes nothing through it.
        QVERIFY(QFile::exists(target + "/" + Token + ".token"));
        QVERIFY(!worked());
    }

    // The folder the arguments name must be the invoking user's own, closed to
    // others and reached without a link: the elevated copy writes into it.
    void placesThatAreRefused_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("code");
        QTest::newRow("as made") << "direct" << 0700 << 0;
        QTest::newRow("open to others") << "direct" << 0755 << 3;
        QTest::newRow("open to the group") << "direct" << 0750 << 3;
        QTest::newRow("through a link above") << "linked" << 0700 << 3;
        QTest::newRow("relative") << "relative" << 0700 << 3;
    }
    void placesThatAreRefused()
    {
        QFETCH(QString, place);
        QFETCH(int, folderMode);
        QFETCH(int, code);
        QCOMPARE(::chmod(QFile::encodeName(folder()).constData(), mode_t(folderMode)), 0);
        QString named = tokenPath();
        if (place == QLatin1String("linked")) {
            // The alias points at the temporary folder itself, so this path leads to the very same
            // token file and differs only in passing through a link.
            named = m_dir.path() + "/alias/Quorvel/deep-clean/" + Token + ".token";
            QVERIFY(QFile::link(m_dir.path(), m_dir.path() + "/alias"));
        } else if (place == QLatin1String("relative")) {
            // Resolved from the current folder this names the same file too; it is refused for not
            // being absolute.
            named = QDir::current().relativeFilePath(tokenPath());
        }
        QCOMPARE(run({"/usr/bin/quorvel", "--deep-clean", named, "--token", Token, "--skip", "0"}), code);
        QCOMPARE(worked(), code == 0);
        QCOMPARE(QFile::exists(tokenPath()), code != 0);
    }

    // Another user's id and a value that is not a number are both refused. The refusals leave the
    // token in place, so the last run, with the real owner's id, can still succeed with it.
    void theInvokingUserMustOwnTheFolder()
    {
        qputenv("PKEXEC_UID", QByteArray::number(::getuid() + 1));
        QCOMPARE(run(arguments()), 3);
        qputenv("PKEXEC_UID", "12x");
        QCOMPARE(run(arguments()), 3);
        qputenv("PKEXEC_UID", QByteArray::number(::getuid()));
        QCOMPARE(run(arguments()), 0);
    }

    void aForeignWritableFolderIsRefused()
    {
        // This gives mode 0703: others may write and enter but not list, unlike the readable modes
        // tried above.
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther
                | QFile::ExeOther);
        QCOMPARE(run(arguments()), 3);
        QVERIFY(!worked());
    }

    void skipListsAndTheResult()
    {
        QStringList args = arguments();
        // Empty fields between commas are passed over, so only 12 is skipped. That leaves 600 and
        // 601, hence 2 for both counts in the result.
        args.last() = ",,12,,";
        QCOMPARE(run(args), 0);
        QCOMPARE(m_system.trimCalls, (std::vector<std::uint32_t>{600, 601}));
        QFile file(resultPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte, so the keys must come in alphabetical order with no spaces and
        // no line end.
        QCOMPARE(file.readAll(), QByteArray(R"({"fileCache":true,"processes":2,"standby":true,"trimmed":2})"));
        // Qt keeps the group's and the others' permission bits in the two lowest hex digits, so
        // this demands that neither has any access.
        QCOMPARE(file.permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());
    }

    void noSkipListSkipsNothingMore()
    {
        QStringList args = arguments();
        // The two calls drop the list and then "--skip" itself; pid 12 is trimmed as well this
        // time.
        args.removeLast();
        args.removeLast();
        QCOMPARE(run(args), 0);
        QCOMPARE(m_system.trimCalls, (std::vector<std::uint32_t>{600, 601, 12}));
    }

    void anOldResultGoesButARaceGivesTwo()
    {
        writeToken(resultPath(), "old");
        QCOMPARE(run(arguments()), 0);
        // The old content is 3 bytes long, so a size above 10 shows that it was replaced.
        QVERIFY(QFile(resultPath()).size() > 10);
        QVERIFY(QFile::remove(resultPath()));
        writeToken(tokenPath(), Token.toLatin1());
        // The first run used up its token, hence the new one above. This time the result's name is
        // taken while the work is under way, after any old result was cleared, and the answer is 2
        // instead of 0.
        m_system.onSnapshot = [this] { writeToken(resultPath(), "planted"); };
        QCOMPARE(run(arguments()), 2);
    }

    void aFolderSwappedForALinkDuringTheWorkSteersNothing()
    {
        const QString target = m_dir.path() + "/target";
        QVERIFY(QDir().mkpath(target));
        // The rename moves the real folder away in the middle of the run and puts a link under its
        // name. The result must still land in the folder that was checked at the start, wherever
        // that is now.
        m_system.onSnapshot = [this, target] {
            QDir(product()).rename("deep-clean", "aside");
            QFile::link(target, folder());
        };
        QCOMPARE(run(arguments()), 0);
        QVERIFY(QFile::exists(product() + "/aside/" + Token + ".json"));
        QVERIFY(QDir(target).isEmpty());
    }

    // A value of the wrong kind reads as 0 or false and is not converted: "7" does not become 7,
    // -3 does not wrap to a large unsigned number and 2.5 is not rounded.
    void resultsReadBack_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<uint>("trimmed");
        QTest::addColumn<bool>("standby");
        // The counts 9 and 7 differ, so reading "processes" in place of "trimmed" would show.
        QTest::newRow("written") << QByteArray(R"({"fileCache":false,"processes":9,"standby":true,"trimmed":7})") << 7u << true;
        QTest::newRow("not JSON") << QByteArray("trimmed=7") << 0u << false;
        QTest::newRow("wrong types") << QByteArray(R"({"trimmed":"7","standby":1})") << 0u << false;
        QTest::newRow("negative") << QByteArray(R"({"trimmed":-3})") << 0u << false;
        QTest::newRow("fraction") << QByteArray(R"({"trimmed":2.5})") << 0u << false;
        QTest::newRow("array") << QByteArray(R"([7,true])") << 0u << false;
    }
    void resultsReadBack()
    {
        QFETCH(QByteArray, json);
        QFETCH(uint, trimmed);
        QFETCH(bool, standby);
        const DeepCleanResult result = DeepCleanResult::fromJson(json);
        QCOMPARE(result.trimmed, trimmed);
        QCOMPARE(result.standby, standby);
    }
};

// This main creates a QCoreApplication, so the cases need no display.
QTEST_GUILESS_MAIN(DeepCleanModeTest)
#include "tst_deepcleanmode.moc"

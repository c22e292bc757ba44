/*
 * Checks how Steam's installed games are found, from the text formats up to the whole scan. The
 * first tests give the parsers for paths, library lists and manifests their input directly; the
 * next build library trees in a temporary folder and compare the map from app id to game folder.
 * The last ones check where the Steam folder is looked for: the registered paths first, then the
 * usual folders of the session or the account. Each test starts with a new folder and empty
 * registered paths, so a test has to set up what it needs before it scans.
 */
#include "ScopedEnvironment.h"
#include "SettingsSandbox.h"
#include "games/SteamLibrary.h"

#include <QCoreApplication>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The id is taken as bytes so that rows can hold ids that are no numbers. Neither argument is
// escaped: a caller who wants an escaped backslash in the file has to pass two.
QByteArray manifest(const QByteArray& appId, const QByteArray& installDir)
{
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + appId + "\"\n\t\"Universe\"\t\t\"1\"\n\t\"name\"\t\t\"Some Game\"\n"
        "\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"" + installDir + "\"\n}\n";
}

// The "apps" block adds further quoted pairs, so the reader has to pick out the "path" keys and
// not just any string. Paths go in unescaped, which is right only for paths without backslashes or
// quotes.
QByteArray libraryFolders(const QStringList& paths)
{
    QByteArray content = "\"libraryfolders\"\n{\n";
    int index = 0;
    for (const QString& path : paths) {
        content += "\t\"" + QByteArray::number(index++) + "\"\n\t{\n\t\t\"path\"\t\t\"" + path.toUtf8()
            + "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"730\"\t\t\"123\"\n\t\t}\n\t}\n";
    }
    return content + "}\n";
}

} // namespace

class TestSteamLibrary : public QObject {
    Q_OBJECT

public:
    explicit TestSteamLibrary(SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void normalForm_data();
    void normalForm();
    void libraryPaths();
    void manifests_data();
    void manifests();
    void scansEveryLibrary();
    void skipsWhatIsNotAManifest();
    void sameIdInTwoLibrariesTakesTheLaterOne();
    void steamFolderNamedAgainChangesNothing();
    void missingSteamGivesNothing();
    void installPathFromTheRegistryStandIns();
    void installPathFromTheUsualFolders();
    void installPathFollowsTheSession_data();
    void installPathFollowsTheSession();
    void wholeScanFollowsTheRegisteredPath();

private:
    // <steam>/steamapps/<file>
    void writeSteamFile(const QString& steam, const QString& file, const QByteArray& content)
    {
        // Creates missing parent folders too, so writing one file is enough to make a complete
        // library.
        QDir().mkpath(steam + QLatin1String("/steamapps"));
        // A failed QVERIFY leaves only this helper; the calling test is marked as failed but runs
        // on.
        QVERIFY(SettingsSandbox::writeFile(steam + QLatin1String("/steamapps/") + file, content));
    }
    // The form in which the scan reports a folder: lower case, backslashes and one at the end.
    // Library "/tmp/Two" with "dota 2 beta" gives "\tmp\two\steamapps\common\dota 2 beta\".
    static QString folderOf(const QString& library, const QString& installDir)
    {
        return normalizePath(library + QLatin1String("/steamapps/common/") + installDir) + QLatin1Char('\\');
    }
    // Native settings in user and system scope take the place of the two registry keys. An empty
    // string counts as not registered. Each sync() writes the value out before the code under test
    // opens settings of its own.
    static void setRegistry(const QString& steamPath, const QString& installPath)
    {
        QSettings user(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Valve"), QStringLiteral("Steam"));
        user.setValue(QStringLiteral("SteamPath"), steamPath);
        user.sync();
        QSettings machine(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Valve"),
                          QStringLiteral("Steam"));
        machine.setValue(QStringLiteral("InstallPath"), installPath);
        machine.sync();
    }

    SettingsSandbox& m_sandbox;
    // Replaced in init(); QTemporaryDir deletes its folder when destroyed, so no library tree
    // outlives its test by more than one init().
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestSteamLibrary::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // The registered paths are stored outside m_folder and would otherwise carry over into the
    // next test.
    setRegistry(QString(), QString());
}

void TestSteamLibrary::normalForm_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("normal");
    QTest::newRow("forward slashes") << "c:/program files (x86)/steam" << "c:\\program files (x86)\\steam";
    QTest::newRow("unix path, case and runs") << "/home/U//Games\\\\\\x" << "\\home\\u\\games\\x";
    QTest::newRow("trailing separator kept") << "/a/b/" << "\\a\\b\\";
    QTest::newRow("empty") << "" << "";
}

void TestSteamLibrary::normalForm()
{
    QFETCH(QString, path);
    QFETCH(QString, normal);
    QCOMPARE(normalizePath(path), normal);
}

void TestSteamLibrary::libraryPaths()
{
    // Four backslashes here are two in the file and one in the result. The entries cover a key in
    // upper case, a path repeated in other case (the first spelling stays), an empty path that is
    // dropped, blanks that are kept, and UTF-8.
    const QByteArray content = "\"libraryfolders\" {\n \"0\" { \"path\" \"C:\\\\Program Files (x86)\\\\Steam\" }\n"
                               " \"1\" { \"PATH\"   \"D:\\\\SteamLibrary\" }\n"
                               " \"2\" { \"path\" \"d:\\\\steamlibrary\" }\n" // same, other case
                               " \"3\" { \"path\" \"\" }\n"
                               " \"4\" { \"path\" \" /mnt/games \" }\n"
                               " \"5\" { \"path\" \"/mnt/\xc3\xa9t\xc3\xa9\" }\n}\n";
    QCOMPARE(steamLibraryPaths(content),
             (QStringList{QStringLiteral("C:\\Program Files (x86)\\Steam"), QStringLiteral("D:\\SteamLibrary"),
                          QStringLiteral(" /mnt/games "), QStringLiteral("/mnt/été")}));
    QCOMPARE(steamLibraryPaths(QByteArray()), QStringList());
    // A value without its closing quote is not taken, so a file cut off in the middle yields no
    // half path.
    QCOMPARE(steamLibraryPaths("\"path\" \"unterminated"), QStringList());
    // Four backslashes become two. Of the three before "c", a pair becomes one and the odd one is
    // kept as it is, which again makes two.
    QCOMPARE(unescapeVdf(QStringLiteral("a\\\\\\\\b\\\\\\c")), QStringLiteral("a\\\\b\\\\c"));
}

// Refused rows carry 0 and "" only to fill their columns; manifests() expects the outputs to be
// untouched there.
void TestSteamLibrary::manifests_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("appId");
    QTest::addColumn<QString>("installDir");
    QTest::newRow("plain") << manifest("730", "Counter-Strike Global Offensive") << true << 730
                           << "Counter-Strike Global Offensive";
    QTest::newRow("keys in other case, blanks trimmed")
        << QByteArray("\"AppID\" \"570\"\n\"InstallDir\" \"  dota 2 beta \"") << true << 570 << "dota 2 beta";
    // Later keys of the same name do not replace the first one.
    QTest::newRow("first appid wins") << QByteArray("\"appid\" \"10\" \"installdir\" \"a\" \"appid\" \"20\"") << true
                                      << 10 << "a";
    QTest::newRow("no installdir") << QByteArray("\"appid\" \"10\"") << false << 0 << "";
    QTest::newRow("no appid") << QByteArray("\"installdir\" \"x\"") << false << 0 << "";
    QTest::newRow("id zero") << manifest("0", "x") << false << 0 << "";
    QTest::newRow("id not a number") << manifest("abc", "x") << false << 0 << "";
    // A number, but larger than an int can hold, so it is refused and not cut down to some other
    // id.
    QTest::newRow("id too large") << manifest("99999999999", "x") << false << 0 << "";
    // The value has to be the name of a single folder, because it is appended to
    // "steamapps/common/". ".", ".." or a separator would lead to another place than a game's own
    // folder.
    QTest::newRow("dot") << manifest("1", ".") << false << 0 << "";
    QTest::newRow("dot dot") << manifest("1", "..") << false << 0 << "";
    QTest::newRow("slash") << manifest("1", "../../etc") << false << 0 << "";
    QTest::newRow("backslash") << manifest("1", "a\\b") << false << 0 << "";
    // The file holds "a\\b", which contains a separator once unescaped. The row before holds a
    // single backslash and is refused just the same.
    QTest::newRow("escaped backslash") << manifest("1", "a\\\\b") << false << 0 << "";
    QTest::newRow("blank name") << manifest("1", "   ") << false << 0 << "";
    // The length is given because the text begins with a zero byte.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe\"appid\"\x00", 9) << false << 0 << "";
}

void TestSteamLibrary::manifests()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QFETCH(int, appId);
    QFETCH(QString, installDir);
    // Values no manifest here contains, so the comparisons below show that a refused manifest
    // writes to neither output.
    int id = -7;
    QString dir = QStringLiteral("untouched");
    QCOMPARE(parseAppManifest(content, id, dir), accepted);
    QCOMPARE(id, accepted ? appId : -7);
    QCOMPARE(dir, accepted ? installDir : QStringLiteral("untouched"));
}

void TestSteamLibrary::scansEveryLibrary()
{
    const QString steam = m_folder->filePath(QStringLiteral("Steam"));
    const QString second = m_folder->filePath(QStringLiteral("Library Two"));
    const QString bare = m_folder->filePath(QStringLiteral("no-steamapps"));
    // A library folder without "steamapps"; together with "absent", which does not exist at all,
    // it must be passed over without ending the scan.
    QDir().mkpath(bare);
    writeSteamFile(steam, QStringLiteral("libraryfolders.vdf"),
                   libraryFolders({steam, second, bare, m_folder->filePath(QStringLiteral("absent"))}));
    writeSteamFile(steam, QStringLiteral("appmanifest_730.acf"), manifest("730", "Counter-Strike Global Offensive"));
    writeSteamFile(second, QStringLiteral("appmanifest_570.acf"), manifest("570", "dota 2 beta"));
    // Refused for its folder name, so id 1 is missing from the keys below while its neighbour 570
    // is still found.
    writeSteamFile(second, QStringLiteral("appmanifest_1.acf"), manifest("1", "../escape"));

    const SteamFolders folders = steamGameFolders(steam);
    QCOMPARE(folders.keys(), (QList<int>{570, 730}));
    QCOMPARE(folders.value(730), folderOf(steam, QStringLiteral("Counter-Strike Global Offensive")));
    QCOMPARE(folders.value(570), folderOf(second, QStringLiteral("dota 2 beta")));
    // Spelled out because folderOf() uses normalizePath() itself and would share a mistake made
    // there.
    QVERIFY(folders.value(570).endsWith(QLatin1String("\\steamapps\\common\\dota 2 beta\\")));
}

void TestSteamLibrary::skipsWhatIsNotAManifest()
{
    const QString steam = m_folder->filePath(QStringLiteral("steam"));
    // Files of up to 4 MiB, 4194304 bytes, are read. Manifest 10 is filled up with blanks to
    // exactly that size and counts; manifest 11 is one byte longer and does not.
    const qint64 limit = 4 * 1024 * 1024;
    QByteArray atLimit = manifest("10", "at limit");
    atLimit.append(QByteArray(limit - atLimit.size(), ' '));
    QByteArray overLimit = manifest("11", "over limit");
    overLimit.append(QByteArray(limit + 1 - overLimit.size(), ' '));
    writeSteamFile(steam, QStringLiteral("appmanifest_10.acf"), atLimit);
    writeSteamFile(steam, QStringLiteral("appmanifest_11.acf"), overLimit);
    writeSteamFile(steam, QStringLiteral("appmanifest_12.acf"), "\"appid\" \"12\"\n\"installdir\" \"cut");
    // The contents are valid, so only the file's ending can keep it out.
    writeSteamFile(steam, QStringLiteral("appmanifest_13.txt"), manifest("13", "wrong name"));
    writeSteamFile(steam, QStringLiteral("appmanifest_14.acf"), manifest("14", "good"));
    // A pipe would block a reader forever; a folder cannot be read at all.
    QCOMPARE(::mkfifo(QFile::encodeName(steam + QLatin1String("/steamapps/appmanifest_15.acf")).constData(), 0600), 0);
    QVERIFY(QDir().mkpath(steam + QLatin1String("/steamapps/appmanifest_16.acf")));
    // An oversized library list lists nothing beyond the Steam folder itself.
    QByteArray hugeLibraries = libraryFolders({m_folder->filePath(QStringLiteral("elsewhere"))});
    // The blanks push the list over the limit, so it is ignored as a whole and the valid manifest
    // 17 in "elsewhere" is not found.
    hugeLibraries.append(QByteArray(limit, ' '));
    writeSteamFile(steam, QStringLiteral("libraryfolders.vdf"), hugeLibraries);
    writeSteamFile(m_folder->filePath(QStringLiteral("elsewhere")), QStringLiteral("appmanifest_17.acf"),
                   manifest("17", "unlisted"));

    const SteamFolders folders = steamGameFolders(steam);
    QCOMPARE(folders.keys(), (QList<int>{10, 14}));
}

// The Steam folder is scanned before the libraries it lists, and a later find replaces an earlier
// one with the same id. The list here names only "later", so the Steam folder is scanned without
// being listed.
void TestSteamLibrary::sameIdInTwoLibrariesTakesTheLaterOne()
{
    const QString steam = m_folder->filePath(QStringLiteral("steam"));
    const QString later = m_folder->filePath(QStringLiteral("later"));
    writeSteamFile(steam, QStringLiteral("libraryfolders.vdf"), libraryFolders({later}));
    writeSteamFile(steam, QStringLiteral("appmanifest_440.acf"), manifest("440", "Team Fortress 2"));
    writeSteamFile(later, QStringLiteral("appmanifest_440.acf"), manifest("440", "Team Fortress 2"));
    QCOMPARE(steamGameFolders(steam).value(440), folderOf(later, QStringLiteral("Team Fortress 2")));
}

void TestSteamLibrary::steamFolderNamedAgainChangesNothing()
{
    const QString steam = m_folder->filePath(QStringLiteral("steam"));
    writeSteamFile(steam, QStringLiteral("appmanifest_440.acf"), manifest("440", "tf"));
    const SteamFolders alone = steamGameFolders(steam);
    // The same folder spelled with a doubled separator: a second library entry.
    QString again = steam;
    // The two spellings differ as text but reach the same folder. The second find replaces the
    // first with an equal value, because normalizing reduces the doubled separator to one.
    again.replace(QLatin1String("/steam"), QLatin1String("//steam"));
    writeSteamFile(steam, QStringLiteral("libraryfolders.vdf"), libraryFolders({steam, again}));
    QCOMPARE(steamGameFolders(steam), alone);
    QCOMPARE(alone.size(), 1);
}

// No path, a folder that does not exist, and a Steam folder without manifests all give an empty
// result.
void TestSteamLibrary::missingSteamGivesNothing()
{
    QVERIFY(steamGameFolders(QString()).isEmpty());
    QVERIFY(steamGameFolders(m_folder->filePath(QStringLiteral("absent"))).isEmpty());
    const QString empty = m_folder->filePath(QStringLiteral("empty"));
    QDir().mkpath(empty + QLatin1String("/steamapps"));
    QVERIFY(steamGameFolders(empty).isEmpty());
}

void TestSteamLibrary::installPathFromTheRegistryStandIns()
{
    const QString home = m_folder->filePath(QStringLiteral("home"));
    // With true for root only the home passed in counts, which keeps the result independent of the
    // environment the tests run in.
    const SteamHomes homes = steamHomes(true, home);
    // This folder is usable from the start, yet it is chosen only at the end, when neither
    // registered path is set. The user's path comes before the machine's.
    QDir().mkpath(home + QLatin1String("/.local/share/Steam/steamapps"));
    setRegistry(QStringLiteral("c:/program files (x86)/steam"), QStringLiteral("/opt/machine-steam"));
    QCOMPARE(steamInstallPath(homes), QStringLiteral("c:/program files (x86)/steam")); // as stored
    // The registered path is returned although no such folder was created: it is not checked for
    // existence, unlike the usual folders.
    setRegistry(QString(), QStringLiteral("/opt/machine-steam"));
    QCOMPARE(steamInstallPath(homes), QStringLiteral("/opt/machine-steam"));
    setRegistry(QString(), QString());
    QCOMPARE(steamInstallPath(homes), home + QLatin1String("/.local/share/Steam"));
}

// The folders appear in reverse order of preference, so each new one has to displace the one found
// before: Flatpak's, then ~/.local/share/Steam, then ~/.steam/steam.
void TestSteamLibrary::installPathFromTheUsualFolders()
{
    const QString home = m_folder->filePath(QStringLiteral("home"));
    const SteamHomes homes = steamHomes(true, home);
    QCOMPARE(steamInstallPath(homes), QString());
    QDir().mkpath(home + QLatin1String("/.steam/steam")); // no steamapps: not a Steam folder
    QDir().mkpath(home + QLatin1String("/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps"));
    QCOMPARE(steamInstallPath(homes), home + QLatin1String("/.var/app/com.valvesoftware.Steam/.local/share/Steam"));
    QDir().mkpath(home + QLatin1String("/.local/share/Steam/steamapps"));
    QCOMPARE(steamInstallPath(homes), home + QLatin1String("/.local/share/Steam"));
    QDir().mkpath(home + QLatin1String("/.steam/steam/steamapps"));
    QCOMPARE(steamInstallPath(homes), home + QLatin1String("/.steam/steam"));
    // A home that is relative or empty gives no folder at all, so nothing is looked up relative to
    // the working directory.
    QCOMPARE(steamInstallPath(steamHomes(true, QStringLiteral("relative/home"))), QString());
    QCOMPARE(steamInstallPath(steamHomes(true, QString())), QString());
}

// The usual folders where Steam itself and the rest of the program find them:
// a player's $HOME and $XDG_DATA_HOME; as root only the home of the account in
// the user database, whatever the environment says. "@" is the fixture's
// folder; an empty $XDG_DATA_HOME is unset.
void TestSteamLibrary::installPathFollowsTheSession_data()
{
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("steam"); // the one folder that holds "steamapps"
    // Empty where the folder exists but must not be found.
    QTest::addColumn<QString>("found");
    const QString flatpak = QStringLiteral("@/session/.var/app/com.valvesoftware.Steam/.local/share/Steam");
    QTest::newRow("~/.steam/steam below $HOME")
        << false << "@/session" << "" << "@/session/.steam/steam" << "@/session/.steam/steam";
    QTest::newRow("Steam in $XDG_DATA_HOME") << false << "@/session" << "@/data" << "@/data/Steam" << "@/data/Steam";
    QTest::newRow("~/.local/share/Steam without $XDG_DATA_HOME")
        << false << "@/session" << "" << "@/session/.local/share/Steam" << "@/session/.local/share/Steam";
    // Once $XDG_DATA_HOME is set it takes the place of ~/.local/share, so a Steam folder left
    // there is no longer seen.
    QTest::newRow("~/.local/share/Steam while $XDG_DATA_HOME is elsewhere")
        << false << "@/session" << "@/data" << "@/session/.local/share/Steam" << "";
    QTest::newRow("relative $XDG_DATA_HOME ignored")
        << false << "@/session" << "data" << "@/session/.local/share/Steam" << "@/session/.local/share/Steam";
    QTest::newRow("Flatpak's below $HOME") << false << "@/session" << "@/data" << flatpak << flatpak;
    QTest::newRow("the account's home when $HOME is another")
        << false << "@/session" << "" << "@/account/.steam/steam" << "";
    QTest::newRow("as root, the account's home")
        << true << "@/session" << "@/data" << "@/account/.local/share/Steam" << "@/account/.local/share/Steam";
    QTest::newRow("as root, $HOME not followed") << true << "@/session" << "" << "@/session/.steam/steam" << "";
    QTest::newRow("as root, $XDG_DATA_HOME not followed") << true << "@/session" << "@/data" << "@/data/Steam" << "";
}

void TestSteamLibrary::installPathFollowsTheSession()
{
    QFETCH(bool, asRoot);
    QFETCH(QString, home);
    QFETCH(QString, dataHome);
    QFETCH(QString, steam);
    QFETCH(QString, found);
    const QString at = m_folder->path();
    // Takes its argument by value because replace() changes the string in place. An empty string
    // has no "@" and stays empty, which keeps "not found" rows intact.
    const auto placed = [&at](QString path) { return path.replace(QLatin1Char('@'), at); };
    // Only this one folder is created, so the result tells whether its place was searched.
    QVERIFY(QDir().mkpath(placed(steam) + QLatin1String("/steamapps")));
    ScopedEnvironment environment;
    environment.set("HOME", QFile::encodeName(placed(home)).toStdString());
    if (dataHome.isEmpty())
        environment.unset("XDG_DATA_HOME");
    else
        environment.set("XDG_DATA_HOME", QFile::encodeName(placed(dataHome)).toStdString());
    // The account's home is passed in every row, also for a player, which lets the table show that
    // it is ignored unless running as root.
    QCOMPARE(steamInstallPath(steamHomes(asRoot, at + QLatin1String("/account"))), placed(found));
}

// Uses the overloads without arguments, which find the Steam folder themselves. The registered
// path comes first, so a Steam folder in the real home cannot change the result.
void TestSteamLibrary::wholeScanFollowsTheRegisteredPath()
{
    const QString steam = m_folder->filePath(QStringLiteral("registered"));
    writeSteamFile(steam, QStringLiteral("appmanifest_730.acf"), manifest("730", "cs2"));
    setRegistry(steam, QString());
    QCOMPARE(steamInstallPath(), steam);
    QCOMPARE(steamGameFolders().value(730), folderOf(steam, QStringLiteral("cs2")));
}

QUORVEL_SANDBOXED_TEST_MAIN(TestSteamLibrary, QCoreApplication)
#include "tst_steamlibrary.moc"

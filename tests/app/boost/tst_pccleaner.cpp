// Clean-up categories, measuring and deleting in fixture trees the test makes;
// never in real user folders.
#include "boost/PcCleaner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <unistd.h>

namespace {

// Writes size bytes of 'x' and makes the parent folders first. QVERIFY in a helper returns from
// the helper alone: a failed open marks the running test as failed, but that test goes on without
// the file.
void makeFile(const QString& path, int size, const QDateTime& modified = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    // The buffered bytes must reach the disk before the time is set; written later, at close, they
    // would move the modification time back to the present and spoil a test of ages.
    file.flush();
    if (modified.isValid())
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// A copy, not a pointer into the list: callers pass the temporary that
// PcCleaner::categories returns and keep the result past it.
std::optional<PcCleaner::Category> find(const QList<PcCleaner::Category>& list, const QString& key)
{
    // A key that is not in the list gives an empty optional. Most tests dereference the result at
    // once, so they count on each category being listed even when it has no folders.
    for (const PcCleaner::Category& category : list) {
        if (category.key == key)
            return category;
    }
    return std::nullopt;
}

} // namespace

// Each test builds a small tree below the temporary root, describes it with a Roots value and asks
// PcCleaner::categories which folders it would take. The later tests hand a category, or the Roots
// themselves, to the measuring and deleting calls. Expected paths are compared as whole lists, so
// a folder too many or in another place fails as much as a missing one.
class PcCleanerTest : public QObject {
    Q_OBJECT

    QString root() const { return m_dir.path(); }

    // The Windows layout, tried on whatever system runs the test: the variables come from
    // overrides instead of the environment, and each points into the fixture. The tempFolder
    // member is not set here, since TEMP takes its place.
    PcCleaner::Roots windowsRoots() const
    {
        PcCleaner::Roots roots;
        roots.owner = ::getuid();
        roots.home = root() + "/Users/me";
        roots.overrides = {{"LOCALAPPDATA", root() + "/Users/me/AppData/Local"},
            {"APPDATA", root() + "/Users/me/AppData/Roaming"}, {"TEMP", root() + "/Users/me/AppData/Local/Temp"},
            {"USERPROFILE", root() + "/Users/me"}};
        return roots;
    }

    // The layout that hangs from a home folder, with no overrides. The temporary folder lies
    // beside the home and not above it (root/tmp and root/home/me), so the rule against a folder
    // that holds the home does not strike by accident.
    PcCleaner::Roots homeRoots() const
    {
        PcCleaner::Roots roots;
        roots.owner = ::getuid();
        roots.home = root() + "/home/me";
        roots.tempFolder = root() + "/tmp";
        return roots;
    }

private slots:
    // Qt Test runs this before each test function and each data row, so a root that could not be
    // made stops the test before it touches a path.
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        // The one temporary folder serves all tests, so its content has to go between them, or
        // folders left by one test would turn up in the next one's lists. removeRecursively takes
        // the root away as well, hence the mkpath after it.
        QDir(root()).removeRecursively();
        QDir().mkpath(root());
    }

    // No folder is made here, and still all five categories come back: an absent folder empties a
    // category but does not remove it from the list.
    void categoriesComeInOrderWithTheirAges()
    {
        const auto list = PcCleaner::categories(homeRoots());
        QStringList keys;
        for (const auto& category : list)
            keys << category.key;
        QCOMPARE(keys, QStringList({"temp", "browsers", "discord", "shaders", "crashes"}));
        // The positions follow the key order just checked: 0 is "temp", the one with a day's
        // grace, and 1 is "browsers", whose files may go at any age.
        QCOMPARE(list[0].minAgeHours, 24);
        QCOMPARE(list[1].minAgeHours, 0);
        QCOMPARE(list[0].label, QStringLiteral("Arquivos temporários"));
    }

    void chromiumProfilesGiveThreeCachesEachPlusShaderCaches()
    {
        const QString data = windowsRoots().overrides.value("LOCALAPPDATA") + "/Google/Chrome/User Data";
        // Six folders get the same three caches, but only four of them are profiles to clean:
        // Default, Profile 1, Profile 2 and Guest Profile. The other two are there to be passed
        // over.
        for (const char* profile : {"Default", "Profile 1", "Profile 2", "Guest Profile", "System Profile", "Crashpad"}) {
            for (const char* cache : {"Cache", "Code Cache", "GPUCache"})
                QDir().mkpath(data + "/" + profile + "/" + cache);
        }
        for (const char* cache : {"ShaderCache", "GrShaderCache", "GraphiteDawnCache"})
            QDir().mkpath(data + "/" + cache);
        const auto browsers = find(PcCleaner::categories(windowsRoots()), "browsers");
        QVERIFY(browsers);
        // Four profiles with three caches each make 12, and the three shader caches directly below
        // the data folder bring it to 15.
        QCOMPARE(browsers->folders.size(), 4 * 3 + 3);
        for (const QString& folder : browsers->folders) {
            QVERIFY2(!folder.contains("System Profile") && !folder.contains("Crashpad"), qPrintable(folder));
            QVERIFY(!folder.contains("//"));
        }
    }

    void homeLayoutFindsTheBrowsersDiscordAndShaders()
    {
        const QString home = homeRoots().home;
        // The same browser has one cache below .cache and another below .config, and both must be
        // found. The comparison further down also fixes their order: .cache, then .config, then
        // Firefox.
        QDir().mkpath(home + "/.cache/google-chrome/Default/Cache");
        QDir().mkpath(home + "/.config/google-chrome/Default/Code Cache");
        QDir().mkpath(home + "/.cache/mozilla/firefox/abc.default/cache2");
        QDir().mkpath(home + "/.config/discord/GPUCache");
        QDir().mkpath(home + "/.cache/mesa_shader_cache");
        QDir().mkpath(homeRoots().tempFolder);
        const auto list = PcCleaner::categories(homeRoots());
        QCOMPARE(find(list, "temp")->folders, QStringList{homeRoots().tempFolder});
        QCOMPARE(find(list, "browsers")->folders,
            QStringList({home + "/.cache/google-chrome/Default/Cache", home + "/.config/google-chrome/Default/Code Cache",
                home + "/.cache/mozilla/firefox/abc.default/cache2"}));
        QCOMPARE(find(list, "discord")->folders, QStringList{home + "/.config/discord/GPUCache"});
        QCOMPARE(find(list, "shaders")->folders, QStringList{home + "/.cache/mesa_shader_cache"});
    }

    // "@home" stands for the home path, which is known only once the fixture exists. The rows with
    // a trailing slash and with ".." name the home or its parent in another spelling, which a
    // plain comparison of strings would let through.
    void aTempRootAtOrAboveTheHomeIsRefused_data()
    {
        QTest::addColumn<QString>("temp");
        QTest::addColumn<bool>("added");
        QTest::newRow("root") << "/" << false;
        QTest::newRow("home") << "@home" << false;
        QTest::newRow("home with slash") << "@home/" << false;
        QTest::newRow("above home") << "@home/.." << false;
        QTest::newRow("below home") << "@home/tmp" << true;
    }
    void aTempRootAtOrAboveTheHomeIsRefused()
    {
        QFETCH(QString, temp);
        QFETCH(bool, added);
        PcCleaner::Roots roots = windowsRoots();
        // Makes the home and the folder below it, so a refused row is refused by the rule and not
        // because its folder is missing.
        QDir().mkpath(roots.home + "/tmp");
        temp.replace("@home", roots.home);
        roots.overrides.insert("TEMP", temp);
        QCOMPARE(find(PcCleaner::categories(roots), "temp")->folders.size(), added ? 1 : 0);
        // The same value goes in a second time through tempFolder, with the same home, so both
        // ways of naming the temporary folder have to obey the rule.
        PcCleaner::Roots home = homeRoots();
        home.home = roots.home;
        home.tempFolder = temp;
        QCOMPARE(find(PcCleaner::categories(home), "temp")->folders.size(), added ? 1 : 0);
    }

    // The whole temporary folder would take the home with it: it is left
    // out, and its line says why.
    void aTempFolderHoldingTheHomeIsLeftOutAndSaysSo()
    {
        PcCleaner::Roots roots = homeRoots();
        // Puts the home at root/tmp/home/me, inside root/tmp. Making it also makes the temporary
        // folder, which the second half of the test needs to exist.
        roots.home = roots.tempFolder + "/home/me";
        QDir().mkpath(roots.home);
        const auto temp = find(PcCleaner::categories(roots), "temp");
        QVERIFY(temp->folders.isEmpty());
        QCOMPARE(temp->detail, QString::fromUtf8("Fora: sua pasta pessoal está dentro da temporária"));
        // The counterpart: with the home beside the temporary folder, the line goes back to naming
        // the folder and its 24 hours.
        QDir().mkpath(homeRoots().home);
        QCOMPARE(find(PcCleaner::categories(homeRoots()), "temp")->detail,
            QString::fromUtf8("Seus arquivos em %1 com mais de 24 h").arg(homeRoots().tempFolder));
    }

    // As root, what lies outside the home (a shared temporary folder, the
    // system's crash folder) holds the system's own files: left out, and said.
    void asRootOnlyFoldersBelowTheHomeAreTaken()
    {
        PcCleaner::Roots roots = homeRoots();
        roots.runsAsRoot = true;
        // The temporary folder exists, so its absence from the list comes from running as root.
        // The shader cache below the home shows that the rest of the clean-up goes on.
        QDir().mkpath(roots.tempFolder);
        QDir().mkpath(roots.home + "/.cache/mesa_shader_cache");
        const auto list = PcCleaner::categories(roots);
        QVERIFY(find(list, "temp")->folders.isEmpty());
        QCOMPARE(find(list, "temp")->detail,
            QString::fromUtf8("Fora como root: não está na sua pasta pessoal"));
        QCOMPARE(find(list, "shaders")->folders, QStringList{roots.home + "/.cache/mesa_shader_cache"});
        QCOMPARE(find(list, "shaders")->detail,
            QString::fromUtf8("Mesa e NVIDIA (o jogo refaz na próxima vez)"));
    }

    // The clean-up looks where the rest of the program does: $HOME and the
    // XDG homes, not the home in the user database. As root the database's
    // home bounds it whatever the environment says. "@" is the fixture's root.
    void theFoldersFollowTheEnvironment_data()
    {
        // An empty path in a row means that the category must have no folders. The "temp" column
        // tells whether the fixture's tmp folder is expected.
        QTest::addColumn<bool>("asRoot");
        QTest::addColumn<QStringList>("environment"); // NAME=value; the others unset
        QTest::addColumn<QString>("browsers");
        QTest::addColumn<QString>("discord");
        QTest::addColumn<bool>("temp");
        const QString env = "@/env/.cache/chromium/Default/Cache";
        QTest::newRow("HOME elsewhere") << false << QStringList{"HOME=@/env", "TMPDIR=@/tmp"} << env
                                        << "@/env/.config/discord/Cache" << true;
        // The configuration home ends in a slash, and the expected path has just one there:
        // joining must not double it.
        QTest::newRow("XDG homes set")
            << false
            << QStringList{"HOME=@/env", "XDG_CACHE_HOME=@/xdg-cache", "XDG_CONFIG_HOME=@/xdg-config/", "TMPDIR=@/tmp"}
            << "@/xdg-cache/chromium/Default/Cache" << "@/xdg-config/discord/Cache" << true;
        QTest::newRow("relative XDG homes ignored")
            << false
            << QStringList{"HOME=@/env", "XDG_CACHE_HOME=xdg-cache", "XDG_CONFIG_HOME=xdg-config", "TMPDIR=@/tmp"}
            << env << "@/env/.config/discord/Cache" << true;
        QTest::newRow("temporary folder holding the account's home")
            << false << QStringList{"HOME=@/env", "TMPDIR=@"} << env << "@/env/.config/discord/Cache" << false;
        // Nothing is found, although the test also makes caches below the account's home: a HOME
        // outside it is dropped, not replaced by the account's own folders.
        QTest::newRow("as root, HOME elsewhere") << true << QStringList{"HOME=@/env"} << QString() << QString() << false;
        QTest::newRow("as root, an XDG cache in the home")
            << true << QStringList{"HOME=@/account", "XDG_CACHE_HOME=@/account/xdg-cache"}
            << "@/account/xdg-cache/chromium/Default/Cache" << "@/account/.config/discord/Cache" << false;
        // Only the cache home lies outside the account, so only the browsers go; Discord's folder
        // below the account stays. Each folder is judged by itself.
        QTest::newRow("as root, an XDG cache elsewhere")
            << true << QStringList{"HOME=@/account", "XDG_CACHE_HOME=@/xdg-cache"} << QString()
            << "@/account/.config/discord/Cache" << false;
    }
    void theFoldersFollowTheEnvironment()
    {
        QFETCH(bool, asRoot);
        QFETCH(QStringList, environment);
        QFETCH(QString, browsers);
        QFETCH(QString, discord);
        QFETCH(bool, temp);
        const QString at = root();
        // Every candidate folder exists in every row. A wrong choice then shows up as a wrong path
        // and cannot hide behind a folder that was never made.
        for (const char* cache : {"account/.cache", "env/.cache", "xdg-cache", "account/xdg-cache"})
            QVERIFY(QDir().mkpath(at + "/" + cache + "/chromium/Default/Cache"));
        for (const char* config : {"account/.config", "env/.config", "xdg-config"})
            QVERIFY(QDir().mkpath(at + "/" + config + "/discord/Cache"));
        QVERIFY(QDir().mkpath(at + "/tmp"));
        const char* const names[] = {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "TMPDIR"};
        // The optional keeps a variable that was unset apart from one that was set but empty, so
        // each can be put back just as it was.
        QHash<QByteArray, std::optional<QByteArray>> saved;
        for (const char* name : names) {
            saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            qunsetenv(name);
        }
        for (const QString& setting : environment) {
            // Splits at the first equals sign: "HOME=@/env" gives the name HOME and the value
            // "@/env", in which "@" then becomes the fixture's root.
            const qsizetype equals = setting.indexOf('=');
            qputenv(setting.left(equals).toUtf8().constData(), setting.mid(equals + 1).replace("@", at).toUtf8());
        }
        const auto list = PcCleaner::categories(PcCleaner::environmentRoots(::getuid(), asRoot, at + "/account"));
        // The environment goes back before the first comparison, because a failing QCOMPARE
        // returns at once and would leave the changed variables to the tests after it.
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            it.value() ? qputenv(it.key().constData(), *it.value()) : qunsetenv(it.key().constData());

        const auto expected = [&at](const QString& path) {
            return path.isEmpty() ? QStringList() : QStringList{QString(path).replace("@", at)};
        };
        QCOMPARE(find(list, "browsers")->folders, expected(browsers));
        QCOMPARE(find(list, "discord")->folders, expected(discord));
        QCOMPARE(find(list, "temp")->folders, temp ? QStringList{at + "/tmp"} : QStringList());
    }

    void aLinkedCategoryFolderIsNotAdded()
    {
        const QString local = windowsRoots().overrides.value("LOCALAPPDATA");
        QDir().mkpath(root() + "/elsewhere");
        makeFile(root() + "/elsewhere/precious", 100);
        QDir().mkpath(local);
        // The crash folder is a link to a folder elsewhere. Were it listed, a clean-up would go
        // through the link and delete files outside the category.
        QVERIFY(QFile::link(root() + "/elsewhere", local + "/CrashDumps"));
        QVERIFY(find(PcCleaner::categories(windowsRoots()), "crashes")->folders.isEmpty());
    }

    void missingEnvironmentFoldersLeaveTheirGroupsOut()
    {
        PcCleaner::Roots roots = windowsRoots();
        QDir().mkpath(roots.home + "/AppData/LocalLow/Intel/ShaderCache");
        QDir().mkpath(roots.overrides.value("LOCALAPPDATA") + "/D3DSCache");
        // One folder is reached through USERPROFILE and the other through LOCALAPPDATA. Taking the
        // first variable away must cost only its own folder, so the count falls from 2 to 1.
        QCOMPARE(find(PcCleaner::categories(roots), "shaders")->folders.size(), 2);
        roots.overrides.insert("USERPROFILE", QString());
        QCOMPARE(find(PcCleaner::categories(roots), "shaders")->folders.size(), 1);
        QCOMPARE(PcCleaner::envPath(roots.overrides, "NOT_THERE"), QString());
    }

    void theTempRuleIsADayToTheSecond()
    {
        const QString temp = windowsRoots().overrides.value("TEMP");
        // Two days ahead: the files' change and access times, the clock's
        // now, are old by then, and the modification time decides.
        const QDateTime now = QDateTime::currentDateTime().addDays(2);
        // The limit itself counts as old: exactly 24 hours before now is taken, while 60 seconds
        // less, 23 hours and 59 minutes, is kept.
        makeFile(temp + "/old", 10, now.addSecs(-24 * 3600));
        makeFile(temp + "/young", 20, now.addSecs(-24 * 3600 + 60));
        const auto category = find(PcCleaner::categories(windowsRoots()), "temp");
        // Measuring and cleaning get the same now, so both judge the files alike: one file of 10
        // bytes measured, one file removed. The folder itself stays.
        const auto usage = PcCleaner::measure(*category, now);
        QCOMPARE(usage.bytes, 10);
        QCOMPARE(usage.files, 1);
        const auto result = PcCleaner::clean(*category, now);
        QCOMPARE(result.files, 1);
        QVERIFY(QFile::exists(temp + "/young"));
        QVERIFY(QDir(temp).exists());
    }

    void otherCategoriesTakeAnyAgeAndTheTasksSumUp()
    {
        PcCleaner::Roots roots = windowsRoots();
        const QString local = roots.overrides.value("LOCALAPPDATA");
        makeFile(local + "/CrashDumps/a.dmp", 1024 * 1024);
        // A modification time a minute ahead of the clock still counts, so this category applies
        // no minimum age.
        makeFile(local + "/D3DSCache/x/y.bin", 512 * 1024, QDateTime::currentDateTime().addSecs(60));
        const auto sizes = PcCleaner::scanSizes(roots);
        QCOMPARE(sizes.value("crashes").bytes, 1024 * 1024);
        QCOMPARE(sizes.value("crashes").files, 1);
        QCOMPARE(sizes.value("shaders").bytes, 512 * 1024);
        QCOMPARE(sizes.value("temp").files, 0);
        // An empty selection means nothing, not everything. Below, choosing only "crashes" must
        // leave the shader file alone and keep the emptied CrashDumps folder.
        QCOMPARE(PcCleaner::cleanCategories({}, roots).files, 0);
        const auto result = PcCleaner::cleanCategories({"crashes"}, roots);
        QCOMPARE(result.files, 1);
        QCOMPARE(result.bytes, 1024 * 1024);
        QVERIFY(QFile::exists(local + "/D3DSCache/x/y.bin"));
        QVERIFY(QDir(local + "/CrashDumps").exists());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(PcCleanerTest)
#include "tst_pccleaner.moc"

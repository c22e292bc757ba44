/*
 * Tests the move from the old product name to the new one: the settings store, the sealed session
 * with its key file, and the autostart entry. For each data row init() first empties both names'
 * stores and the fixture folder, then the test body builds the old and new state on disk, calls
 * the migration function and checks both its result and what the disk holds afterwards. Refusals
 * matter as much as copies: where a function returns false, whatever the new name already had must
 * still be there unchanged. All paths come from the one SettingsSandbox that the test object
 * refers to.
 */
#include "SettingsSandbox.h"
#include "desktop/AutostartStore.h"
#include "desktop/DataProtection.h"
#include "shell/LegacyMigration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString OldName = QStringLiteral("Vantrel");
const QString NewName = QStringLiteral("Quorvel");

// The product name serves as both organization and application, so each name has its own folder
// and file. QSettings cannot be copied; returning it by value works because the object is built
// directly in the caller.
QSettings nativeStore(const QString& product)
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, product, product);
}

void writeStore(const QString& fileName, const QVariantMap& values)
{
    // An empty map leaves no file at all, so a row with an empty store tests a missing file and
    // not an empty one.
    if (values.isEmpty())
        return;
    // Opened by file name, so the user and the system file can each be filled separately. The
    // values reach the disk when the store is destroyed at the end of the function.
    QSettings store(fileName, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.setValue(it.key(), it.value());
}

// The user's own keys of a store, without the system-wide ones.
QVariantMap userKeys(const QString& product)
{
    QSettings store = nativeStore(product);
    // With fallbacks on, allKeys() would also list the system-wide file, and a default from there
    // would look like a copied key.
    store.setFallbacksEnabled(false);
    QVariantMap keys;
    for (const QString& key : store.allKeys())
        keys.insert(key, store.value(key));
    return keys;
}

mode_t permissionsOf(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Drops the file type but keeps the set-id and sticky bits, so a comparison with 0600 also
    // fails when one of those is set. The 0 for a missing file matches no expected mode either.
    return info.st_mode & 07777;
}

const QString KeyFile = QStringLiteral("protection.key");

// A key file as DataProtection makes it: 32 bytes, 0600.
QByteArray writeKey(const QString& folder, char fill, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
{
    // The key is one character repeated, so two calls with 'k' give equal keys and a call with 'n'
    // gives a different one.
    const QByteArray key(32, fill);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + KeyFile;
    SettingsSandbox::writeFile(path, key);
    // Set after writing, so the mode is exact whatever the umask or writeFile() left.
    QFile::setPermissions(path, permissions);
    return key;
}

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// What stands at a path before the migration runs; makeEntry() creates it.
enum class Entry { Missing, File, Folder, Link };
// The key the old session is sealed with, and what the new folder holds.
enum class OldKey { Private, Missing, OpenToOthers };
// Same and Other are relative to the old folder's key: the test writes 'k' again for Same and 'n'
// for Other.
enum class NewKey { Missing, Same, Other };

void makeEntry(const QString& path, Entry entry, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    switch (entry) {
    case Entry::Missing:
        break;
    case Entry::File:
        SettingsSandbox::writeFile(path, bytes);
        break;
    case Entry::Folder:
        QDir().mkpath(path);
        break;
    case Entry::Link:
        // The link gets a real target with the full bytes, so a row that expects a refusal fails
        // if the link is followed and its content copied.
        SettingsSandbox::writeFile(path + QLatin1String(".target"), bytes);
        QFile::link(path + QLatin1String(".target"), path);
        break;
    }
}

} // namespace

// Needed to use the enums as test data columns, and it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(OldKey)
Q_DECLARE_METATYPE(NewKey)

class TestLegacyMigration : public QObject {
    Q_OBJECT

public:
    explicit TestLegacyMigration(SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();

    void copyLegacySettings_data();
    void copyLegacySettings();
    void damagedNewStoreIsLeftAlone_data();
    void damagedNewStoreIsLeftAlone();
    void copyLegacySessionFile_data();
    void copyLegacySessionFile();
    void sessionGoesWithItsKey_data();
    void sessionGoesWithItsKey();
    void copiedSessionOpens();
    void migrateAutostartValue_data();
    void migrateAutostartValue();

private:
    enum class Install { Later, Now };
    // A program below the fixture's opt folder; the fixture is rebuilt for every row.
    QString installedProgram(const QString& relative, Install install = Install::Later) const
    {
        // With Install::Later this only works out the path. A _data() function needs just that,
        // since init() would delete a file made there before the row runs; the test body calls
        // again with Install::Now.
        const QString path = fixture(QStringLiteral("opt")) + QLatin1Char('/') + relative;
        if (install == Install::Now) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            SettingsSandbox::writeFile(path, "#!/bin/sh\n");
        }
        return path;
    }
    QString fixture(const QString& relative) const { return m_sandbox.path(QStringLiteral("fixture/") + relative); }

    // Held by reference, so the sandbox must outlive the test object.
    SettingsSandbox& m_sandbox;
};

// Qt Test calls this before every data row, so no row sees the stores or files of the one before
// it.
void TestLegacyMigration::init()
{
    for (const QString& product : {OldName, NewName}) {
        SettingsSandbox::clear(m_sandbox.userSettingsFile(product));
        SettingsSandbox::clear(m_sandbox.systemSettingsFile(product));
    }
    QDir(fixture(QString())).removeRecursively();
}

// The copy is all or nothing: a single user key under the new name stops it, and missing keys are
// not filled in. System-wide keys count on neither side; they do not make the new store used, and
// they are not copied into the user's file.
void TestLegacyMigration::copyLegacySettings_data()
{
    QTest::addColumn<QVariantMap>("oldUser");
    QTest::addColumn<QVariantMap>("oldSystem");
    QTest::addColumn<QVariantMap>("newUser");
    QTest::addColumn<QVariantMap>("newSystem");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QVariantMap>("newUserAfter");

    const QVariantMap old{{"language", "en"},
                          {"ui/closeAction", "tray"},
                          {"routes/manualId", 7},
                          {"quickAccess/recent", QStringList{"cs2", "valorant"}}};

    QTest::newRow("first start after the renaming") << old << QVariantMap() << QVariantMap() << QVariantMap() << true
                                                    << old;
    QTest::newRow("new store holds one key: nothing, not even missing keys")
        << old << QVariantMap() << QVariantMap{{"language", "pt"}} << QVariantMap() << false
        << QVariantMap{{"language", "pt"}};
    QTest::newRow("system-wide defaults do not make the new store used")
        << old << QVariantMap() << QVariantMap() << QVariantMap{{"update/autoCheck", false}} << true << old;
    // tunnel/multipath exists only in the old system file, so it must be absent afterwards
    // although a plain read of the old store would find it.
    QTest::newRow("system-wide old defaults are not copied")
        << QVariantMap{{"ui/closeAction", "quit"}} << QVariantMap{{"tunnel/multipath", false}} << QVariantMap()
        << QVariantMap() << true << QVariantMap{{"ui/closeAction", "quit"}};
    QTest::newRow("no old settings") << QVariantMap() << QVariantMap() << QVariantMap() << QVariantMap() << false
                                     << QVariantMap();
}

void TestLegacyMigration::copyLegacySettings()
{
    QFETCH(QVariantMap, oldUser);
    QFETCH(QVariantMap, oldSystem);
    QFETCH(QVariantMap, newUser);
    QFETCH(QVariantMap, newSystem);
    QFETCH(QVariantMap, newUserAfter);
    writeStore(m_sandbox.userSettingsFile(OldName), oldUser);
    writeStore(m_sandbox.systemSettingsFile(OldName), oldSystem);
    writeStore(m_sandbox.userSettingsFile(NewName), newUser);
    writeStore(m_sandbox.systemSettingsFile(NewName), newSystem);

    QSettings oldStore = nativeStore(OldName);
    QSettings newStore = nativeStore(NewName);
    // QTEST compares with the "copied" column directly, which is why that column is not fetched
    // above. The leading :: picks the function under test over the slot of the same name.
    QTEST(::copyLegacySettings(oldStore, newStore), "copied");

    const QVariantMap after = userKeys(NewName);
    // Both maps are sorted by key, so the lists compare without regard to the order of writing.
    // This is also what catches an extra key, as the loop below looks only at expected ones.
    QCOMPARE(after.keys(), newUserAfter.keys());
    // Compared as text, because an INI file gives the number 7 back as the string "7".
    for (auto it = newUserAfter.cbegin(); it != newUserAfter.cend(); ++it)
        QCOMPARE(after.value(it.key()).toString(), it.value().toString());
    // A list of two entries turns into an empty string in the loop above, so it would pass there
    // even if lost; it needs a comparison of its own.
    QCOMPARE(after.value("quickAccess/recent").toStringList(), newUserAfter.value("quickAccess/recent").toStringList());
}

void TestLegacyMigration::damagedNewStoreIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("newFile");
    QTest::addColumn<bool>("readByQtBefore");

    QByteArray binary;
    // 29 is odd, so the first 256 steps give every byte value exactly once: 3, 32, 61 and so on,
    // with NUL, line ends and high bytes among them.
    for (int i = 0; i < 300; ++i)
        binary.append(char((i * 29 + 3) & 0xff));
    QTest::newRow("binary garbage") << binary << false;
    QTest::newRow("binary garbage, Qt read it earlier") << binary << true;
    QTest::newRow("unterminated section") << QByteArray("[ui\nnot a key\n") << false;
}

void TestLegacyMigration::damagedNewStoreIsLeftAlone()
{
    QFETCH(QByteArray, newFile);
    QFETCH(bool, readByQtBefore);
    writeStore(m_sandbox.userSettingsFile(OldName), {{"language", "en"}});
    QVERIFY(SettingsSandbox::writeFile(m_sandbox.userSettingsFile(NewName), newFile));
    if (readByQtBefore) {
        // Qt now answers from its cache of the parsed file and reports no error.
        nativeStore(NewName).allKeys();
        // Confirms what the row depends on: a fresh store reports no error for the damaged file,
        // so its status() alone cannot reveal the damage.
        QCOMPARE(nativeStore(NewName).status(), QSettings::NoError);
    }

    QSettings oldStore = nativeStore(OldName);
    QSettings newStore = nativeStore(NewName);
    QVERIFY(!::copyLegacySettings(oldStore, newStore));

    // Compares the raw bytes, since reading through QSettings would not show that the file had
    // been rewritten.
    QCOMPARE(SettingsSandbox::readFile(m_sandbox.userSettingsFile(NewName)), newFile);
}

// Only a regular old file is copied, and only where nothing stands at the new path. A dangling
// link there counts as something, although an ordinary exists() check would call it missing.
void TestLegacyMigration::copyLegacySessionFile_data()
{
    QTest::addColumn<Entry>("oldSession");
    QTest::addColumn<bool>("newFolderExists");
    QTest::addColumn<Entry>("newSession");
    QTest::addColumn<bool>("sameFolder");
    QTest::addColumn<bool>("copied");

    QTest::newRow("first start: copied into a new folder") << Entry::File << false << Entry::Missing << false << true;
    QTest::newRow("copied into an existing folder") << Entry::File << true << Entry::Missing << false << true;
    QTest::newRow("new session exists: kept") << Entry::File << true << Entry::File << false << false;
    QTest::newRow("new session is a dangling link: kept") << Entry::File << true << Entry::Link << false << false;
    QTest::newRow("no old session") << Entry::Missing << false << Entry::Missing << false << false;
    QTest::newRow("old session is a folder") << Entry::Folder << false << Entry::Missing << false << false;
    QTest::newRow("old session is a link") << Entry::Link << false << Entry::Missing << false << false;
    QTest::newRow("same folder") << Entry::File << true << Entry::Missing << true << false;
}

void TestLegacyMigration::copyLegacySessionFile()
{
    QFETCH(Entry, oldSession);
    QFETCH(bool, newFolderExists);
    QFETCH(Entry, newSession);
    QFETCH(bool, sameFolder);
    QFETCH(bool, copied);

    // Bytes that a text copy would change: NULs, line ends, high bytes.
    constexpr char head[] = "\x00\x01\r\n\xff\xfe session";
    // The length is passed because the first byte is NUL and would end the string at once; the 1
    // leaves out the terminating NUL.
    QByteArray secret(head, sizeof head - 1);
    // Makes 200014 bytes in all, well below the 1048577 that sessionGoesWithItsKey() expects to be
    // refused.
    secret += QByteArray(200000, '\x5a');
    const QString oldFolder = fixture(QStringLiteral("share/Vantrel"));
    // The added "/." names the same folder with a different string, so comparing the two paths as
    // plain text would miss it.
    const QString newFolder = sameFolder ? oldFolder + QLatin1String("/.") : fixture(QString()) + QLatin1String("/share/Quorvel");
    makeEntry(oldFolder + QLatin1String("/session.bin"), oldSession, secret);
    // The old folder always gets a good key here, so a refusal in this test comes from the session
    // entries or the folders and not from the key.
    const QByteArray key = writeKey(oldFolder, 'k');
    if (newFolderExists)
        QDir().mkpath(newFolder);
    const QByteArray newBytes("already signed in");
    // QFile::link() does not create folders, so a row with a link needs newFolderExists set. The
    // target is never made, which lets the check below notice a write through the link.
    if (newSession == Entry::Link)
        QFile::link(fixture(QString()) + QLatin1String("/nowhere"), newFolder + QLatin1String("/session.bin"));
    else if (newSession != Entry::Missing)
        makeEntry(newFolder + QLatin1String("/session.bin"), newSession, newBytes);

    QCOMPARE(::copyLegacySessionFile(oldFolder, newFolder), copied);

    const QString newFile = newFolder + QLatin1String("/session.bin");
    if (copied) {
        QCOMPARE(SettingsSandbox::readFile(newFile), secret);
        QCOMPARE(permissionsOf(newFile), mode_t(0600));
        // The mode is checked only for a folder that the copy made itself; nothing is required of
        // one that was there before.
        if (!newFolderExists)
            QCOMPARE(permissionsOf(newFolder), mode_t(0700));
        QCOMPARE(SettingsSandbox::readFile(newFolder + QLatin1Char('/') + KeyFile), key);
        QCOMPARE(permissionsOf(newFolder + QLatin1Char('/') + KeyFile), mode_t(0600));
        // The full listing, hidden files included, shows that no temporary file was left behind.
        // entryList() sorts by name, so the key comes first.
        QCOMPARE(QDir(newFolder).entryList(QDir::Files | QDir::Hidden), (QStringList{KeyFile, QStringLiteral("session.bin")}));
    } else if (newSession == Entry::File) {
        QCOMPARE(SettingsSandbox::readFile(newFile), newBytes);
    } else if (newSession == Entry::Link) {
        QVERIFY(QFileInfo(newFile).isSymLink());
        // If the copy had opened the link for writing, the file it points to would now exist.
        QVERIFY(!QFileInfo::exists(fixture(QString()) + QLatin1String("/nowhere")));
    } else if (!sameFolder) {
        // Left out for the same folder, where this path is the old session itself and rightly
        // exists.
        QVERIFY(!QFileInfo(newFile).exists());
    }
    // The old session always stays.
    if (oldSession == Entry::File)
        QCOMPARE(SettingsSandbox::readFile(oldFolder + QLatin1String("/session.bin")), secret);
}

// A session is of use only together with the key that sealed it, so the new folder must end up
// with both or with nothing added. An equal key already there is fine; a different one blocks the
// copy.
void TestLegacyMigration::sessionGoesWithItsKey_data()
{
    QTest::addColumn<OldKey>("oldKey");
    QTest::addColumn<NewKey>("newKey");
    QTest::addColumn<bool>("sessionTooLarge");
    QTest::addColumn<bool>("copied");

    QTest::newRow("both copied") << OldKey::Private << NewKey::Missing << false << true;
    QTest::newRow("the same key already there") << OldKey::Private << NewKey::Same << false << true;
    QTest::newRow("another key there: neither") << OldKey::Private << NewKey::Other << false << false;
    QTest::newRow("no old key: neither") << OldKey::Missing << NewKey::Missing << false << false;
    QTest::newRow("old key open to others: neither") << OldKey::OpenToOthers << NewKey::Missing << false << false;
    QTest::newRow("session cannot follow: the key goes again") << OldKey::Private << NewKey::Missing << true << false;
}

void TestLegacyMigration::sessionGoesWithItsKey()
{
    QFETCH(OldKey, oldKey);
    QFETCH(NewKey, newKey);
    QFETCH(bool, sessionTooLarge);
    QFETCH(bool, copied);

    const QString oldFolder = fixture(QStringLiteral("keys/Vantrel"));
    const QString newFolder = fixture(QStringLiteral("keys/Quorvel"));
    QDir(oldFolder).removeRecursively();
    QDir(newFolder).removeRecursively();
    // The large session is 1048577 bytes, one more than 1 MiB. Its key is good, so the row shows
    // that a session which cannot be copied also leaves no key behind.
    const QByteArray session = sessionTooLarge ? QByteArray((1 << 20) + 1, 's') : QByteArray("sealed session");
    makeEntry(oldFolder + QLatin1String("/session.bin"), Entry::File, session);
    QByteArray key;
    // For OldKey::Missing the key stays empty, which does no harm because it is compared only
    // after a successful copy. OpenToOthers adds read access for others, mode 0604.
    if (oldKey != OldKey::Missing)
        key = writeKey(oldFolder, 'k',
            oldKey == OldKey::Private ? QFile::ReadOwner | QFile::WriteOwner
                                      : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QByteArray keptKey;
    if (newKey != NewKey::Missing)
        keptKey = writeKey(newFolder, newKey == NewKey::Same ? 'k' : 'n');

    QCOMPARE(::copyLegacySessionFile(oldFolder, newFolder), copied);

    const QString newSession = newFolder + QLatin1String("/session.bin");
    const QString newKeyFile = newFolder + QLatin1Char('/') + KeyFile;
    QCOMPARE(QFileInfo::exists(newSession), copied);
    if (copied) {
        QCOMPARE(SettingsSandbox::readFile(newSession), session);
        QCOMPARE(SettingsSandbox::readFile(newKeyFile), key);
        QCOMPARE(permissionsOf(newKeyFile), mode_t(0600));
    } else if (newKey != NewKey::Missing) {
        // The key that was there must survive a refusal byte for byte, whatever the old folder
        // holds.
        QCOMPARE(SettingsSandbox::readFile(newKeyFile), keptKey);
    } else {
        QVERIFY2(!QFileInfo::exists(newKeyFile), "a key without its session is no use");
    }
}

// What the old name sealed opens under the new one.
void TestLegacyMigration::copiedSessionOpens()
{
    const QString oldFolder = fixture(QStringLiteral("sealed/Vantrel"));
    const QString newFolder = fixture(QStringLiteral("sealed/Quorvel"));
    QDir(oldFolder).removeRecursively();
    QDir(newFolder).removeRecursively();
    QDir().mkpath(oldFolder);
    const std::vector<std::uint8_t> plain{'{', '"', 't', '"', '}'};
    // The old folder is empty at this point, and the copy below succeeds only with a key file in
    // it, so protect() has to create one.
    const platform::ProtectResult sealed = platform::DataProtection(nativePath(oldFolder)).protect(plain, "session");
    QVERIFY(sealed.ok());
    SettingsSandbox::writeFile(oldFolder + QLatin1String("/session.bin"),
        QByteArray(reinterpret_cast<const char*>(sealed.blob.data()), qsizetype(sealed.blob.size())));

    QVERIFY(::copyLegacySessionFile(oldFolder, newFolder));

    const QByteArray copied = SettingsSandbox::readFile(newFolder + QLatin1String("/session.bin"));
    // This instance is given only the new folder, so opening the blob proves that the right key
    // came along with the session.
    const platform::UnprotectResult opened = platform::DataProtection(nativePath(newFolder))
        .unprotect(std::vector<std::uint8_t>(copied.begin(), copied.end()));
    // Cast to int so that a failure prints the two status values.
    QCOMPARE(int(opened.status), int(platform::ProtectionStatus::Ok));
    QCOMPARE(opened.plain, plain);
}

// The old entry moves when its program lies in this program's folder or no longer exists. It stays
// when it starts an existing program elsewhere, when the new name already has an entry, or when
// the new entry cannot be written.
void TestLegacyMigration::migrateAutostartValue_data()
{
    // section(0, -2) cuts off the last path part, so .../opt/quorvel/vantrel gives
    // .../opt/quorvel.
    const QString app = installedProgram(QStringLiteral("quorvel/vantrel")).section(QLatin1Char('/'), 0, -2);
    const QString other = installedProgram(QStringLiteral("other/tool")).section(QLatin1Char('/'), 0, -2);
    const QString command = QLatin1Char('"') + app + QLatin1String("/quorvel\" --minimized");
    const auto quoted = [](const QString& path) { return QLatin1Char('"') + path + QLatin1String("\" --minimized"); };

    QTest::addColumn<QString>("appFolder");
    QTest::addColumn<QString>("oldEntry");
    QTest::addColumn<QString>("newEntry");
    QTest::addColumn<bool>("newEntryUnwritable");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("moved");

    QTest::newRow("old program in this program's folder")
        << app << quoted(app + QLatin1String("/vantrel")) << QString() << false << command << true;
    // The old path .../opt/other/../quorvel/./vantrel comes down to .../opt/quorvel/vantrel. That
    // program exists, so the entry moves only if the folders match despite the upper case and the
    // trailing slash.
    QTest::newRow("same folder in other letter case and with dot segments")
        << app.toUpper() + QLatin1Char('/') << quoted(other + QLatin1String("/../quorvel/./vantrel")) << QString()
        << false << command << true;
    QTest::newRow("program of another folder that exists: left alone")
        << app << quoted(other + QLatin1String("/tool")) << QString() << false << command << false;
    QTest::newRow("program no longer exists") << app << quoted(other + QLatin1String("/removed")) << QString()
                                              << false << command << true;
    QTest::newRow("program given by bare name that is no file here")
        << app << QStringLiteral("\"vantrel-long-gone\" --minimized") << QString() << false << command << true;
    QTest::newRow("no old entry") << app << QString() << QString() << false << command << false;
    QTest::newRow("old and new entry both present")
        << app << quoted(app + QLatin1String("/vantrel")) << QStringLiteral("\"/usr/bin/quorvel\" --minimized")
        << false << command << false;
    QTest::newRow("new entry cannot be written: old one stays")
        << app << quoted(app + QLatin1String("/vantrel")) << QString() << true << command << false;
}

void TestLegacyMigration::migrateAutostartValue()
{
    QFETCH(QString, appFolder);
    QFETCH(QString, oldEntry);
    QFETCH(QString, newEntry);
    QFETCH(bool, newEntryUnwritable);
    QFETCH(QString, command);
    QFETCH(bool, moved);

    // Both programs are created for every row, since init() has just removed them. Without
    // other/tool, the row for an existing foreign program would count as one whose program is
    // gone.
    installedProgram(QStringLiteral("quorvel/vantrel"), Install::Now);
    installedProgram(QStringLiteral("other/tool"), Install::Now);
    const QString folder = fixture(QStringLiteral("autostart"));
    // The store works on a fixture folder, so the user's real autostart entries are not touched.
    platform::AutostartStore run(QFile::encodeName(folder).toStdString());
    if (!oldEntry.isEmpty())
        QVERIFY(run.setValue(OldName.toStdString(), oldEntry.toStdString()));
    if (!newEntry.isEmpty())
        QVERIFY(run.setValue(NewName.toStdString(), newEntry.toStdString()));
    // A folder in the place of the new entry's file makes writing fail, even for a user whom file
    // permissions would not stop.
    if (newEntryUnwritable)
        QVERIFY(QDir().mkpath(folder + QLatin1String("/Quorvel.desktop")));

    QCOMPARE(::migrateAutostartValue(run, OldName, NewName, command, appFolder), moved);

    // A missing entry reads as an empty string, the same way the data rows express "no entry".
    const auto text = [&run](const QString& name) {
        const auto value = run.value(name.toStdString());
        return value ? QString::fromStdString(*value) : QString();
    };
    // After a move the new entry holds the new command and not the old entry's text. Otherwise
    // both entries must read as they did before the call.
    QCOMPARE(text(OldName), moved ? QString() : oldEntry);
    QCOMPARE(text(NewName), moved ? command : newEntry);
}

// QTEST_MAIN would build the test object without arguments, but this class needs a sandbox.
QUORVEL_SANDBOXED_TEST_MAIN(TestLegacyMigration, QCoreApplication)

#include "tst_legacymigration.moc"

/*
 * Checks that a session map survives being saved to a protected file in a private folder, and that
 * whatever is wrong with that file reads back as an empty map. Each test function and data row
 * starts with a new temporary root, and the data folder below it appears only once a SessionStore
 * is constructed. The tests compare the store's answers with the raw bytes on disk and use
 * platform::DataProtection directly to open its blobs or forge others. A save has to come before a
 * test touches the key file, since that save puts the key in place.
 */
#include "account/SessionStore.h"
#include "desktop/DataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Searched for on disk in several encodings, so it has to stay long and distinctive enough not to
// turn up in a sealed blob by chance.
const QString Token = QStringLiteral("qv_tok_5b0e8c2f71d94a3e9c6f0b18d7a2e4c9");

// Holds a map within a map within a map, so that a comparison after loading covers nesting too.
// Each call returns an equal value, which lets tests compare with a fresh call.
QVariantMap signedInSession()
{
    return {
        {QStringLiteral("token"), Token},
        {QStringLiteral("user"),
            QVariantMap{
                {QStringLiteral("id"), 42},
                {QStringLiteral("email"), QStringLiteral("ana@example.test")},
                {QStringLiteral("plan"), QVariantMap{{QStringLiteral("tier"), QStringLiteral("pro")}, {QStringLiteral("seats"), 3}}},
            }},
    };
}

// A file that cannot be opened and an empty one give the same empty array; callers that care check
// the size themselves.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates in place instead of replacing the file, so an existing file keeps its permissions and
// only its contents change.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

std::vector<std::uint8_t> bytesOf(const QByteArray& data)
{
    // The braces pick the iterator-range constructor, because a pointer cannot become an element.
    // Bytes above 127 wrap as needed: a char of -1 becomes 255.
    return {data.cbegin(), data.cend()};
}

QByteArray byteArrayOf(const std::vector<std::uint8_t>& data)
{
    // Copies the bytes, so the result outlives the vector; callers pass the blob of a temporary.
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

// A path that cannot be examined gives 0, which fails a comparison with 0700 or 0600.
mode_t permissionsOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Drops the file type but keeps the setuid, setgid and sticky bits, so an exact comparison
    // notices those as well.
    return info.st_mode & 07777;
}

// JSON has a single number type, so an int that was saved may come back as a 64-bit integer or a
// double. Each of the three counts as still being a number.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Makes every write of this process beyond a few bytes fail (EFBIG), which
// stops a write even for root, unlike file permissions. Restored on scope exit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process. It must be ignored before the limit drops, so that
        // an oversized write returns an error instead.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Lowers only the soft limit. The hard one stays as it was, which lets the destructor
        // raise the soft limit again without root.
        limit.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    // A copy would lift the limit when it went out of scope, while the original was still meant to
    // hold it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return m_active; }

private:
    rlimit m_saved {};
    void (*m_savedHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace

// What session.bin holds when load is called.
enum class Stored {
    Nothing,
    EmptyFile,
    PlainJson,
    RandomBytes,
    ProtectedArray,
    ProtectedNonJson,
    ProtectedEmptyText,
    OtherInstallation,
    OtherUser,
    Truncated,
    Huge,
    Folder,
    SessionWithoutKey,
};
Q_DECLARE_METATYPE(Stored)

enum class Fault { FileTooLarge, KeyFileSpoiled };
Q_DECLARE_METATYPE(Fault)

class tst_SessionStore : public QObject {
    Q_OBJECT

private slots:
    void init();

    void folderIsMadePrivate();
    void withoutFolderEveryCallFails();
    void roundTrip_data();
    void roundTrip();
    void emptyMapIsAProtectedEmptyObject();
    void tokenIsNeverOnDiskInTheClear();
    void failedSaveKeepsTheFormerFile_data();
    void failedSaveKeepsTheFormerFile();
    void unusableFileLoadsNothing_data();
    void unusableFileLoadsNothing();
    void clearRemovesTheFileAndNeedsNone();
    void fifoInItsPlaceLoadsNothingAtOnce();

private:
    // Two levels below the root and not created by init, so the store has to make the parent as
    // well.
    QString folder() const { return m_root->filePath(QStringLiteral("data/Quorvel")); }
    QString keyFile() const { return folder() + QLatin1Char('/') + QLatin1String(platform::DataProtection::KeyFileName); }
    // Hidden entries are included so that a leftover temporary file with a dot name shows up. QDir
    // sorts by name, hence the fixed order in the comparisons.
    QStringList folderListing() const { return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
    QByteArray sealWithFolderKey(const QByteArray& plain, uid_t uid) const;
    void store(Stored what, SessionStore& sessions);

    std::unique_ptr<QTemporaryDir> m_root;
};

void tst_SessionStore::init()
{
    // Replacing the former object deletes its folder with all contents, so no key or session
    // carries over to the next row.
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
}

void tst_SessionStore::folderIsMadePrivate()
{
    QVERIFY(!QFileInfo::exists(folder()));
    const SessionStore sessions(folder());
    QVERIFY(QFileInfo(folder()).isDir());
    QCOMPARE(permissionsOf(folder()), mode_t(0700));
    QCOMPARE(sessions.filePath(), folder() + QLatin1String("/session.bin"));
    QVERIFY(!QFileInfo::exists(sessions.filePath()));
}

// No known data folder must not turn into a file relative to the working folder.
void tst_SessionStore::withoutFolderEveryCallFails()
{
    const QString workingFolder = QDir::currentPath();
    // With the empty root as working folder, a file created by a relative path would land where
    // the last check looks for it.
    QVERIFY(QDir::setCurrent(m_root->path()));
    SessionStore sessions{QString()};
    QVERIFY(sessions.filePath().isEmpty());
    QVERIFY(!sessions.save(signedInSession()));
    QVERIFY(sessions.load().isEmpty());
    sessions.clear();
    QVERIFY(QDir(m_root->path()).isEmpty());
    // Leaves the temporary root before the next init deletes it.
    QDir::setCurrent(workingFolder);
}

void tst_SessionStore::roundTrip_data()
{
    QTest::addColumn<QVariantMap>("session");

    QTest::newRow("token and user") << signedInSession();
    QVariantMap withOffline = signedInSession();
    withOffline.insert(QStringLiteral("offline"), true);
    QTest::newRow("offline flag") << withOffline;
    // The value of big is 1099511627776: too large for 32 bits, yet exact in a double, so it shows
    // up narrowing to int without asking more than JSON numbers can hold.
    QTest::newRow("numbers and lists") << QVariantMap{
        {QStringLiteral("count"), 7},
        {QStringLiteral("ratio"), 0.25},
        {QStringLiteral("big"), qint64(1) << 40},
        {QStringLiteral("negative"), -3},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantMap{{QStringLiteral("three"), 3}}}},
    };
    // The last character lies outside the 16-bit range and takes two QChars, which checks the
    // conversion to UTF-8 and back for surrogate pairs.
    QTest::newRow("text beyond ASCII") << QVariantMap{{QStringLiteral("token"), QStringLiteral("çãõ-ñ-\u20ac-\U0001F600")}};
}

void tst_SessionStore::roundTrip()
{
    QFETCH(QVariantMap, session);
    SessionStore sessions(folder());
    QVERIFY(sessions.save(session));

    // Loads through a second store, so the data must come from disk and not from the memory of the
    // object that saved it.
    const QVariantMap loaded = SessionStore(folder()).load();
    QCOMPARE(loaded, session);
    // Variants of different number types compare equal by value, such as int 7 and qlonglong 7.
    // The loop therefore checks the kind of each top-level value separately.
    for (auto it = session.cbegin(); it != session.cend(); ++it) {
        if (isNumber(it.value()))
            QVERIFY2(isNumber(loaded.value(it.key())), qPrintable(it.key()));
        if (it.value().typeId() == QMetaType::QVariantMap)
            QCOMPARE(loaded.value(it.key()).typeId(), int(QMetaType::QVariantMap));
    }
}

void tst_SessionStore::emptyMapIsAProtectedEmptyObject()
{
    SessionStore sessions(folder());
    QVERIFY(sessions.save({}));
    QVERIFY(sessions.load().isEmpty());
    // load returns an empty map for a failure too, so the check above cannot tell the two apart.
    // Opening the blob with the folder's own key shows that a real, empty object was saved.
    const auto opened = platform::DataProtection(QFile::encodeName(folder()).toStdString())
                            .unprotect(bytesOf(readFile(sessions.filePath())));
    QVERIFY(opened.ok());
    QCOMPARE(byteArrayOf(opened.plain), QByteArray("{}"));
    QCOMPARE(QString::fromStdString(opened.description), QStringLiteral("Quorvel session"));
}

void tst_SessionStore::tokenIsNeverOnDiskInTheClear()
{
    SessionStore sessions(folder());
    QVERIFY(sessions.save(signedInSession()));
    QVERIFY(sessions.save(signedInSession())); // over an existing file too

    const QByteArray raw = readFile(sessions.filePath());
    QVERIFY(!raw.isEmpty());
    const QByteArray token = Token.toUtf8();
    // Covers a token that was merely encoded, as well as the email and the quoted JSON key, which
    // would reveal an unprotected document even if the token itself were hidden.
    for (const QByteArray& form : {token, token.toBase64(), token.toBase64(QByteArray::Base64UrlEncoding), token.toHex(),
             QByteArray("ana@example.test"), QByteArray("\"token\"")})
        QVERIFY2(!raw.contains(form), form.constData());
    QCOMPARE(permissionsOf(sessions.filePath()), mode_t(0600));
    // No temporary file is left beside it.
    QCOMPARE(folderListing(), QStringList({QLatin1String(platform::DataProtection::KeyFileName), QStringLiteral("session.bin")}));
}

void tst_SessionStore::failedSaveKeepsTheFormerFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("write fails") << Fault::FileTooLarge;
    QTest::newRow("key file spoiled") << Fault::KeyFileSpoiled;
}

void tst_SessionStore::failedSaveKeepsTheFormerFile()
{
    QFETCH(Fault, fault);
    SessionStore sessions(folder());
    QVERIFY(sessions.save(signedInSession()));
    // Kept as raw bytes, so that even a rewrite of the same session would count as a change if its
    // bytes differed.
    const QByteArray former = readFile(sessions.filePath());
    QVariantMap changed = signedInSession();
    changed.insert(QStringLiteral("token"), QStringLiteral("a newer token"));

    if (fault == Fault::FileTooLarge) {
        // 16 bytes is less than the session's JSON alone. The limit ends with this block, before
        // the file is read again.
        const FileSizeLimit limit(16);
        QVERIFY(limit.isActive());
        QVERIFY(!sessions.save(changed));
    } else {
        // The key's bytes stay intact; only the mode becomes 0604. A key that others can read must
        // make the save fail.
        QVERIFY(QFile::setPermissions(keyFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(!sessions.save(changed));
        // The load below needs the key, so its mode has to be private again first.
        QVERIFY(QFile::setPermissions(keyFile(), QFile::ReadOwner | QFile::WriteOwner));
    }

    QCOMPARE(readFile(sessions.filePath()), former);
    QCOMPARE(sessions.load(), signedInSession());
    QCOMPARE(folderListing(), QStringList({QLatin1String(platform::DataProtection::KeyFileName), QStringLiteral("session.bin")}));
}

// Seals with the folder's real key but a uid of the caller's choice, which protect as used in
// store does not take. It needs a key file of exactly ProtectionKey::Size bytes and returns an
// empty array otherwise.
QByteArray tst_SessionStore::sealWithFolderKey(const QByteArray& plain, uid_t uid) const
{
    const QByteArray keyBytes = readFile(keyFile());
    std::array<std::uint8_t, platform::ProtectionKey::Size> bytes{};
    if (keyBytes.size() != qsizetype(bytes.size()))
        return {};
    std::copy(keyBytes.cbegin(), keyBytes.cend(), bytes.begin());
    const platform::ProtectionKey key(bytes);
    const auto sealed = platform::DataProtection::seal(key, {}, uid, bytesOf(plain), "Quorvel session");
    return byteArrayOf(sealed.blob);
}

void tst_SessionStore::store(Stored what, SessionStore& sessions)
{
    const QString path = sessions.filePath();
    const std::string nativeFolder = QFile::encodeName(folder()).toStdString();
    // Uses the folder's own key and the store's description, so the blob opens and only the JSON
    // inside can be the reason for an empty result.
    const auto sealHere = [&](const QByteArray& plain) {
        return byteArrayOf(platform::DataProtection(nativeFolder).protect(bytesOf(plain), "Quorvel session").blob);
    };
    // Every case has a key in place, so only the file's contents can be at fault.
    QVERIFY(sessions.save({}));
    switch (what) {
    case Stored::Nothing:
        sessions.clear();
        break;
    case Stored::EmptyFile:
        QVERIFY(writeFile(path, {}));
        break;
    // A complete, valid session that was never protected: being readable must not be enough for it
    // to be accepted.
    case Stored::PlainJson:
        QVERIFY(writeFile(path, QJsonDocument(QJsonObject::fromVariantMap(signedInSession())).toJson()));
        break;
    case Stored::RandomBytes:
        QVERIFY(writeFile(path, QByteArray::fromHex("5156445001000102030405060708090a0b0c0d0e0f1011121314151617")));
        break;
    case Stored::ProtectedArray:
        // The object inside the array has a token, so a loader that took the first element would
        // return something and be noticed.
        QVERIFY(writeFile(path, sealHere(R"([{"token":"abc"}])")));
        break;
    case Stored::ProtectedNonJson:
        QVERIFY(writeFile(path, sealHere("token=abc")));
        break;
    case Stored::ProtectedEmptyText:
        QVERIFY(writeFile(path, sealHere({})));
        break;
    case Stored::OtherInstallation: {
        const QString other = m_root->filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        // Valid JSON under the right description, but sealed through another folder, so the key is
        // not this folder's.
        const auto sealed = platform::DataProtection(QFile::encodeName(other).toStdString())
                                .protect(bytesOf(R"({"token":"abc"})"), "Quorvel session");
        QVERIFY(writeFile(path, byteArrayOf(sealed.blob)));
        break;
    }
    case Stored::OtherUser:
        // The key and the contents are right and only the user differs: run as uid 1000, the blob
        // is sealed for 1001.
        QVERIFY(writeFile(path, sealWithFolderKey(R"({"token":"abc"})", ::getuid() + 1)));
        break;
    case Stored::Truncated: {
        QVERIFY(sessions.save(signedInSession()));
        QByteArray cut = readFile(path);
        // One missing byte is the smallest cut; the rest is still a genuine session.
        cut.chop(1);
        QVERIFY(writeFile(path, cut));
        break;
    }
    case Stored::Huge: {
        // Sparse: costs no disk, but reading it whole would take 4 GiB of memory.
        QVERIFY(sessions.save(signedInSession()));
        QFile file(path);
        // The cast comes before the shift because 4 << 30 does not fit in an int. The file still
        // begins with a real session, so its first bytes alone give no reason to refuse it.
        QVERIFY(file.resize(qint64(4) << 30));
        break;
    }
    case Stored::Folder:
        // The file must go first, since no folder can be made under its name. The subfolder keeps
        // the new folder from being empty, so a plain rmdir could not remove it.
        sessions.clear();
        QVERIFY(QDir().mkpath(path + QLatin1String("/inside")));
        break;
    case Stored::SessionWithoutKey:
        QVERIFY(sessions.save(signedInSession()));
        // Removed only after the save, so the session file itself is intact.
        QVERIFY(QFile::remove(keyFile()));
        break;
    }
}

void tst_SessionStore::unusableFileLoadsNothing_data()
{
    QTest::addColumn<Stored>("stored");
    QTest::newRow("no file") << Stored::Nothing;
    QTest::newRow("empty file") << Stored::EmptyFile;
    QTest::newRow("plain JSON session") << Stored::PlainJson;
    QTest::newRow("random bytes behind our magic") << Stored::RandomBytes;
    QTest::newRow("protected JSON array") << Stored::ProtectedArray;
    QTest::newRow("protected text that is not JSON") << Stored::ProtectedNonJson;
    QTest::newRow("protected empty text") << Stored::ProtectedEmptyText;
    QTest::newRow("blob of another installation") << Stored::OtherInstallation;
    QTest::newRow("blob sealed for another user") << Stored::OtherUser;
    QTest::newRow("session cut short") << Stored::Truncated;
    QTest::newRow("huge file") << Stored::Huge;
    QTest::newRow("folder in its place") << Stored::Folder;
    QTest::newRow("session whose key is gone") << Stored::SessionWithoutKey;
}

void tst_SessionStore::unusableFileLoadsNothing()
{
    QFETCH(Stored, stored);
    SessionStore sessions(folder());
    store(stored, sessions);
    // A failed QVERIFY in store returns from store alone, so the failure has to be asked for here
    // before going on with a half-made setup.
    if (QTest::currentTestFailed())
        return;
    const QFileInfo before(sessions.filePath());

    QCOMPARE(sessions.load(), QVariantMap());
    // Neither repaired nor removed.
    const QFileInfo after(sessions.filePath());
    QCOMPARE(after.exists(), before.exists());
    QCOMPARE(after.size(), before.size());
}

void tst_SessionStore::clearRemovesTheFileAndNeedsNone()
{
    SessionStore sessions(folder());
    // Nothing has been saved yet; clear must cope with a missing file both here and after the
    // second call below.
    sessions.clear();
    QVERIFY(!QFileInfo::exists(sessions.filePath()));

    QVERIFY(sessions.save(signedInSession()));
    sessions.clear();
    QVERIFY(!QFileInfo::exists(sessions.filePath()));
    QVERIFY(sessions.load().isEmpty());
    sessions.clear();
}

// The restore runs on the GUI thread at start-up: a FIFO in the file's place
// must not hold it (a blocking open waits for a writer for good). The load
// runs on a thread of its own so that a faulty one cannot hang the suite; the
// guard then releases it by opening the FIFO's other end.
void tst_SessionStore::fifoInItsPlaceLoadsNothingAtOnce()
{
    SessionStore sessions(folder());
    // Puts a key in place, so that a missing key cannot be what ends the load early.
    QVERIFY(sessions.save(signedInSession()));
    QVERIFY(QFile::remove(sessions.filePath()));
    const QByteArray fifo = QFile::encodeName(sessions.filePath());
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);

    // The future's destructor waits for the thread, so a return from this test while the load
    // still hangs would hang as well. That is why the checks come only after the release and get.
    auto loading = std::async(std::launch::async, [&sessions] { return sessions.load(); });
    const bool returned = loading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!returned) {
        // With a reader waiting, this open succeeds and frees it, and closing then gives it end of
        // file. Without a reader O_NONBLOCK makes the open fail instead of waiting.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    const QVariantMap loaded = loading.get();
    QVERIFY2(returned, "load waited for a writer");
    QCOMPARE(loaded, QVariantMap());
    QVERIFY2(QFileInfo::exists(sessions.filePath()), "the FIFO stays where it is");
}

QTEST_GUILESS_MAIN(tst_SessionStore)
#include "tst_sessionstore.moc"

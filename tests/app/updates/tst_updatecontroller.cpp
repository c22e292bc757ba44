// The update controller against the service stand-in and the installer
// server: check outcomes, downloads and their failures, the install, the
// deferred automatic install and the declined version.
#include "ManifestSigner.h"
#include "PkexecWords.h"
#include "SettingsSandbox.h"
#include "ShippedLanguage.h"
#include "UpdateRig.h"
#include "updates/UpdateSignatures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QSettings>

#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>

// Lets the struct travel in a QVariant, which the "download" column of downloadFailures_data() and
// the matching QFETCH need. It has to stand at global scope and ahead of their first use.
Q_DECLARE_METATYPE(InstallerServer::Download)

namespace {

const QString Current = QStringLiteral("0.4.13");
// Some cases spell this value out: the altered manifests replace the literal "0.5.0", and
// userInstall() expects it in the package's file name. Change them together, or the replacement
// finds nothing and the manifest stays validly signed.
const QString Newer = QStringLiteral("0.5.0");

// Gives an empty array when the file can't be opened, so a wrong TEST_INSTALLER path doesn't fail
// here. userInstall() is the case that checks for it.
QByteArray installerBytes()
{
    QFile file(QStringLiteral(TEST_INSTALLER));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The hash goes in as hex text, not as raw digest bytes. The signature is made over the finished
// text, so a change to the returned body invalidates it, which the altered rows use.
QByteArray signedManifest(const QString& version, const QString& url, const QByteArray& hash, bool mandatory = false)
{
    return ManifestSigner::signedBody(ManifestSigner::manifestText(version, url, hash, 0, mandatory));
}

// Uses lstat, so a link reports on itself and not on its target. A missing path gives -1, which
// keeps it apart from a file that exists but is still empty, the 0 that outcomeWaitsForTheWriter()
// looks for.
qint64 sizeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_size) : -1;
}

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: a regular
// file's 0100600 becomes 0600. As in sizeOf(), a link isn't followed and a failed lstat gives -1,
// which equals no real mode.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// Qt Test runs each private slot as a case, once per row where a _data twin exists, with init()
// and cleanup() around each run. Most cases go the same way: put an offer on the server, run a
// check and let it settle, empty the recorded state words, act, settle again, then compare the
// words, the error text, the files left on disk and the recorded launches. The words are compared
// as a whole list, so an extra or missing state change fails the case too.
class UpdateControllerTest : public QObject {
    Q_OBJECT

public:
    // The sandbox is taken only to make the caller have one before the test object exists; nothing
    // is kept from it. main() holds it for the whole run.
    explicit UpdateControllerTest(const SettingsSandbox&) {}

private slots:
    void init();
    void cleanup();

    void checkOutcomes_data();
    void checkOutcomes();
    void checkAsksWithoutRestHeaders();
    void checkWhileCheckingIsIgnored();
    void refusedManifestAddress();
    void failedCheckKeepsEarlierOffer();
    void aFailureReadsInTheLanguageInForce_data();
    void aFailureReadsInTheLanguageInForce();
    void userInstall();
    void downloadFailures_data();
    void downloadFailures();
    void cancelAStalledDownload();
    void aStalledDownloadEndsAndCanBeTriedAgain_data();
    void aStalledDownloadEndsAndCanBeTriedAgain();
    void progressFollowsTheBytesOnDisk();
    void redirectsFollowTheUpdateRule_data();
    void redirectsFollowTheUpdateRule();
    void productFolderOpenToOthersIsClosedToThem();
    void aSwappedUpdateFolderTakesNothingElse();
    void cancelWithoutDownloadDoesNothing();
    void outcomeWaitsForTheWriter_data();
    void outcomeWaitsForTheWriter();
    void refusedWriteEndsTheDownload();
    void endingMidDownloadLeavesNoPartFile();
    void earlierFoldersGoLinksAsLinks();
    void startsTheVerifiedFileNotThePath();
    void realLauncherFailures_data();
    void realLauncherFailures();
    void launchFailures_data();
    void launchFailures();
    void automaticInstallWaitsForIdle();
    void finishedDownloadWaitsWhenARouteCameOn_data();
    void finishedDownloadWaitsWhenARouteCameOn();
    void declinedVersionIsNotFetchedAgain_data();
    void declinedVersionIsNotFetchedAgain();
    void periodicCheckOnlyAnnounces();
    void autoCheckOff();

private:
    // The QVERIFY and QTRY macros inside these helpers return from the helper alone. A case that
    // can't go on after such a failure has to ask QTest::currentTestFailed() itself, as the users
    // of startStalledDownload() do.
    void offerInstaller(const QByteArray& installer, bool mandatory = false);
    void checkAndSettle();
    // Four bytes of the installer arrive, then nothing; the part file is there.
    void startStalledDownload();
    // Rebuilt for each run, so requests, launches, quits and state words start from nothing. The
    // references that cases take from it end with cleanup().
    std::unique_ptr<UpdateRig> m_rig;
};

void UpdateControllerTest::init()
{
    // launchFailures() makes the controller store a declined version and
    // declinedVersionIsNotFetchedAgain() stores one by hand. Left in place, it would keep the
    // automatic install of a later case from downloading. It goes before the rig, and so the
    // controller, is built.
    QSettings().remove(QLatin1String(UpdateController::DeclinedKey));
    m_rig = std::make_unique<UpdateRig>();
}

void UpdateControllerTest::cleanup()
{
    // Ends the controller and its servers after the case's own locals are gone. Anything connected
    // to a local must therefore be cut off earlier, which is what the caseScope objects are for.
    m_rig.reset();
}

void UpdateControllerTest::offerInstaller(const QByteArray& installer, bool mandatory)
{
    QVERIFY(m_rig->endpoints().offer(Newer, installer, mandatory));
}

void UpdateControllerTest::checkAndSettle()
{
    m_rig->controller().check();
    QVERIFY(m_rig->settle());
}

void UpdateControllerTest::checkOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("error");

    const QString https = QStringLiteral("https://cdn.example.com/i.exe");
    // Two characters repeated 32 times make 64, the length of a SHA-256 in hex. No installer is
    // fetched in these rows, so the value needs only the right shape.
    const QByteArray hash = QByteArray("cd").repeated(32);
    const QString incomplete = QStringLiteral("Manifesto de atualização incompleto (url/sha256).");
    QTest::newRow("204") << 204 << QByteArray() << "upToDate" << QString();
    // The body alone would be an offer; the row shows that a 404 means no update whatever comes
    // with it.
    QTest::newRow("404 with a good manifest") << 404 << signedManifest(Newer, https, hash) << "upToDate" << QString();
    QTest::newRow("500") << 500 << QByteArray("{}") << "error"
                         << QStringLiteral("Não foi possível consultar atualizações (500).");
    QTest::newRow("newer") << 200 << signedManifest(Newer, https, hash) << "available" << QString();
    QTest::newRow("upper-case hash") << 200 << signedManifest(Newer, https, hash.toUpper()) << "available" << QString();
    QTest::newRow("same version") << 200 << signedManifest(Current, https, hash) << "upToDate" << QString();
    QTest::newRow("older") << 200 << signedManifest(QStringLiteral("0.4.12"), https, hash) << "upToDate" << QString();
    QTest::newRow("extra zero segment") << 200 << signedManifest(QStringLiteral("0.4.13.0"), https, hash) << "available"
                                        << QString();
    QTest::newRow("beta suffix of the same version")
        << 200 << signedManifest(QStringLiteral("0.4.13-beta"), https, hash) << "upToDate" << QString();
    QTest::newRow("letter first") << 200 << signedManifest(QStringLiteral("v1.0"), https, hash) << "error"
                                  << QStringLiteral("Manifesto de atualização sem versão.");
    // Plain http to a host that isn't loopback makes the address unusable, and an unusable address
    // is reported as a missing one, with the same text. The next three rows end there too: a user
    // name in the address, a scheme other than http or https, and a hash one character short.
    QTest::newRow("http to another host") << 200 << signedManifest(Newer, QStringLiteral("http://cdn.example.com/i"), hash)
                                          << "error" << incomplete;
    QTest::newRow("user information") << 200 << signedManifest(Newer, QStringLiteral("https://u@cdn.example.com/i"), hash)
                                      << "error" << incomplete;
    QTest::newRow("ftp") << 200 << signedManifest(Newer, QStringLiteral("ftp://cdn.example.com/i"), hash) << "error"
                         << incomplete;
    QTest::newRow("63-character hash") << 200 << signedManifest(Newer, https, hash.left(63)) << "error" << incomplete;
    // The signature is looked for before the content is judged, so a page of HTML is reported as
    // unsigned and not as malformed.
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "error"
                              << QStringLiteral("Manifesto de atualização sem assinatura. Nada foi instalado.");
    QByteArray wrongSignature = signedManifest(Newer, https, hash);
    // The new version has the same length and the JSON stays well formed, so only the signature
    // can tell. The manifest would otherwise pass as an offer of 0.5.1.
    wrongSignature.replace("0.5.0", "0.5.1");
    QTest::newRow("altered after signing") << 200 << wrongSignature << "error"
                                           << QStringLiteral("A assinatura do manifesto de atualização não confere. Nada foi instalado.");
    // 4096 bytes over the limit. The server did answer 200, so the text carries that number
    // although the check failed: the body was refused for its size and not for its status.
    QTest::newRow("oversized body") << 200 << QByteArray(int(UpdateController::MaxManifestBytes) + 4096, ' ') << "error"
                                    << QStringLiteral("Não foi possível consultar atualizações (200).");
}

void UpdateControllerTest::checkOutcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, state);
    QFETCH(QString, error);
    // Scripted for every request, so a second, unexpected check would get the same answer and show
    // up in the state words instead of falling back to another reply.
    m_rig->standIn().script("GET", QStringLiteral("/api/desktop/latest"),
                            ScriptedReply::raw(status, body, "application/json"), ServiceStandIn::Repeat::Always);
    QSignalSpy info(&m_rig->controller(), &UpdateController::infoChanged);
    checkAndSettle();
    // Exactly two words: the check is announced once and its outcome once, with nothing between
    // them.
    QCOMPARE(m_rig->stateWords(), (QStringList{QStringLiteral("checking"), state}));
    QCOMPARE(m_rig->controller().error(), error);
    QCOMPARE(m_rig->controller().available(), state == QLatin1String("available"));
    // The offer's details are announced only when there is an offer. An up-to-date answer or a
    // failure emits no infoChanged at all.
    QCOMPARE(info.count(), state == QLatin1String("available") ? 1 : 0);
    // The moment is recorded for failed checks as well, so this holds in each row.
    QVERIFY(!m_rig->controller().lastChecked().isEmpty());
    if (state == QLatin1String("available"))
        QVERIFY(!m_rig->controller().latestVersion().isEmpty());
    // A check never downloads by itself unless it is the one after start.
    QCOMPARE(m_rig->installers().requestCount(), 0);
    QVERIFY(m_rig->downloadedFiles().isEmpty());
}

void UpdateControllerTest::checkAsksWithoutRestHeaders()
{
    checkAndSettle();
    const QList<RecordedRequest> asked = m_rig->standIn().requestsTo("GET", QStringLiteral("/api/desktop/latest"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().queryValue(QStringLiteral("current")), Current);
    QCOMPARE(asked.first().queryValue(QStringLiteral("platform")), QStringLiteral("debian12-amd64"));
    QCOMPARE(asked.first().header("Accept"), QByteArray("application/json"));
    // The check goes out without the session's credentials, device id or client version. The
    // version travels in the query instead, as compared above.
    QVERIFY(asked.first().header("Authorization").isEmpty());
    QVERIFY(asked.first().header("X-Device-Id").isEmpty());
    QVERIFY(asked.first().header("X-Client-Version").isEmpty());
}

void UpdateControllerTest::checkWhileCheckingIsIgnored()
{
    m_rig->standIn().script("GET", QStringLiteral("/api/desktop/latest"),
                            ScriptedReply::raw(204, {}, {}).withDelay(std::chrono::milliseconds(200)),
                            ServiceStandIn::Repeat::Always);
    // The second call comes before the event loop has run, and the delayed answer keeps the first
    // check open. One recorded request and a single "checking" show that the second call was
    // dropped and not queued for later.
    m_rig->controller().check();
    m_rig->controller().check();
    QVERIFY(m_rig->settle());
    QCOMPARE(m_rig->standIn().requestsTo("GET", QStringLiteral("/api/desktop/latest")).size(), 1);
    QCOMPARE(m_rig->stateWords(), (QStringList{QStringLiteral("checking"), QStringLiteral("upToDate")}));
}

void UpdateControllerTest::refusedManifestAddress()
{
    m_rig->controller().setManifestAddress(QStringLiteral("http://updates.example.com/api/desktop/latest"));
    m_rig->controller().check();
    QCOMPARE(m_rig->controller().state(), QStringLiteral("error"));
    QCOMPARE(m_rig->controller().error(), QStringLiteral("Endereço de atualização inválido."));
    QVERIFY(m_rig->standIn().requests().isEmpty());
}

void UpdateControllerTest::failedCheckKeepsEarlierOffer()
{
    offerInstaller("installer");
    checkAndSettle();
    QCOMPARE(m_rig->controller().state(), QStringLiteral("available"));
    // One request gets the 500, after the offer has been taken in by the first check.
    m_rig->standIn().script("GET", QStringLiteral("/api/desktop/latest"), ScriptedReply::raw(500, {}, {}),
                            ServiceStandIn::Repeat::Once);
    checkAndSettle();
    QCOMPARE(m_rig->controller().state(), QStringLiteral("error"));
    // The failure changes the state but doesn't wipe what the earlier check learned, so the
    // version on offer can still be shown.
    QCOMPARE(m_rig->controller().latestVersion(), Newer);
}

void UpdateControllerTest::aFailureReadsInTheLanguageInForce_data()
{
    // The language columns are looked up by name through QTEST, once directly and twice from the
    // switches table. Renaming one means changing its name there too.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("portuguese");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("spanish");

    const QString https = QStringLiteral("https://cdn.example.com/i.exe");
    const QByteArray hash = QByteArray("cd").repeated(32);
    QByteArray altered = signedManifest(Newer, https, hash);
    altered.replace("0.5.0", "0.5.1");
    // The status is an argument of the text: 503 has to come through in each language, so the
    // controller must keep it and not just the finished Portuguese sentence.
    QTest::newRow("the check failed, with its status")
        << 503 << QByteArray("{}") << QStringLiteral("Não foi possível consultar atualizações (503).")
        << QStringLiteral("Could not check for updates (503).") << QStringLiteral("No se pudo buscar actualizaciones (503).");
    QTest::newRow("the manifest's signature") << 200 << altered
        << QStringLiteral("A assinatura do manifesto de atualização não confere. Nada foi instalado.")
        << QStringLiteral("The update manifest signature doesn't match. Nothing was installed.")
        << QStringLiteral("La firma del manifiesto de actualización no coincide. No se instaló nada.");
    QTest::newRow("no version") << 200 << signedManifest(QStringLiteral("v1.0"), https, hash)
                                << QStringLiteral("Manifesto de atualização sem versão.")
                                << QStringLiteral("Update manifest has no version.")
                                << QStringLiteral("El manifiesto de actualización no tiene versión.");
}

// A check that failed in Portuguese, read after a switch to English and to
// Spanish: the error and the moment of the check read in the language in
// force, each switch announced once.
void UpdateControllerTest::aFailureReadsInTheLanguageInForce()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    // The controller's lastChecked() is text in the default locale's short format. Setting the
    // locale before the check makes the text readable by the parse further down, whatever the
    // machine is set to.
    QLocale::setDefault(portuguese);
    m_rig->standIn().script("GET", QStringLiteral("/api/desktop/latest"),
                            ScriptedReply::raw(status, body, "application/json"), ServiceStandIn::Repeat::Always);
    checkAndSettle();
    UpdateController& updater = m_rig->controller();
    QCOMPARE(updater.state(), QStringLiteral("error"));
    QTEST(updater.error(), "portuguese");
    // The moment is available only as text, so it is read back in the format it was written in.
    // The resulting date is then formatted for each later language to get the expected text, with
    // no clock involved.
    const QDateTime checked = portuguese.toDateTime(updater.lastChecked(), QLocale::ShortFormat);
    QVERIFY2(checked.isValid(), qPrintable(updater.lastChecked()));

    ShippedLanguage language;
    const struct {
        const char* code;
        const char* column;
        QLocale locale;
    } switches[] = {
        {"en", "english", QLocale(QLocale::English, QLocale::UnitedStates)},
        {"es", "spanish", QLocale(QLocale::Spanish, QLocale::LatinAmerica)},
    };
    // The translator and the default locale both have to be in place before retranslate(): the
    // error text depends on the first, the date format on the second. The spy is made after them,
    // so it counts only what retranslate() announces.
    for (const auto& to : switches) {
        QVERIFY(language.use(QLatin1String(to.code)));
        QLocale::setDefault(to.locale);
        QSignalSpy announced(&updater, &UpdateController::stateChanged);
        updater.retranslate();
        QCOMPARE(announced.size(), 1);
        // Only the wording changes. A language switch neither clears the error nor starts a new
        // check.
        QCOMPARE(updater.state(), QStringLiteral("error"));
        QTEST(updater.error(), to.column);
        QCOMPARE(updater.lastChecked(), to.locale.toString(checked, QLocale::ShortFormat));
    }
    // The default locale belongs to the whole process, so without this the following cases would
    // run with the Spanish one left by the last switch.
    QLocale::setDefault(portuguese);
}

void UpdateControllerTest::userInstall()
{
    const QByteArray installer = installerBytes();
    // With an empty installer the comparisons below could agree without showing anything, so the
    // case stops here.
    QVERIFY(!installer.isEmpty());
    offerInstaller(installer);
    checkAndSettle();
    QSignalSpy about(&m_rig->controller(), &UpdateController::aboutToInstall);
    QStringList statesAtAbout;
    // The connections end with the case, ahead of the locals they write into.
    const QObject caseScope;
    // Records the state at the moment of the signal. Comparing it afterwards shows that "ready" is
    // set before aboutToInstall goes out, so a listener never sees "downloading" there.
    connect(&m_rig->controller(), &UpdateController::aboutToInstall, &caseScope,
            [&] { statesAtAbout.append(m_rig->controller().state()); });
    // Drops the words of the check, so the comparison below covers the download alone.
    m_rig->stateWords().clear();
    m_rig->controller().downloadAndInstall();
    QVERIFY(m_rig->settle());

    QCOMPARE(m_rig->stateWords(), (QStringList{QStringLiteral("downloading"), QStringLiteral("ready")}));
    QCOMPARE(about.count(), 1);
    QCOMPARE(statesAtAbout, QStringList{QStringLiteral("ready")});
    QCOMPARE(m_rig->controller().progress(), 1.0);
    QCOMPARE(m_rig->launcher().launches.size(), 1);
    const RecordingLauncher::Launch launch = m_rig->launcher().launches.first();
    // The elevated side gets the manifest as it was signed, and checks its
    // own copy against the hash in it.
    QVERIFY(verifyEcdsaP256(pinnedManifestKey(), launch.manifest.text, launch.manifest.signature));
    QCOMPARE(QJsonDocument::fromJson(launch.manifest.text).object().value(QStringLiteral("sha256")).toString().toLatin1(),
             QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex());
    QCOMPARE(QFileInfo(launch.path).fileName(), QStringLiteral("quorvel_0.5.0_amd64.deb"));
    // The package lies in a folder of its own with 32 random-looking hex digits in its name, so
    // the name is matched by pattern. Folder and file are closed to everyone but the owner, 0700
    // and 0600.
    const QString folder = QFileInfo(launch.path).path();
    QVERIFY(QFileInfo(folder).fileName().contains(QRegularExpression(QStringLiteral("^update-[0-9a-f]{32}$"))));
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(launch.path), 0600);
    // One launch that went well asks the program to quit once; the failure cases expect 0.
    QCOMPARE(m_rig->quits(), 1);
}

// An empty "error" has two meanings, told apart by the state. With "error" the text ends in a
// network code that isn't fixed, so only its beginning is checked; with "available" there must be
// no error text at all.
void UpdateControllerTest::downloadFailures_data()
{
    QTest::addColumn<InstallerServer::Download>("download");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("error");

    const QByteArray good = "good installer bytes";
    const QString mismatch = QStringLiteral("O instalador baixado não confere com o esperado. Nada foi instalado.");
    InstallerServer::Download notFound = InstallerServer::serving("missing");
    notFound.status = 404;
    QTest::newRow("404") << notFound << good << "error" << QStringLiteral("Falha ao baixar a atualização (404).");
    InstallerServer::Download failing = InstallerServer::serving("oops");
    failing.status = 500;
    QTest::newRow("500") << failing << good << "error" << QStringLiteral("Falha ao baixar a atualização (500).");
    QTest::newRow("wrong bytes") << InstallerServer::serving("other bytes") << good << "error" << mismatch;
    // Four of the 20 bytes arrive and then the connection closes. That is a failed transfer and is
    // reported as one, not as a hash mismatch.
    InstallerServer::Download shortBody = InstallerServer::serving(good);
    shortBody.stopAfter = 4;
    shortBody.closeAtStop = true;
    QTest::newRow("dropped short") << shortBody << good << "error" << QString();
    // One byte above the cap is enough. Passing the cap drops the download and goes back to the
    // offer without an error text, unlike the failures above.
    InstallerServer::Download huge;
    huge.generatedBytes = UpdateController::SizeCap + 1;
    QTest::newRow("past the cap, true length") << huge << good << "available" << QString();
    InstallerServer::Download hugeNoLength;
    hugeNoLength.generatedBytes = UpdateController::SizeCap + 1;
    hugeNoLength.sendLength = false;
    QTest::newRow("past the cap, no length") << hugeNoLength << good << "available" << QString();
    // Only the announced length is too large and no byte follows, so the header alone has to end
    // the download. If the controller waited for data, the row would sit in "downloading".
    InstallerServer::Download announced = InstallerServer::serving(good);
    announced.announcedLength = UpdateController::SizeCap + 1;
    announced.stopAfter = 0;
    QTest::newRow("length above the cap") << announced << good << "available" << QString();
    // One byte too many and no length to compare with, so the hash is what finds the difference.
    InstallerServer::Download noLength = InstallerServer::serving(good + "x");
    noLength.sendLength = false;
    QTest::newRow("no length, wrong bytes") << noLength << good << "error" << mismatch;
}

void UpdateControllerTest::downloadFailures()
{
    QFETCH(InstallerServer::Download, download);
    QFETCH(QByteArray, expected);
    QFETCH(QString, state);
    QFETCH(QString, error);
    // The manifest carries the hash of the expected bytes. The server's download is replaced only
    // after the check, so the offer stays good and what is served no longer has to match it.
    offerInstaller(expected);
    checkAndSettle();
    m_rig->installers().setDownload(download);
    m_rig->stateWords().clear();
    m_rig->controller().downloadAndInstall();
    // A longer wait than the usual one, because two rows send data up to the size cap before the
    // download ends.
    QVERIFY(m_rig->settle(60000));

    QCOMPARE(m_rig->stateWords(), (QStringList{QStringLiteral("downloading"), state}));
    // Each branch covers one kind of row: a fixed text, a failure with a variable code, and a
    // return to the offer with no text.
    if (!error.isEmpty())
        QCOMPARE(m_rig->controller().error(), error);
    else if (state == QLatin1String("error"))
        QVERIFY(m_rig->controller().error().startsWith(QStringLiteral("Falha ao baixar a atualização (")));
    else
        QVERIFY(m_rig->controller().error().isEmpty());
    QVERIFY(m_rig->downloadedFiles().isEmpty());
    QVERIFY(m_rig->launcher().launches.isEmpty());
    // The cap holds on what was taken in, not only on what reached the disk.
    QVERIFY(m_rig->installers().sentBytes() < UpdateController::SizeCap + 64 * 1024 * 1024);
}

void UpdateControllerTest::startStalledDownload()
{
    offerInstaller("some installer");
    checkAndSettle();
    // The same bytes as in the offer, so nothing but the missing rest is wrong with this download.
    // closeAtStop stays unset, which leaves the connection open and the controller in
    // "downloading".
    InstallerServer::Download stall = InstallerServer::serving("some installer");
    stall.stopAfter = 4;
    m_rig->installers().setDownload(stall);
    m_rig->controller().downloadAndInstall();
    // The folder and part file appear some time after downloadAndInstall() returns, so this polls.
    // Callers may take downloadedFiles().first() once it has passed.
    QTRY_COMPARE(m_rig->downloadedFiles().size(), 1);
}

void UpdateControllerTest::cancelAStalledDownload()
{
    startStalledDownload();
    // A failed wait in the helper returns only from the helper. Going on would call first() on an
    // empty list.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_rig->downloadedFiles().first().endsWith(QStringLiteral(".deb.part")));
    QCOMPARE(m_rig->controller().state(), QStringLiteral("downloading"));
    // A check asked for during a download is ignored. Had it started, the state would have left
    // "downloading" and the download would have lost its place.
    m_rig->controller().check();
    QCOMPARE(m_rig->controller().state(), QStringLiteral("downloading"));
    m_rig->controller().cancel();
    // The cancel completes later, hence the polling. By the time "available" is announced the part
    // file is already gone, so the last line needs no wait.
    QTRY_COMPARE(m_rig->controller().state(), QStringLiteral("available"));
    QVERIFY(m_rig->controller().error().isEmpty());
    QVERIFY(m_rig->downloadedFiles().isEmpty());
}

// A server that sends half and holds its connection open: once nothing has
// come for the stall limit the download ends with its own text, the part
// file goes, and the next try starts afresh. One row keeps the program's own
// limit, so that it is the one a player gets.
void UpdateControllerTest::aStalledDownloadEndsAndCanBeTriedAgain_data()
{
    QTest::addColumn<int>("limitSeconds"); // 0: the program's own
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("notBeforeMs");
    QTest::newRow("a limit of 1 s") << 1
                                    << QStringLiteral("O download da atualização parou: nada chegou em 1 s. Tente de novo.")
                                    << 0;
    // The lower bound shows that the built-in limit really ran: 30 s, with one second left for
    // timer tolerance. This row alone takes about half a minute. The 1 s row sets its own limit
    // and needs no lower bound.
    QTest::newRow("the program's limit")
        << 0 << QStringLiteral("O download da atualização parou: nada chegou em 30 s. Tente de novo.") << 29000;
}

void UpdateControllerTest::aStalledDownloadEndsAndCanBeTriedAgain()
{
    QFETCH(int, limitSeconds);
    QFETCH(QString, error);
    QFETCH(int, notBeforeMs);
    // Zero leaves the controller as built, so the second row measures the default and not a value
    // set here.
    if (limitSeconds > 0)
        m_rig->controller().setStallLimit(std::chrono::seconds(limitSeconds));
    const QByteArray installer = installerBytes();
    offerInstaller(installer);
    checkAndSettle();
    InstallerServer::Download stall = InstallerServer::serving(installer);
    // Half arrives, so the limit is measured from the last data and applies to a download that had
    // already begun.
    stall.stopAfter = installer.size() / 2;
    m_rig->installers().setDownload(stall);
    m_rig->stateWords().clear();
    QElapsedTimer waited;
    waited.start();
    m_rig->controller().downloadAndInstall();
    // Has to exceed the longest limit among the rows, 30 s, or the wait would give up before the
    // download does.
    QVERIFY(m_rig->settle(40000));
    QVERIFY2(waited.elapsed() >= notBeforeMs, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(m_rig->stateWords(), (QStringList{QStringLiteral("downloading"), QStringLiteral("error")}));
    QCOMPARE(m_rig->controller().error(), error);
    QVERIFY(m_rig->downloadedFiles().isEmpty());

    m_rig->installers().setDownload(InstallerServer::serving(installer));
    m_rig->stateWords().clear();
    // No new check comes before this: the offer outlives the failed download, and "error" is a
    // state from which a download may start.
    m_rig->controller().downloadAndInstall();
    QVERIFY(m_rig->settle());
    QCOMPARE(m_rig->stateWords(), (QStringList{QStringLiteral("downloading"), QStringLiteral("ready")}));
}

// Half of a large installer is on disk and nothing more comes: the bar stands
// at half, where the file is, not where a throttled count of arrivals left it.
void UpdateControllerTest::progressFollowsTheBytesOnDisk()
{
    constexpr qint64 Size = 8 * 1024 * 1024;
    InstallerServer::Download half;
    half.generatedBytes = Size;
    half.stopAfter = Size / 2;
    // The server generates the bytes, so the offer is given a size and a made-up hash. The hash is
    // never compared, since the download is cancelled before it could finish.
    QVERIFY(m_rig->endpoints().offerDownload(Newer, half, QByteArray("cd").repeated(32), Size));
    checkAndSettle();
    m_rig->controller().downloadAndInstall();
    QTRY_COMPARE(m_rig->downloadedFiles().size(), 1);
    const QString part = QDir(m_rig->productFolder()).filePath(m_rig->downloadedFiles().first());
    // Waits until all 4 MiB are on disk before looking at the progress, so that the expected
    // value, 4 of 8 MiB, is fixed.
    QTRY_COMPARE(sizeOf(part), Size / 2);
    // The tolerance of 0.006 is about 50 KB of the 8 MiB. A progress value that stopped at an
    // earlier, throttled report would be further off than that.
    QTRY_VERIFY2(qAbs(m_rig->controller().progress() - 0.5) < 0.006,
                 qPrintable(QString::number(m_rig->controller().progress())));
    m_rig->controller().cancel();
    QVERIFY(m_rig->settle());
}

void UpdateControllerTest::redirectsFollowTheUpdateRule_data()
{
    QTest::addColumn<bool>("isCheck");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("error");
    // http is allowed to the loopback names only; 127.0.0.2 is loopback, but
    // not one of them, as a host elsewhere is not.
    QTest::newRow("check, to 127.0.0.1") << true << "127.0.0.1" << "available" << QString();
    QTest::newRow("check, to 127.0.0.2") << true << "127.0.0.2" << "error"
                                         << QStringLiteral("Não foi possível consultar atualizações (302).");
    QTest::newRow("download, to 127.0.0.1") << false << "127.0.0.1" << "ready" << QString();
    QTest::newRow("download, to 127.0.0.2") << false << "127.0.0.2" << "error"
                                            << QStringLiteral("Falha ao baixar a atualização (302).");
}

void UpdateControllerTest::redirectsFollowTheUpdateRule()
{
    QFETCH(bool, isCheck);
    QFETCH(QString, address);
    QFETCH(QString, state);
    QFETCH(QString, error);
    const QByteArray installer = installerBytes();
    offerInstaller(installer);
    // A second server on the row's address, so its request count tells whether the redirect was
    // followed, apart from anything the rig's own server sees.
    InstallerServer elsewhere;
    QVERIFY(elsewhere.listen(QHostAddress(address)));
    if (isCheck) {
        // For a check, the other server's "download" is a signed manifest whose installer address
        // points back to the rig. Only the manifest is redirected, and the offer in it is a real
        // one.
        const QByteArray hash = QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex();
        elsewhere.setDownload(InstallerServer::serving(signedManifest(Newer, m_rig->installers().url().toString(), hash)));
        m_rig->standIn().script("GET", QStringLiteral("/api/desktop/latest"),
                                ScriptedReply::raw(302, {}, {}).withHeader("Location", elsewhere.url().toEncoded()),
                                ServiceStandIn::Repeat::Always);
    } else {
        // For a download, the offer has to be taken in first; then the installer's address is
        // changed to answer with a redirect.
        checkAndSettle();
        elsewhere.setDownload(InstallerServer::serving(installer));
        InstallerServer::Download moved;
        moved.redirectTo = elsewhere.url();
        m_rig->installers().setDownload(moved);
    }
    m_rig->stateWords().clear();
    if (isCheck)
        m_rig->controller().check();
    else
        m_rig->controller().downloadAndInstall();
    QVERIFY(m_rig->settle());
    QCOMPARE(m_rig->controller().state(), state);
    QCOMPARE(m_rig->controller().error(), error);
    // A refused redirect must not reach the other server at all. The error text is empty exactly
    // in the rows where the redirect is followed, so it decides between 1 and 0.
    QCOMPARE(elsewhere.requestCount(), error.isEmpty() ? 1 : 0);
    // A finished install leaves its package behind; a check or a refused download leaves nothing.
    QVERIFY(m_rig->downloadedFiles().size() <= 1);
}

// Others could rename an update folder in a product folder they may write to
// and leave a link in its place: it is closed to them first.
void UpdateControllerTest::productFolderOpenToOthersIsClosedToThem()
{
    QVERIFY(QDir().mkpath(m_rig->productFolder()));
    // Set explicitly, since mkpath's result depends on the umask.
    QCOMPARE(::chmod(QFile::encodeName(m_rig->productFolder()).constData(), 0777), 0);
    offerInstaller(installerBytes());
    checkAndSettle();
    m_rig->controller().downloadAndInstall();
    QVERIFY(m_rig->settle());
    QCOMPARE(m_rig->controller().state(), QStringLiteral("ready"));
    // Only the write permission of group and others is taken away: 0777 becomes 0755, and reading
    // stays as it was.
    QCOMPARE(modeOf(m_rig->productFolder()), 0755);
}

// While the installer downloads, its folder is moved away and a link to a
// folder of other files takes its name. Those files are neither removed,
// renamed nor changed: every step works on the folder that was made.
void UpdateControllerTest::aSwappedUpdateFolderTakesNothingElse()
{
    const QByteArray installer = installerBytes();
    offerInstaller(installer);
    checkAndSettle();
    m_rig->controller().downloadAndInstall();
    // Taken after the download has started, so the folder and its part file get made while the
    // writes wait behind the gate. That leaves a quiet moment to swap the folder with all bytes
    // still to be written.
    FileThreadGate gate(m_rig->controller());
    QVERIFY(gate.hold());
    QTRY_COMPARE(m_rig->installers().sentBytes(), qint64(installer.size()));
    QTRY_COMPARE(m_rig->downloadedFiles().size(), 1);

    const QDir product(m_rig->productFolder());
    // downloadedFiles() gives paths relative to the product folder, such as
    // "update-…/name.deb.part". The part before the first slash is the update folder.
    const QString folder = product.filePath(m_rig->downloadedFiles().first().section(QLatin1Char('/'), 0, 0));
    QVERIFY(QFile::rename(folder, product.filePath(QStringLiteral("moved"))));
    const QDir others(product.filePath(QStringLiteral("others")));
    QVERIFY(QDir().mkpath(others.path()));
    // Both names the controller uses, the partial and the finished one. A write, rename or removal
    // that went through the path would land on one of these files.
    const QStringList names{QStringLiteral("quorvel_0.5.0_amd64.deb.part"), QStringLiteral("quorvel_0.5.0_amd64.deb")};
    for (const QString& name : names) {
        QFile file(others.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file holds its own name, so a rename of one onto the other would show in the
        // content. Mode 0644 differs from the 0600 of a package, so a chmod through the link would
        // show as well.
        file.write(name.toUtf8());
        file.close();
        QCOMPARE(::chmod(QFile::encodeName(file.fileName()).constData(), 0644), 0);
    }
    QVERIFY(QFile::link(others.path(), folder));

    gate.release();
    QVERIFY(m_rig->settle());
    for (const QString& name : names) {
        QFile file(others.filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        QCOMPARE(file.readAll(), name.toUtf8());
        QCOMPARE(modeOf(file.fileName()), 0644);
    }
    // The install still succeeds from the moved folder, since the controller holds on to the
    // folder it made and doesn't look it up again by name.
    QCOMPARE(m_rig->controller().state(), QStringLiteral("ready"));
    QCOMPARE(m_rig->launcher().launches.size(), 1);
}

void UpdateControllerTest::cancelWithoutDownloadDoesNothing()
{
    offerInstaller("x");
    checkAndSettle();
    m_rig->stateWords().clear();
    // With nothing to cancel, not even a repeated "available" is announced.
    m_rig->controller().cancel();
    QVERIFY(m_rig->stateWords().isEmpty());
    QCOMPARE(m_rig->controller().state(), QStringLiteral("available"));
}

void UpdateControllerTest::outcomeWaitsForTheWriter_data()
{
    QTest::addColumn<bool>("stall");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("launches");

    // The first bytes wait unwritten behind the held file thread when the user cancels.
    QTest::newRow("cancelled with chunks queued") << true << true << "available" << 0;
    // Every byte has arrived, none is on disk yet: the install must wait for the last.
    QTest::newRow("finished with chunks queued") << false << false << "ready" << 1;
}

void UpdateControllerTest::outcomeWaitsForTheWriter()
{
    QFETCH(bool, stall);
    QFETCH(bool, cancel);
    QFETCH(QString, state);
    QFETCH(int, launches);
    const QByteArray installer = installerBytes();
    offerInstaller(installer);
    checkAndSettle();
    InstallerServer::Download download = InstallerServer::serving(installer);
    if (stall)
        download.stopAfter = installer.size() / 2;
    m_rig->installers().setDownload(download);
    m_rig->stateWords().clear();
    m_rig->controller().downloadAndInstall();
    // The folder and the empty part file are made ahead of the gate; each chunk that arrives
    // queues behind it. So the file exists with size 0 for as long as the gate holds.
    FileThreadGate gate(m_rig->controller());
    QVERIFY(gate.hold());
    // The reply's progress is throttled and says nothing of a stall: wait for the
    // server's side, then give the bytes time to cross.
    QTRY_COMPARE(m_rig->installers().sentBytes(), stall ? download.stopAfter : qint64(installer.size()));
    QTest::qWait(300);
    if (cancel)
        m_rig->controller().cancel();
    QTest::qWait(100);
    // Neither the cancel nor the last byte may change the state while the writer is held.
    // Announcing "available" now would leave a part file still to be removed, and "ready" would
    // mean a package that isn't on disk.
    QCOMPARE(m_rig->stateWords(), QStringList{QStringLiteral("downloading")});
    const QStringList files = m_rig->downloadedFiles();
    QCOMPARE(files.size(), 1);
    QCOMPARE(sizeOf(QDir(m_rig->productFolder()).filePath(files.first())), 0);

    gate.release();
    QVERIFY(m_rig->settle());
    QCOMPARE(m_rig->stateWords(), (QStringList{QStringLiteral("downloading"), state}));
    QVERIFY(m_rig->controller().error().isEmpty());
    QCOMPARE(m_rig->launcher().launches.size(), launches);
    if (launches == 0) {
        QVERIFY(m_rig->downloadedFiles().isEmpty());
        return;
    }
    // Read back from the path that was launched, to show that the queued chunks were all written,
    // and in order, before the launch.
    QFile launched(m_rig->launcher().launches.first().path);
    QVERIFY(launched.open(QIODevice::ReadOnly));
    QCOMPARE(launched.readAll(), installer);
}

void UpdateControllerTest::refusedWriteEndsTheDownload()
{
    // Bigger than the limit and than what the writer may fall behind by.
    QByteArray installer(int(UpdateController::MaxUnwrittenBytes) * 2, Qt::Uninitialized);
    // A pattern that depends on the position, in place of uninitialised memory, gives the offer a
    // hash over defined content.
    for (qsizetype i = 0; i < installer.size(); ++i)
        installer[i] = InstallerServer::patternByte(i);
    offerInstaller(installer);
    checkAndSettle();
    m_rig->stateWords().clear();
    {
        // The limit lasts for this block only. The download has to settle inside it, and the retry
        // below has to run outside it, or its writes would be refused as well.
        FileSizeLimit limit(256 * 1024);
        QVERIFY(limit.isActive());
        m_rig->controller().downloadAndInstall();
        QVERIFY(m_rig->settle());
    }
    QCOMPARE(m_rig->stateWords(), (QStringList{QStringLiteral("downloading"), QStringLiteral("error")}));
    // The folder's name ends in digits that differ each time, so the text is compared up to them.
    const QString prefix = QStringLiteral("Não foi possível gravar o instalador em %1/update-").arg(m_rig->productFolder());
    QVERIFY2(m_rig->controller().error().startsWith(prefix), qPrintable(m_rig->controller().error()));
    QVERIFY(m_rig->downloadedFiles().isEmpty());
    QVERIFY(m_rig->launcher().launches.isEmpty());
    // The next try starts afresh.
    m_rig->stateWords().clear();
    m_rig->controller().downloadAndInstall();
    QVERIFY(m_rig->settle());
    QCOMPARE(m_rig->stateWords(), (QStringList{QStringLiteral("downloading"), QStringLiteral("ready")}));
}

void UpdateControllerTest::endingMidDownloadLeavesNoPartFile()
{
    startStalledDownload();
    if (QTest::currentTestFailed())
        return;
    const QString part = QDir(m_rig->productFolder()).filePath(m_rig->downloadedFiles().first());
    // The part file can exist before its bytes do. Waiting for the four bytes makes sure the
    // controller is ended with data already written.
    QTRY_COMPARE(sizeOf(part), qint64(4));
    m_rig->destroyController();
    // No polling: the part file has to be gone by the time the controller's destructor returns, as
    // nothing remains afterwards that could remove it.
    QVERIFY(m_rig->downloadedFiles().isEmpty());
}

void UpdateControllerTest::earlierFoldersGoLinksAsLinks()
{
    const QDir product(m_rig->productFolder());
    // Three kinds of leftover carry the "update-" prefix: a folder with content, a link to a
    // folder elsewhere, and a plain file. Starting a download clears the first two and leaves the
    // third.
    QVERIFY(QDir().mkpath(product.filePath(QStringLiteral("update-old/inner"))));
    QTemporaryDir outside;
    QFile kept(outside.filePath(QStringLiteral("precious")));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    QVERIFY(QFile::link(outside.path(), product.filePath(QStringLiteral("update-link"))));
    QFile file(product.filePath(QStringLiteral("update-file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    offerInstaller(installerBytes());
    checkAndSettle();
    m_rig->controller().downloadAndInstall();
    QVERIFY(m_rig->settle());
    QCOMPARE(m_rig->controller().state(), QStringLiteral("ready"));

    QVERIFY(!QFileInfo::exists(product.filePath(QStringLiteral("update-old"))));
    // Asks about the link itself. exists() would follow it and say nothing about whether the link
    // was removed.
    QVERIFY(!QFileInfo(product.filePath(QStringLiteral("update-link"))).isSymLink());
    // The link was removed as a link: the folder it pointed to keeps its content.
    QVERIFY(QFileInfo::exists(kept.fileName()));
    QVERIFY(QFileInfo::exists(product.filePath(QStringLiteral("update-file"))));
}

void UpdateControllerTest::startsTheVerifiedFileNotThePath()
{
    QTemporaryDir markers;
    const QString received = markers.filePath(QStringLiteral("received"));
    // The elevation stand-in keeps what the elevated side would read.
    m_rig->launcher().passThrough = true;
    // With sh -c, the word after the script becomes $0, so cat writes its standard input to the
    // "received" file. The installer path names nothing that exists and nothing tries to run it.
    // The last value switches off the check that realLauncherFailures() covers.
    m_rig->launcher().passThroughSettings = {{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                              QStringLiteral("cat > \"$0\""), received},
                                             QStringLiteral("/nonexistent/quorvel-install-update"), false};
    // Between the check and the install someone puts other bytes at the path.
    m_rig->launcher().beforeLaunch = [](const QString& path) {
        // Removing the file first gives the path to a new file, while a descriptor opened earlier
        // still reads the old bytes. A launcher that opened the path again would send "swapped
        // package".
        QFile::remove(path);
        QFile swapped(path);
        QVERIFY(swapped.open(QIODevice::WriteOnly));
        swapped.write("swapped package");
        swapped.close();
    };
    const QByteArray installer = installerBytes();
    offerInstaller(installer);
    checkAndSettle();
    m_rig->controller().downloadAndInstall();
    QVERIFY(m_rig->settle());
    QTRY_COMPARE(m_rig->quits(), 1);
    QFile written(received);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The signed manifest as the service sent it, then the package as hashed.
    const QByteArray head = written.readLine();
    const QList<QByteArray> fields = head.trimmed().split(' ');
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(0) + ' ' + fields.at(1), QByteArray("quorvel-update-request 1"));
    const QByteArray manifest = written.read(fields.at(2).toLongLong());
    const QByteArray signature = written.read(fields.at(3).toLongLong());
    QVERIFY(verifyEcdsaP256(pinnedManifestKey(), manifest, signature));
    QCOMPARE(QJsonDocument::fromJson(manifest).object().value(QStringLiteral("version")).toString(), Newer);
    // Reading to the end also shows that nothing follows the package.
    QCOMPARE(written.readAll(), installer);
}

namespace {

// Both tables below expect these texts: one reaches them through the words of the elevation tool,
// the other through the launcher's outcome value. The two ways have to end in the same sentence.
const QString NotAcceptedText = QStringLiteral(
    "Instalação não autorizada: a senha de administrador não foi aceita. Tente de novo. Nada foi instalado.");
const QString NoAgentText = QStringLiteral(
    "Instalação não autorizada: não há um agente de autenticação (polkit) nesta sessão para pedir a senha de "
    "administrador. Nada foi instalado.");

} // namespace

void UpdateControllerTest::realLauncherFailures_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("requireAdministered");
    QTest::addColumn<QString>("error");
    QTest::newRow("the installer cannot run")
        << QStringLiteral("exit 7") << false << QStringLiteral("Não foi possível instalar a atualização (erro 7).");
    // The installed program's check, against an installer in a folder that
    // others may write (under /tmp): refused before anything runs, where
    // without the check the stand-in below would report an install.
    QTest::newRow("installed program, installer not the administrator's")
        << QStringLiteral("exit 0") << true
        << QStringLiteral("O instalador de atualizações do Quorvel não é confiável: reinstale o Quorvel. "
                          "Nada foi instalado.");
    // The elevation tool's refusals, told apart by its words as pkexec writes them.
    const auto refusing = [](int code, const char* words) {
        return QString::fromStdString(PkexecWords::refusingScript(code, words));
    };
    QTest::newRow("pkexec: wrong password") << refusing(127, PkexecWords::NotAuthorised) << false << NotAcceptedText;
    QTest::newRow("pkexec: no agent, no terminal")
        << refusing(127, PkexecWords::NoAgentNoTerminal) << false << NoAgentText;
    QTest::newRow("pkexec: no agent found") << refusing(127, PkexecWords::NoAgentFound) << false << NoAgentText;
    // The tool's own reason is put into the sentence, in contrast to the rows above, whose texts
    // are fixed.
    QTest::newRow("pkexec: polkit does not answer")
        << refusing(127, PkexecWords::NoAuthority) << false
        << QStringLiteral("O pedido de permissão de administrador falhou (%1). Nada foi instalado.")
               .arg(QString::fromLatin1(PkexecWords::NoAuthorityReason));
    QTest::newRow("pkexec: prompt dismissed")
        << refusing(126, PkexecWords::Dismissed) << false
        << QStringLiteral("Instalação cancelada no pedido de administrador do sistema.");
    // A bare 127 gives nothing to tell a refusal by, so it is reported by number, like the 7 of
    // the first row.
    QTest::newRow("the tool's 127 without a word")
        << QStringLiteral("exit 127") << false << QStringLiteral("Não foi possível instalar a atualização (erro 127).");
}

void UpdateControllerTest::realLauncherFailures()
{
    QFETCH(QString, script);
    QFETCH(bool, requireAdministered);
    QFETCH(QString, error);
    QTemporaryDir open(QDir::tempPath() + QStringLiteral("/quorvel-installer-XXXXXX"));
    const QString installer = open.filePath(QStringLiteral("quorvel-install-update"));
    // A copy of the real file, so the path exists and the row that asks for an administrator's
    // installer is refused for where it lies and not for being absent.
    QVERIFY(QFile::copy(QStringLiteral(TEST_INSTALLER), installer));
    m_rig->launcher().passThrough = true;
    m_rig->launcher().passThroughSettings = {{QStringLiteral("/bin/sh"), QStringLiteral("-c"), script}, installer,
                                             requireAdministered};
    offerInstaller(installerBytes());
    checkAndSettle();
    m_rig->controller().downloadAndInstall();
    QVERIFY(m_rig->settle());
    // The launched command ends in its own time, so the error may come after settle() has
    // returned.
    QTRY_COMPARE(m_rig->controller().state(), QStringLiteral("error"));
    QCOMPARE(m_rig->controller().error(), error);
    QCOMPARE(m_rig->quits(), 0);
}

void UpdateControllerTest::launchFailures_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("error");
    // The version expected under DeclinedKey afterwards. A failed automatic install stores it, so
    // that it isn't tried again unasked; after a user's click nothing is stored, and the expected
    // value is empty.
    QTest::addColumn<QString>("declined");

    const QString declinedText = QStringLiteral("Instalação cancelada no pedido de administrador do sistema.");
    QTest::newRow("user's click, declined") << false << int(InstallerLauncher::Outcome::Declined) << declinedText
                                            << QString();
    QTest::newRow("automatic, declined") << true << int(InstallerLauncher::Outcome::Declined) << declinedText << Newer;
    QTest::newRow("user's click, no authentication agent")
        << false << int(InstallerLauncher::Outcome::NoAgent) << NoAgentText << QString();
    QTest::newRow("automatic, wrong password") << true << int(InstallerLauncher::Outcome::NotAuthorised)
                                               << NotAcceptedText << Newer;
    QTest::newRow("user's click, the elevation tool failed")
        << false << int(InstallerLauncher::Outcome::ElevationFailed)
        << QStringLiteral("O pedido de permissão de administrador falhou (%1). Nada foi instalado.")
               .arg(QString::fromLatin1(PkexecWords::NoBusReason))
        << QString();
    QTest::newRow("user's click, manifest refused by the elevated side")
        << false << int(InstallerLauncher::Outcome::ManifestRefused)
        << QStringLiteral("O instalador de atualizações recusou o manifesto: a assinatura não é a do Quorvel. "
                          "Nada foi instalado.")
        << QString();
    QTest::newRow("user's click, elevated copy not written")
        << false << int(InstallerLauncher::Outcome::WriteFailed)
        << QStringLiteral("O instalador de atualizações não conseguiu gravar o pacote: falta espaço em disco? "
                          "Nada foi instalado.")
        << QString();
    QTest::newRow("user's click, elevated copy differs")
        << false << int(InstallerLauncher::Outcome::Mismatch)
        << QStringLiteral("O instalador guardado não confere mais com o esperado. Nada foi instalado.") << QString();
    QTest::newRow("user's click, downgrade")
        << false << int(InstallerLauncher::Outcome::NotNewer)
        << QStringLiteral("O pacote da atualização não é mais novo que o Quorvel instalado. Nada foi instalado.")
        << QString();
    // Any failure of an automatic install is remembered, not just a refusal at the prompt. The 13
    // is the code set in launchFailures().
    QTest::newRow("automatic, failed")
        << true << int(InstallerLauncher::Outcome::Failed)
        << QStringLiteral("Não foi possível instalar a atualização (erro 13).") << Newer;
}

void UpdateControllerTest::launchFailures()
{
    QFETCH(bool, automatic);
    QFETCH(int, outcome);
    QFETCH(QString, error);
    QFETCH(QString, declined);
    // Every row gets the same code and reason beside its outcome. Only Failed shows the 13 and
    // only ElevationFailed shows the reason; in the other texts, seeing either would be a mistake.
    m_rig->launcher().result = {InstallerLauncher::Outcome(outcome), 13, QString::fromLatin1(PkexecWords::NoBusReason)};
    offerInstaller(installerBytes());
    if (automatic) {
        // Called by name through the meta-object, which returns false if the slot is renamed or no
        // longer invokable. From here the controller goes on to download and install by itself,
        // with no click.
        QVERIFY(QMetaObject::invokeMethod(&m_rig->controller(), "firstCheck"));
    } else {
        checkAndSettle();
        m_rig->controller().downloadAndInstall();
    }
    QTRY_COMPARE(m_rig->controller().state(), QStringLiteral("error"));
    QCOMPARE(m_rig->controller().error(), error);
    // A missing key reads as an empty string, which equals the empty value of the user's rows.
    QCOMPARE(QSettings().value(QLatin1String(UpdateController::DeclinedKey)).toString(), declined);
    QCOMPARE(m_rig->quits(), 0);
    // The verified installer stays for the next download start to remove.
    QCOMPARE(m_rig->downloadedFiles().size(), 1);
}

void UpdateControllerTest::automaticInstallWaitsForIdle()
{
    bool allowed = false;
    // Captured by reference, so changing the local below changes what the controller is told the
    // next time it asks.
    m_rig->controller().setUpdateAllowed([&allowed] { return allowed; });
    offerInstaller(installerBytes());
    QVERIFY(QMetaObject::invokeMethod(&m_rig->controller(), "firstCheck"));
    QVERIFY(m_rig->settle());
    QCOMPARE(m_rig->controller().state(), QStringLiteral("available"));
    // The offer is found, but not one byte is fetched until the update is allowed.
    QCOMPARE(m_rig->installers().requestCount(), 0);

    // Asking again while it is still not allowed does nothing, and the install stays pending for
    // the call after the next line.
    m_rig->controller().resumePendingInstall();
    QCOMPARE(m_rig->controller().state(), QStringLiteral("available"));

    allowed = true;
    m_rig->controller().resumePendingInstall();
    QVERIFY(m_rig->settle());
    QCOMPARE(m_rig->controller().state(), QStringLiteral("ready"));
    QCOMPARE(m_rig->launcher().launches.size(), 1);
    QCOMPARE(m_rig->quits(), 1);
    // Nothing is pending any more.
    m_rig->controller().resumePendingInstall();
    // Still the single request of the install: the pending mark was used up, so a further call
    // doesn't download again.
    QCOMPARE(m_rig->installers().requestCount(), 1);
}

void UpdateControllerTest::finishedDownloadWaitsWhenARouteCameOn_data()
{
    QTest::addColumn<bool>("alter");
    QTest::newRow("installer untouched") << false;
    // The hash from disk is what catches it.
    QTest::newRow("installer altered while waiting") << true;
}

void UpdateControllerTest::finishedDownloadWaitsWhenARouteCameOn()
{
    QFETCH(bool, alter);
    bool allowedNow = true;
    m_rig->controller().setUpdateAllowed([&] { return allowedNow; });
    offerInstaller(installerBytes());
    // A route comes on while the installer downloads.
    const QObject caseScope;
    // The permission is withdrawn as soon as the download begins. The controller may start it, but
    // finds the install forbidden when the bytes are complete.
    connect(&m_rig->controller(), &UpdateController::stateChanged, &caseScope, [&] {
        if (m_rig->controller().state() == QLatin1String("downloading"))
            allowedNow = false;
    });
    QVERIFY(QMetaObject::invokeMethod(&m_rig->controller(), "firstCheck"));
    QVERIFY(m_rig->settle());
    // The finished package is kept and the state goes back to the offer, with no launch and no
    // error.
    QCOMPARE(m_rig->controller().state(), QStringLiteral("available"));
    QCOMPARE(m_rig->downloadedFiles().size(), 1);
    QVERIFY(m_rig->launcher().launches.isEmpty());
    if (alter) {
        QFile altered(QDir(m_rig->productFolder()).filePath(m_rig->downloadedFiles().first()));
        QVERIFY(altered.open(QIODevice::ReadWrite));
        // Overwrites one byte in the middle. The size stays the same, so a look at the length
        // wouldn't notice.
        QVERIFY(altered.seek(altered.size() / 2));
        QCOMPARE(altered.write("?"), qint64(1));
    }

    allowedNow = true;
    m_rig->stateWords().clear();
    m_rig->controller().resumePendingInstall();
    // While the file is hashed, nothing else starts.
    m_rig->controller().check();
    // Both calls come while the stored file is being hashed with the state still at "available",
    // from which either would otherwise start. The unchanged request count and the single state
    // word below show that neither did.
    m_rig->controller().downloadAndInstall();
    QTRY_VERIFY(m_rig->controller().state() != QLatin1String("available"));
    QCOMPARE(m_rig->installers().requestCount(), 1);
    if (!alter) {
        // No "downloading" among the words: the stored package is installed without being fetched
        // again.
        QCOMPARE(m_rig->stateWords(), QStringList{QStringLiteral("ready")});
        QCOMPARE(m_rig->launcher().launches.size(), 1);
        return;
    }
    QCOMPARE(m_rig->stateWords(), QStringList{QStringLiteral("error")});
    QCOMPARE(m_rig->controller().error(),
             QStringLiteral("O instalador guardado não confere mais com o esperado. Nada foi instalado."));
    // A package that no longer matches is removed and not offered for another try.
    QVERIFY(m_rig->downloadedFiles().isEmpty());
    QVERIFY(m_rig->launcher().launches.isEmpty());
    // Nothing is pending any more.
    m_rig->controller().resumePendingInstall();
    QCOMPARE(m_rig->controller().state(), QStringLiteral("error"));
}

void UpdateControllerTest::declinedVersionIsNotFetchedAgain_data()
{
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<int>("downloads");
    QTest::newRow("optional") << false << 0;
    QTest::newRow("mandatory") << true << 1;
}

void UpdateControllerTest::declinedVersionIsNotFetchedAgain()
{
    QFETCH(bool, mandatory);
    QFETCH(int, downloads);
    // As if an earlier automatic install of this version had been refused. An optional update is
    // then left alone after start, while a mandatory one is fetched all the same.
    QSettings().setValue(QLatin1String(UpdateController::DeclinedKey), Newer);
    offerInstaller(installerBytes(), mandatory);
    QVERIFY(QMetaObject::invokeMethod(&m_rig->controller(), "firstCheck"));
    QVERIFY(m_rig->settle());
    QCOMPARE(m_rig->installers().requestCount(), downloads);
    // Being declined stops the download but not the offer, so the user can still install it.
    QCOMPARE(m_rig->controller().available(), true);
}

void UpdateControllerTest::periodicCheckOnlyAnnounces()
{
    offerInstaller(installerBytes());
    // The same offer that firstCheck would have installed is only announced here, as the request
    // count of 0 shows.
    QVERIFY(QMetaObject::invokeMethod(&m_rig->controller(), "periodicCheck"));
    QVERIFY(m_rig->settle());
    QCOMPARE(m_rig->controller().state(), QStringLiteral("available"));
    QCOMPARE(m_rig->installers().requestCount(), 0);
}

void UpdateControllerTest::autoCheckOff()
{
    m_rig->config().setAutoUpdateCheck(false);
    // Both automatic checks respect the setting and leave the state at "idle".
    QVERIFY(QMetaObject::invokeMethod(&m_rig->controller(), "firstCheck"));
    QVERIFY(QMetaObject::invokeMethod(&m_rig->controller(), "periodicCheck"));
    QCOMPARE(m_rig->controller().state(), QStringLiteral("idle"));
    // A check the user asks for runs regardless of the setting. Nothing is on offer here, so it
    // ends in "upToDate".
    m_rig->controller().check();
    QVERIFY(m_rig->settle());
    QCOMPARE(m_rig->controller().state(), QStringLiteral("upToDate"));
    // init() resets only the declined version, so this setting is put back by the case that
    // changed it.
    m_rig->config().setAutoUpdateCheck(true);
}

int main(int argc, char* argv[])
{
    // Made before anything that could touch QSettings, and destroyed last, after the test object
    // and the application.
    SettingsSandbox sandbox;
    QCoreApplication app(argc, argv);
    // QSettings() without arguments finds its place by these two names, so they have to be set
    // before the first init(). The version is the one Current repeats.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.4.13"));
    UpdateControllerTest test(sandbox);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updatecontroller.moc"

/*
 * Takes an update from a signed manifest to its installation, with m_state as the guard that the
 * steps test before they begin. A check fetches and verifies the manifest and stores its url, hash
 * and size. A download passes chunks from the network reply to a writer on the file thread, which
 * signals back each chunk written and the closed part file. That file is compared with the stored
 * hash, renamed, opened, hashed again through the open handle and given to the launcher. State,
 * timers and replies stay on this object's thread; chunk writing and the second hashing run on the
 * other.
 */
#include "updates/UpdateController.h"

#include "common/MomentText.h"
#include "settings/AppConfig.h"
#include "settings/ProductFolders.h"
#include "updates/DownloadWriter.h"
#include "updates/Sha256.h"
#include "updates/SignedManifest.h"
#include "updates/PackageInstallLauncher.h"
#include "updates/UpdateSignatures.h"

#include "desktop/InstallerFile.h"
#include "desktop/UpdateFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QtMath>

#include <openssl/rand.h>

#include <optional>
#include <utility>

namespace {

// This build's word for the service's release list: Debian 12 on amd64.
constexpr char Platform[] = "debian12-amd64";
// Named as Debian names a package file: name, version, architecture.
constexpr char InstallerName[] = "quorvel_%1_amd64.deb";
// finishDownload cuts exactly this many characters off the part file's name to get the installer's
// name.
constexpr char PartSuffix[] = ".part";
// updateFolder also hands this prefix to removeAll, so anything else kept in the product folder
// needs a name that starts differently.
constexpr char FolderPrefix[] = "update-";
constexpr int FolderRandomBytes = 16;
constexpr qint64 ReadBufferBytes = 1024 * 1024;
constexpr qint64 VerifyChunkBytes = 65536;
// Half a percent: a download signals at most about 200 steps on its way to 1, however many chunks
// it has.
constexpr double ProgressStep = 0.005;

// A refused redirect ends its reply by an abort, as a cancel does; the reply
// is marked first, and keeps the redirect's status.
constexpr char RefusedRedirect[] = "quorvelRefusedRedirect";

bool endedAtRefusedRedirect(const QNetworkReply& reply)
{
    return reply.property(RefusedRedirect).toBool();
}

// The update folder is asked for files by bare name, so a path such as "/data/update-ab/x.deb"
// becomes "x.deb".
std::string nameOf(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).fileName()).toStdString();
}

// When no HTTP answer came, status is 0 and the network error's text is shown; a 503 shows as
// "503".
QString statusOrError(int status, const QNetworkReply& reply)
{
    return status >= 1 ? QString::number(status) : reply.errorString();
}

// A reply without a status line has an invalid attribute, which converts to 0.
int httpStatus(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The SHA-256 of what remains of the file, in lower-case hexadecimal; empty when a read fails.
QByteArray hashToEnd(platform::InstallerFile& file)
{
    Sha256 hash;
    QByteArray buffer(VerifyChunkBytes, Qt::Uninitialized);
    ssize_t got = 0;
    while ((got = file.read(buffer.data(), std::size_t(buffer.size()))) > 0)
        hash.add(buffer.constData(), got);
    // The loop ends with 0 at the end of the file and a negative count on a failed read. An empty
    // file still has a digest, so an empty result can only mean the read failed.
    return got < 0 ? QByteArray() : hash.hexDigest();
}

// A text of this class's, kept to be translated when it is read.
TranslatableText ownText(const char* source, QStringList arguments = {})
{
    // The context has to equal the one in the QT_TRANSLATE_NOOP calls, because a translation is
    // looked up by context and source text together.
    return {"UpdateController", source, std::move(arguments)};
}

TranslatableText checkFailed(const QString& why)
{
    return ownText(QT_TRANSLATE_NOOP("UpdateController", "Não foi possível consultar atualizações (%1)."), {why});
}

TranslatableText downloadFailed(const QString& why)
{
    return ownText(QT_TRANSLATE_NOOP("UpdateController", "Falha ao baixar a atualização (%1)."), {why});
}

TranslatableText writeFailed(const QString& folder)
{
    return ownText(QT_TRANSLATE_NOOP("UpdateController", "Não foi possível gravar o instalador em %1."),
                   {QDir::toNativeSeparators(folder)});
}

TranslatableText storedInstallerChanged()
{
    return ownText(QT_TRANSLATE_NOOP("UpdateController",
                                     "O instalador guardado não confere mais com o esperado. Nada foi instalado."));
}

// The ranges are ASCII only, so an accented letter or a digit of another script fails, and so does
// a slash, which would otherwise add a path component.
bool isSafeNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-')
        || c == QLatin1Char('_');
}

} // namespace

UpdateController::UpdateController(AppConfig* config, QObject* parent)
    : QObject(parent)
    , m_config(config)
    , m_network(new QNetworkAccessManager(this))
    , m_checkTimer(new QTimer(this))
    , m_stallTimer(new QTimer(this))
    , m_fileThread(new QThread(this))
    , m_writer(std::make_unique<DownloadWriter>())
    , m_productFolder(ProductFolders::dataFolder())
    , m_launcher(std::make_unique<PackageInstallLauncher>())
    , m_quit([] { QCoreApplication::exit(0); })
{
    // Under this policy a redirect waits until redirectAllowed is emitted, which
    // refuseUnsafeRedirects does; a request sent without that hook would not get past its first
    // redirect.
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    m_checkTimer->setInterval(CheckIntervalMs);
    connect(m_checkTimer, &QTimer::timeout, this, &UpdateController::periodicCheck);
    // Each start() on a running timer begins the interval again, so it fires only after a full
    // interval with no sign of life.
    m_stallTimer->setSingleShot(true);
    m_stallTimer->setInterval(StallLimit);
    connect(m_stallTimer, &QTimer::timeout, this, &UpdateController::onDownloadStalled);
    m_fileThread->setObjectName(QStringLiteral("updateFileThread"));
    // An object with a parent cannot change threads, so the writer has none and is owned by the
    // unique_ptr. Signals it emits over there arrive here as queued calls.
    m_writer->moveToThread(m_fileThread);
    connect(m_writer.get(), &DownloadWriter::chunkWritten, this, &UpdateController::onChunkWritten);
    connect(m_writer.get(), &DownloadWriter::writeFailed, this, &UpdateController::onWriteFailed);
    connect(m_writer.get(), &DownloadWriter::closed, this, &UpdateController::onPartFileClosed);
}

UpdateController::~UpdateController()
{
    // What is still queued for the part file is skipped; the writer, deleted
    // once its thread has ended, removes a part file that was not finished.
    m_writer->abandon();
    // After wait() returns, no call of the writer can still be running, which is what allows
    // deleting it from this thread. If the thread was not started, both calls return at once.
    m_fileThread->quit();
    m_fileThread->wait();
    m_writer.reset();
}

// Downloads and installs both call this, so the thread starts at first need and then keeps running
// until the destructor ends it.
void UpdateController::startFileThread()
{
    if (!m_fileThread->isRunning())
        m_fileThread->start();
}

// The text for a stalled download takes its seconds from this same interval, so a changed limit
// shows there too.
void UpdateController::setStallLimit(std::chrono::milliseconds limit)
{
    m_stallTimer->setInterval(limit);
}

void UpdateController::setInstallerLauncher(std::unique_ptr<InstallerLauncher> launcher)
{
    m_launcher = std::move(launcher);
}

QString UpdateController::currentVersion() const
{
    return QCoreApplication::applicationVersion();
}

// False in "checking" and "error", even while the fields of an earlier offer are still stored.
bool UpdateController::available() const
{
    return m_state == QLatin1String("available") || m_state == QLatin1String("downloading")
        || m_state == QLatin1String("ready");
}

bool UpdateController::isAllowedUrl(const QUrl& url)
{
    // A valid url can still lack a host, as a relative one does. User information is refused for
    // both schemes.
    if (!url.isValid() || url.host(QUrl::FullyDecoded).isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host(QUrl::FullyDecoded);
    // QUrl returns an IPv6 host without its brackets, hence "::1". The match is on these literal
    // names, so another 127.x address is refused over http.
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

// Redirects are followed as the update rule allows (a loopback name over
// http, any host over https, never user information), never from https to http.
bool UpdateController::isAllowedRedirect(const QUrl& from, const QUrl& to)
{
    // The scheme comparison matters for loopback targets alone: isAllowedUrl has already turned
    // away http to other hosts.
    return isAllowedUrl(to) && !(from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"));
}

// Characters outside the accepted set become underscores one for one: "1.2 beta/3" gives
// "quorvel_1.2_beta_3_amd64.deb".
QString UpdateController::installerFileName(const QString& version)
{
    QString safe = version;
    for (QChar& c : safe) {
        if (!isSafeNameCharacter(c))
            c = QLatin1Char('_');
    }
    return QString::fromLatin1(InstallerName).arg(safe);
}

void UpdateController::start()
{
    m_checkTimer->start();
    QTimer::singleShot(FirstCheckDelayMs, this, &UpdateController::firstCheck);
}

// Marks the check as automatic, which lets acceptManifest begin the download without being asked.
// It acts only from "idle", so a check that was already started by hand keeps its own course.
void UpdateController::firstCheck()
{
    if (!m_config->autoUpdateCheck() || m_state != QLatin1String("idle"))
        return;
    m_automaticCheck = true;
    check();
}

// "available" does not hold it back, so a later manifest can replace the current offer; check()
// itself turns the call away while another check runs.
void UpdateController::periodicCheck()
{
    if (m_config->autoUpdateCheck() && m_state != QLatin1String("downloading"))
        check();
}

// The error takes part in the comparison: two failures with different texts both signal, while
// repeating the same state and text does not.
void UpdateController::setState(const QString& state, const TranslatableText& error)
{
    if (m_state == state && m_error == error)
        return;
    m_state = state;
    m_error = error;
    emit stateChanged();
}

QString UpdateController::lastChecked() const
{
    return m_lastChecked.isValid() ? momentText(m_lastChecked) : QString();
}

// These texts are made when read, so nothing is stored again; the signal only makes readers fetch
// them anew.
void UpdateController::retranslate()
{
    if (!m_error.isEmpty() || m_lastChecked.isValid())
        emit stateChanged();
}

void UpdateController::setProgress(double progress)
{
    m_progress = progress;
    emit progressChanged();
}

// Without a callback, updates are allowed at any time.
bool UpdateController::isUpdateAllowed() const
{
    return !m_updateAllowed || m_updateAllowed();
}

void UpdateController::check()
{
    // A call during a check, a download or file work is dropped without a signal, so callers need
    // not test first.
    if (m_state == QLatin1String("checking") || m_state == QLatin1String("downloading") || isBusyWithFiles())
        return;
    QUrl url(m_manifestAddress.isEmpty() ? m_config->updateManifestUrl() : m_manifestAddress, QUrl::TolerantMode);
    if (!isAllowedUrl(url)) {
        setState(QStringLiteral("error"),
                 ownText(QT_TRANSLATE_NOOP("UpdateController", "Endereço de atualização inválido.")));
        return;
    }
    // Starting from the address's own query keeps the parameters it already carries; the two below
    // are added after them.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("current"), currentVersion());
    query.addQueryItem(QStringLiteral("platform"), QString::fromLatin1(Platform));
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(CheckTimeoutMs);
    setState(QStringLiteral("checking"));
    QNetworkReply* reply = m_network->get(request);
    // Connected before control returns to the event loop, so no redirect can arrive ahead of the
    // handler.
    refuseUnsafeRedirects(reply);
    // A manifest is small; a body beyond the limit is cut off as a failure.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // total is -1 when the length is not announced, so received is tested as well. An
        // announced length over the limit ends the transfer without waiting for that many bytes.
        if (received > MaxManifestBytes || total > MaxManifestBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onManifest(reply); });
}

void UpdateController::onManifest(QNetworkReply* reply)
{
    // The mark is taken and cleared ahead of every return, so a failed automatic check does not
    // pass it on to the next one.
    const bool automatic = m_automaticCheck;
    m_automaticCheck = false;
    reply->deleteLater();
    // Set before the setState calls below, so the signal that leaves "checking" also tells readers
    // of the new time. Failed checks count too.
    m_lastChecked = QDateTime::currentDateTime();

    const int status = httpStatus(*reply);
    // Both answers are read as no update on offer. This has to come before the error test, because
    // Qt reports a 404 as an error of the reply.
    if (status == 204 || status == 404) {
        setState(QStringLiteral("upToDate"));
        return;
    }
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        setState(QStringLiteral("error"), checkFailed(statusOrError(status, *reply)));
        return;
    }
    // One byte more than allowed is enough to tell a body that is too long from one of exactly
    // MaxManifestBytes, which is accepted.
    const QByteArray body = reply->read(MaxManifestBytes + 1);
    if (body.size() > MaxManifestBytes) {
        setState(QStringLiteral("error"), checkFailed(QString::number(status)));
        return;
    }
    acceptManifest(body, automatic);
}

// Members are written only after every test has passed, so a refused manifest, or one that is not
// newer, leaves the earlier offer's fields as they were.
void UpdateController::acceptManifest(const QByteArray& body, bool automatic)
{
    QJsonObject manifest;
    TranslatableText error;
    SignedManifestCopy signedCopy;
    if (!parseSignedManifest(body, pinnedManifestKey(), manifest, error, &signedCopy)) {
        setState(QStringLiteral("error"), error);
        return;
    }
    const UpdateOffer offer = UpdateOffer::fromManifest(manifest);
    if (offer.number.isEmpty()) {
        setState(QStringLiteral("error"),
                 ownText(QT_TRANSLATE_NOOP("UpdateController", "Manifesto de atualização sem versão.")));
        return;
    }
    // Tested ahead of url and hash, so a manifest that lacks them but offers nothing newer ends as
    // "upToDate" and not as an error.
    if (!offer.number.isNewerThan(VersionNumber::parse(currentVersion()))) {
        setState(QStringLiteral("upToDate"));
        return;
    }
    if (!isAllowedUrl(offer.url) || !offer.hasUsableHash()) {
        setState(QStringLiteral("error"),
                 ownText(QT_TRANSLATE_NOOP("UpdateController", "Manifesto de atualização incompleto (url/sha256).")));
        return;
    }
    m_latestVersion = offer.version;
    m_notes = offer.notes;
    m_mandatory = offer.mandatory;
    m_downloadUrl = offer.url;
    m_expectedSha256 = offer.sha256;
    m_expectedSize = offer.size;
    // The launcher is given the signed text and its signature, not the values read from them, so
    // both are kept until the install.
    m_signedManifest = signedCopy;
    emit infoChanged();
    setState(QStringLiteral("available"));

    // DeclinedKey holds the version whose automatic install last ended without success. With "2.1"
    // stored, an automatic check leaves 2.1 alone but takes 2.2; a mandatory 2.1 goes ahead
    // regardless.
    const bool declined = !m_mandatory
        && QSettings().value(QLatin1String(DeclinedKey)).toString() == m_latestVersion;
    if (!automatic || declined)
        return;
    // Read again later: finishDownload uses it to ask for permission once more, and onInstallEnded
    // to decide whether a failure is remembered.
    m_automaticInstall = true;
    if (isUpdateAllowed())
        startDownload();
    else
        m_installDeferred = true;
}

void UpdateController::downloadAndInstall()
{
    // Tested before the flags change, since they still belong to the work in progress.
    if (isBusyWithFiles())
        return;
    // With both flags cleared, the install does not wait for permission, and its failure is not
    // stored as declined.
    m_installDeferred = false;
    m_automaticInstall = false;
    startDownload();
}

// Only ends the reply. The state changes later, when onDownloaded has seen the end and the writer
// has closed the part file.
void UpdateController::cancel()
{
    if (m_downloadReply)
        m_downloadReply->abort();
}

void UpdateController::refuseUnsafeRedirects(QNetworkReply* reply)
{
    // current follows the chain, so each hop is judged against the one before it. A chain from
    // loopback http to https and back to loopback http is refused at its second hop; judged
    // against the first address it would pass.
    connect(reply, &QNetworkReply::redirected, reply, [reply, current = reply->request().url()](const QUrl& target) mutable {
        if (!isAllowedRedirect(current, target)) {
            reply->setProperty(RefusedRedirect, true);
            reply->abort();
            return;
        }
        current = target;
        emit reply->redirectAllowed();
    });
}

std::shared_ptr<platform::UpdateFolder> UpdateController::updateFolder()
{
    const std::string product = QFile::encodeName(m_productFolder).toStdString();
    if (m_productFolder.isEmpty() || !platform::UpdateFolder::prepareParent(product))
        return nullptr;
    // Lets go of the previous folder before the next call deletes it. An installer still waiting
    // there is deleted too.
    m_folder.reset();
    platform::UpdateFolder::removeAll(product, FolderPrefix);
    unsigned char random[FolderRandomBytes];
    // RAND_bytes returns 1 on success; on any other result no folder is made, rather than one with
    // a predictable name.
    if (RAND_bytes(random, FolderRandomBytes) != 1)
        return nullptr;
    // Sixteen bytes become 32 hexadecimal digits after the prefix.
    const QByteArray name = FolderPrefix
        + QByteArray(reinterpret_cast<const char*>(random), FolderRandomBytes).toHex();
    std::optional<platform::UpdateFolder> created = platform::UpdateFolder::create(product, name.toStdString());
    return created ? std::make_shared<platform::UpdateFolder>(std::move(*created)) : nullptr;
}

void UpdateController::startDownload()
{
    // "error" is accepted so that a failed download can be tried again with the stored offer,
    // without a new check.
    if (m_state != QLatin1String("available") && m_state != QLatin1String("error"))
        return;
    // "error" may also follow a first check that accepted nothing; the empty version stops the
    // call then.
    if (isBusyWithFiles() || m_latestVersion.isEmpty() || !m_downloadUrl.isValid())
        return;
    m_folder = updateFolder();
    if (!m_folder) {
        setState(QStringLiteral("error"),
                 ownText(QT_TRANSLATE_NOOP("UpdateController", "Não foi possível criar a pasta da atualização.")));
        return;
    }
    const QString folder = QFile::decodeName(QByteArray::fromStdString(m_folder->path()));
    const QString partName = installerFileName(m_latestVersion) + QLatin1String(PartSuffix);
    platform::UniqueFd partFd = m_folder->createFile(QFile::encodeName(partName).toStdString());
    auto file = std::make_unique<QFile>();
    if (!partFd.isValid()
        || !file->open(partFd.get(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        setState(QStringLiteral("error"), writeFailed(folder));
        return;
    }
    // The QFile now closes the descriptor, so partFd must give it up; a second close could hit a
    // descriptor opened since. When opening failed above, partFd still owns it.
    partFd.release();
    m_partPath = folder + QLatin1Char('/') + partName;
    // Stays true until onPartFileClosed, which can come well after the reply has ended.
    m_partFileOpen = true;
    m_writeFailed = false;
    m_stalled = false;
    m_handedBytes = 0;
    m_handedChunks = 0;
    m_writtenChunks = 0;
    m_writtenBytes = 0;
    m_announcedBytes = 0;
    m_readingPaused = false;
    m_chunks.assign(MaxUnwrittenChunks, QByteArray());
    // An object can only be pushed to another thread from the one it lives in, so this happens
    // before the file is handed to the writer.
    file->moveToThread(m_fileThread);
    startFileThread();
    // The captured shared pointer keeps the folder object alive until the writer is done with it,
    // even if m_folder is reset meanwhile.
    auto removePart = [folderHeld = m_folder, name = QFile::encodeName(partName).toStdString()] {
        folderHeld->remove(name);
    };
    // Queued calls to one object run in the order they were posted, so begin comes before the
    // first append.
    QMetaObject::invokeMethod(m_writer.get(),
                              [writer = m_writer.get(), file = std::move(file), removePart]() mutable {
                                  writer->begin(std::move(file), removePart);
                              });
    setProgress(0);
    setState(QStringLiteral("downloading"));

    QNetworkRequest request(m_downloadUrl);
    // Zero turns Qt's own timeout off. m_stallTimer takes its place and also restarts on written
    // chunks, so a pause in which only the disk works does not count as a stall.
    request.setTransferTimeout(0);
    m_downloadReply = m_network->get(request);
    refuseUnsafeRedirects(m_downloadReply);
    m_stallTimer->start();
    // What waits in memory stays small; the socket holds the rest back.
    m_downloadReply->setReadBufferSize(ReadBufferBytes);
    // The lambda keeps this download's own reply, so onDownloaded can tell it from whatever
    // m_downloadReply holds by then.
    QNetworkReply* reply = m_downloadReply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &UpdateController::onDownloadHeaders);
    connect(reply, &QNetworkReply::readyRead, this, &UpdateController::onDownloadData);
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateController::onDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onDownloaded(reply); });
}

void UpdateController::onDownloadHeaders()
{
    if (!m_downloadReply)
        return;
    // Without a length m_announcedBytes stays 0, and the progress is measured against the
    // manifest's size instead.
    const QVariant length = m_downloadReply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > SizeCap)
        m_downloadReply->abort();
    else if (length.isValid())
        m_announcedBytes = length.toLongLong();
}

bool UpdateController::handOver(const QByteArray& chunk)
{
    // Counts the bytes really received, so the cap also holds when the length was not announced or
    // was wrong.
    if (m_handedBytes + chunk.size() > SizeCap)
        return false;
    // A read that gave nothing is no failure, and it must not use up a place in the count of
    // chunks.
    if (chunk.isEmpty())
        return true;
    m_handedBytes += chunk.size();
    ++m_handedChunks;
    // The chunk's bytes are shared with the queued call, not copied. Should the
    // call still hold them when the buffer's turn comes again, writing into the
    // buffer detaches it first, so the writer's bytes never change under it.
    QMetaObject::invokeMethod(m_writer.get(), [writer = m_writer.get(), chunk] { writer->append(chunk); });
    return true;
}

// Ignores the limit on unwritten chunks, because no further readyRead will come to fetch what is
// left once the reply has finished.
bool UpdateController::handOverRest(QNetworkReply& reply)
{
    // Pieces of a chunk's size: small allocations reuse memory already mapped.
    while (reply.bytesAvailable() > 0) {
        if (!handOver(reply.read(ChunkBytes)))
            return false;
    }
    return true;
}

void UpdateController::onDownloadData()
{
    if (!m_downloadReply || m_writeFailed)
        return;
    for (int read = 0; read < ChunksPerPass; ++read) {
        // The difference is the number of chunks still waiting for the writer. Were the limit 8,
        // eight handed and none written would pause reading, and the first onChunkWritten would
        // resume it through this flag.
        m_readingPaused = m_handedChunks - m_writtenChunks >= MaxUnwrittenChunks;
        if (m_readingPaused || m_downloadReply->bytesAvailable() <= 0)
            return;
        // The buffers are used in turn: were there 8, chunk number 8 would take buffer 0 again.
        // The pause above means that chunk 0 has been reported written by then.
        QByteArray& chunk = m_chunks[std::size_t(m_handedChunks % MaxUnwrittenChunks)];
        chunk.resize(ChunkBytes);
        const qint64 got = m_downloadReply->read(chunk.data(), ChunkBytes);
        // read gives -1 on failure; cut to size 0, the chunk passes through handOver without
        // effect.
        chunk.resize(qMax<qint64>(got, 0));
        if (!handOver(chunk)) {
            // abort() can run onDownloaded before it returns, which clears m_downloadReply, so the
            // reply must not be touched after it.
            m_downloadReply->abort();
            return;
        }
    }
    // The pass has used its share; the rest is queued as a new call so that other events get their
    // turn in between.
    if (m_downloadReply->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &UpdateController::onDownloadData, Qt::QueuedConnection);
}

void UpdateController::onChunkWritten(qint64 bytes)
{
    ++m_writtenChunks;
    m_writtenBytes += bytes;
    if (m_downloadReply)
        m_stallTimer->start();
    // With no announced length, an expected size of 200 and 50 bytes written, the value is 0.25.
    // The clamp holds it at 1 when more arrives than the divisor says, and without a divisor it
    // stays 0.
    const qint64 divisor = m_announcedBytes > 0 ? m_announcedBytes : m_expectedSize;
    const double value = divisor > 0 ? std::clamp(double(m_writtenBytes) / double(divisor), 0.0, 1.0) : 0.0;
    // From 0.250, a value of 0.252 is passed over and 0.256 is signalled. The last stretch to 1
    // comes from finishDownload.
    if (std::abs(value - m_progress) >= ProgressStep)
        setProgress(value);
    // Nothing new may arrive while the reply's buffer is full: read on here.
    if (m_readingPaused)
        onDownloadData();
}

void UpdateController::onWriteFailed()
{
    // Set before the abort, because onDownloaded may run inside it and needs the flag to tell this
    // end from a cancel.
    m_writeFailed = true;
    if (m_downloadReply)
        m_downloadReply->abort();
}

// The bar follows the bytes on disk (onChunkWritten); what arrives only says
// the download has not stalled.
void UpdateController::onDownloadProgress(qint64, qint64)
{
    if (m_downloadReply)
        m_stallTimer->start();
}

void UpdateController::onDownloadStalled()
{
    if (!m_downloadReply)
        return;
    // A stall and a cancel both end with the same reply error; this flag, set first, is what
    // separates them.
    m_stalled = true;
    m_downloadReply->abort();
}

void UpdateController::onDownloaded(QNetworkReply* reply)
{
    reply->deleteLater();
    // Passes over a reply that is no longer the current one, or whose part file has already been
    // closed.
    if (reply != m_downloadReply || !m_partFileOpen)
        return;
    // Cleared first, so a queued onDownloadData or a late cancel() finds nothing to act on; the
    // code below uses the parameter.
    m_downloadReply = nullptr;
    m_stallTimer->stop();
    const int status = httpStatus(*reply);
    // The ends brought about by an abort are sorted out by their own marks first, so what is left
    // with OperationCanceledError can be taken as cancelled.
    if (m_writeFailed) {
        m_downloadEnd = DownloadEnd::WriteFailed;
    } else if (m_stalled) {
        m_downloadEnd = DownloadEnd::Failed;
        // Rounded up to whole seconds: an interval of 1500 ms is shown as 2.
        m_downloadFailure =
            ownText(QT_TRANSLATE_NOOP("UpdateController",
                                      "O download da atualização parou: nada chegou em %1 s. Tente de novo."),
                    {QString::number(qCeil(m_stallTimer->interval() / 1000.0))});
    } else if (endedAtRefusedRedirect(*reply)) {
        m_downloadEnd = DownloadEnd::Failed;
        m_downloadFailure = downloadFailed(statusOrError(status, *reply));
    } else if (reply->error() == QNetworkReply::OperationCanceledError || !handOverRest(*reply)) {
        // The condition also does work: handOverRest passes on the last bytes, unless the reply
        // was cancelled. Going over SizeCap there ends as Cancelled too.
        m_downloadEnd = DownloadEnd::Cancelled;
    } else if (reply->error() != QNetworkReply::NoError || status != 200) {
        m_downloadEnd = DownloadEnd::Failed;
        m_downloadFailure = downloadFailed(statusOrError(status, *reply));
    } else {
        m_downloadEnd = DownloadEnd::Complete;
    }
    // The outcome is reported once the writer has closed the part file, or removed it.
    if (m_downloadEnd == DownloadEnd::Complete) {
        // Queued behind the last append, so the file is closed only after every chunk handed over
        // has had its turn.
        QMetaObject::invokeMethod(m_writer.get(), &DownloadWriter::finish);
        return;
    }
    // Called directly and not through the queue, so it overtakes the waiting appends and they are
    // skipped; discard then follows them in order.
    m_writer->abandon();
    QMetaObject::invokeMethod(m_writer.get(), &DownloadWriter::discard);
}

void UpdateController::onPartFileClosed(bool kept, const QByteArray& hexDigest)
{
    m_partFileOpen = false;
    m_chunks.clear();
    // Taken out before any setState, since a slot on stateChanged may start the next download,
    // which sets m_partPath anew.
    const QString partPath = std::exchange(m_partPath, QString());
    // A write that failed after the last byte arrived turns a complete download into a failed one.
    const DownloadEnd end = m_downloadEnd == DownloadEnd::Complete && !kept ? DownloadEnd::WriteFailed : m_downloadEnd;
    switch (end) {
    case DownloadEnd::Cancelled:
        // The offer is still stored, so the same download can be started again from here.
        setState(QStringLiteral("available"));
        return;
    case DownloadEnd::Failed:
        setState(QStringLiteral("error"), m_downloadFailure);
        return;
    case DownloadEnd::WriteFailed:
        setState(QStringLiteral("error"), writeFailed(QFileInfo(partPath).path()));
        return;
    case DownloadEnd::Complete:
        break;
    }
    // Compared before the rename, so a file with another digest does not get the installer's name.
    if (hexDigest != m_expectedSha256) {
        removeDownloaded(partPath);
        setState(QStringLiteral("error"),
                 ownText(QT_TRANSLATE_NOOP("UpdateController",
                                           "O instalador baixado não confere com o esperado. Nada foi instalado.")));
        return;
    }
    finishDownload(partPath);
}

void UpdateController::finishDownload(const QString& partPath)
{
    // "quorvel_2.1_amd64.deb.part" loses five characters and becomes "quorvel_2.1_amd64.deb".
    const QString installer = partPath.chopped(int(qstrlen(PartSuffix)));
    std::optional<platform::InstallerFile> renamed;
    if (m_folder->rename(nameOf(partPath), nameOf(installer)) == 0)
        renamed = m_folder->openInstaller(nameOf(installer));
    if (!renamed || !renamed->makeOwnerOnly()) {
        // Which of the two names is on disk depends on the step that failed, so both are removed.
        removeDownloaded(partPath);
        removeDownloaded(installer);
        setState(QStringLiteral("error"),
                 ownText(QT_TRANSLATE_NOOP("UpdateController", "Não foi possível preparar o instalador.")));
        return;
    }
    // The step rule in onChunkWritten can leave the bar just short of the end.
    setProgress(1.0);
    // Permission is asked again because it may have been withdrawn during the download. The state
    // returns to "available", which resumePendingInstall requires before it picks the file up.
    if (m_automaticInstall && m_updateAllowed && !m_updateAllowed()) {
        m_pendingInstaller = installer;
        m_installDeferred = true;
        setState(QStringLiteral("available"));
        return;
    }
    install(installer);
}

// Only what the current update folder holds, through the folder itself.
void UpdateController::removeDownloaded(const QString& path) const
{
    if (m_folder)
        m_folder->remove(nameOf(path));
}

bool UpdateController::verifySigner(const QString& path, TranslatableText& error) const
{
    const QStringList allowed = allowedSignerThumbprints();
    const SignerInfo own = authenticodeSigner(QCoreApplication::applicationFilePath());
    // With no list of thumbprints and no signer on the running program there is nothing to compare
    // with, and the check passes.
    if (allowed.isEmpty() && own.signerName.isEmpty())
        return true;
    const SignerInfo signer = authenticodeSigner(path);
    // A list, when there is one, decides by thumbprint; otherwise the installer has to carry the
    // same signer name as the running program.
    const bool matches = allowed.isEmpty() ? signer.signerName == own.signerName : allowed.contains(signer.thumbprint);
    if (!signer.trusted || !matches) {
        error = ownText(QT_TRANSLATE_NOOP("UpdateController",
                                          "A assinatura digital do instalador não é a do Quorvel. Nada foi instalado."));
        return false;
    }
    return true;
}

TranslatableText UpdateController::installFailureText(const InstallerLauncher::Result& result)
{
    // There is no default label, so a compiler can point out an outcome added without a text.
    // Failed leaves the switch for the general text with the error number.
    switch (result.outcome) {
    case InstallerLauncher::Outcome::Installed:
        return {};
    case InstallerLauncher::Outcome::Declined:
        return ownText(
            QT_TRANSLATE_NOOP("UpdateController", "Instalação cancelada no pedido de administrador do sistema."));
    case InstallerLauncher::Outcome::NotAuthorised:
        return ownText(QT_TRANSLATE_NOOP("UpdateController",
                                         "Instalação não autorizada: a senha de administrador não foi aceita. Tente de "
                                         "novo. Nada foi instalado."));
    case InstallerLauncher::Outcome::NoAgent:
        return ownText(QT_TRANSLATE_NOOP("UpdateController",
                                         "Instalação não autorizada: não há um agente de autenticação (polkit) nesta "
                                         "sessão para pedir a senha de administrador. Nada foi instalado."));
    case InstallerLauncher::Outcome::ElevationFailed:
        return ownText(QT_TRANSLATE_NOOP("UpdateController",
                                         "O pedido de permissão de administrador falhou (%1). Nada foi instalado."),
                       {result.reason});
    case InstallerLauncher::Outcome::Mismatch:
        return storedInstallerChanged();
    case InstallerLauncher::Outcome::ManifestRefused:
        return ownText(QT_TRANSLATE_NOOP("UpdateController",
                                         "O instalador de atualizações recusou o manifesto: a assinatura não é a do "
                                         "Quorvel. Nada foi instalado."));
    case InstallerLauncher::Outcome::WriteFailed:
        return ownText(QT_TRANSLATE_NOOP("UpdateController",
                                         "O instalador de atualizações não conseguiu gravar o pacote: falta espaço em "
                                         "disco? Nada foi instalado."));
    case InstallerLauncher::Outcome::NotNewer:
        return ownText(QT_TRANSLATE_NOOP("UpdateController",
                                         "O pacote da atualização não é mais novo que o Quorvel instalado. Nada foi "
                                         "instalado."));
    case InstallerLauncher::Outcome::NotAdministered:
        return ownText(QT_TRANSLATE_NOOP("UpdateController",
                                         "O instalador de atualizações do Quorvel não é confiável: reinstale o "
                                         "Quorvel. Nada foi instalado."));
    case InstallerLauncher::Outcome::Failed:
        break;
    }
    return ownText(QT_TRANSLATE_NOOP("UpdateController", "Não foi possível instalar a atualização (erro %1)."),
                   {QString::number(result.errorNumber)});
}

void UpdateController::onInstallEnded(const InstallerLauncher::Result& result)
{
    m_installing = false;
    if (result.outcome == InstallerLauncher::Outcome::Installed) {
        m_quit();
        return;
    }
    // As a failed start leaves it: the next download's start removes it with its folder.
    if (m_automaticInstall)
        QSettings().setValue(QLatin1String(DeclinedKey), m_latestVersion);
    // Cleared only after the test above has read it.
    m_automaticInstall = false;
    setState(QStringLiteral("error"), installFailureText(result));
}

void UpdateController::install(const QString& path)
{
    // Opened by name through the folder object; from here on the open file is passed along, not
    // reopened for hashing.
    std::optional<platform::InstallerFile> opened;
    if (m_folder)
        opened = m_folder->openInstaller(nameOf(path));
    if (!opened) {
        failInstall(path,
                    ownText(QT_TRANSLATE_NOOP("UpdateController", "Não foi possível abrir o instalador baixado.")));
        return;
    }
    // The open file is hashed on the worker thread, then checked and started
    // here: what was hashed is what runs.
    auto handle = std::make_shared<platform::InstallerFile>(std::move(*opened));
    m_verifying = true;
    startFileThread();
    // The writer serves only as the context that puts this call on the file thread. The destructor
    // waits for that thread, so this object outlives the hashing, and the queued answer is dropped
    // if the object is gone before delivery.
    QMetaObject::invokeMethod(m_writer.get(), [this, path, handle = std::move(handle)]() mutable {
        const QByteArray digest = hashToEnd(*handle);
        QMetaObject::invokeMethod(
            this, [this, path, handle = std::move(handle), digest] { onInstallerHashed(path, handle, digest); },
            Qt::QueuedConnection);
    });
}

void UpdateController::onInstallerHashed(const QString& path, const std::shared_ptr<platform::InstallerFile>& handle,
                                         const QByteArray& hexDigest)
{
    m_verifying = false;
    TranslatableText error;
    // Told apart from the check at the download's end: the file on disk no
    // longer is what arrived, or cannot be read.
    if (hexDigest.isEmpty() || hexDigest != m_expectedSha256) {
        // A failed read arrives as an empty digest and gets the same text as a changed file.
        failInstall(path, storedInstallerChanged());
        return;
    }
    if (!verifySigner(path, error)) {
        failInstall(path, error);
        return;
    }
    // Slots connected directly to either signal run to their end before the launcher is called.
    setState(QStringLiteral("ready"));
    emit aboutToInstall();
    // The elevated side copies and checks the package again on its own and
    // installs it; the state stays "ready" meanwhile, and the program quits
    // to be started again once the new version is in place.
    m_installing = true;
    // m_installing is set before this call, so a launcher that answers at once still has its
    // result handled in the right order by onInstallEnded.
    m_launcher->launch(handle, path, m_signedManifest,
                       [this](InstallerLauncher::Result result) { onInstallEnded(result); });
}

void UpdateController::failInstall(const QString& path, const TranslatableText& error)
{
    // The file goes as well, so another attempt from "error" downloads it again.
    removeDownloaded(path);
    m_pendingInstaller.clear();
    setState(QStringLiteral("error"), error);
}

void UpdateController::resumePendingInstall()
{
    // Needs the deferred mark, so calling this repeatedly or with nothing waiting does nothing.
    if (!m_installDeferred || m_state != QLatin1String("available") || !isUpdateAllowed())
        return;
    m_installDeferred = false;
    // Two cases arrive here: a download put off before it began, which has no pending path, and a
    // finished one waiting to be installed. The first, or a file that has since vanished, starts a
    // download.
    if (m_pendingInstaller.isEmpty() || !m_folder || !m_folder->holdsFile(nameOf(m_pendingInstaller))) {
        startDownload();
        return;
    }
    // Copied first, because clearing the member would empty the path that install receives.
    const QString path = m_pendingInstaller;
    m_pendingInstaller.clear();
    install(path);
}

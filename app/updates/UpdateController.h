#pragma once

#include "common/TranslatableText.h"
#include "updates/InstallerLauncher.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class AppConfig;
class DownloadWriter;
class QNetworkAccessManager;
class QNetworkReply;
class QThread;
class QTimer;

namespace platform {
class InstallerFile;
class UpdateFolder;
}

// Keeps the application up to date: asks the service for the newest release
// of this platform at start and every six hours, accepts it only under the
// built-in manifest key, downloads the package into a fresh private folder
// while hashing it, checks it again from the open file, hands that open file
// to the elevated side, which installs it through apt after its own check,
// and quits to be started again.
//
// The update traffic has a network manager of its own and carries none of the
// REST client's headers. A redirect is followed only to an address the update
// rule allows (isAllowedUrl), and never from https to http. GUI thread
// only, except the part file's writes and both hashes of the installer, which
// run on a worker thread of its own ("updateFileThread"): the GUI thread hands
// each chunk over and reports an outcome only once the worker has answered, so
// a state never announces a file that is not yet written or not yet removed.
class UpdateController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY infoChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY infoChanged)
    Q_PROPERTY(bool mandatory READ mandatory NOTIFY infoChanged)
    Q_PROPERTY(bool available READ available NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString lastChecked READ lastChecked NOTIFY stateChanged)

public:
    static constexpr int CheckIntervalMs = 6 * 60 * 60 * 1000;
    static constexpr int FirstCheckDelayMs = 2500;
    static constexpr int CheckTimeoutMs = 10000;
    static constexpr qint64 SizeCap = 0x19000000;
    static constexpr qint64 MaxManifestBytes = 1024 * 1024;
    // A download that has neither received nor written a byte for this long
    // has stalled: it ends in "error", and a new try starts afresh.
    static constexpr std::chrono::milliseconds StallLimit{30000};
    // The reply is read in chunks of this size into buffers that are used
    // again and again: fresh memory costs a page fault per page, which on
    // some virtual machines stalls the GUI thread more than the copy does.
    static constexpr qint64 ChunkBytes = 64 * 1024;
    // Chunks handed to the writer and not yet on disk; past this the reply is
    // left unread, so a slow disk holds the network back instead of memory growing.
    static constexpr int MaxUnwrittenChunks = 64;
    static constexpr qint64 MaxUnwrittenBytes = ChunkBytes * MaxUnwrittenChunks;
    // Reads per pass of the event loop; more wait for the next pass, so the
    // GUI thread's other work is never held up behind a long run of reads.
    static constexpr int ChunksPerPass = 4;
    static constexpr char DeclinedKey[] = "update/autoDeclined";

    explicit UpdateController(AppConfig* config, QObject* parent = nullptr);
    ~UpdateController() override;

    // https to a host, or http to a loopback name; never user information.
    static bool isAllowedUrl(const QUrl& url);
    // A redirect from `from` to `to`: to an allowed address, and never from https to http.
    static bool isAllowedRedirect(const QUrl& from, const QUrl& to);
    // The installer's file name for a version: characters other than letters,
    // digits, ".", "-" and "_" become "_", so a remote text cannot steer the path.
    static QString installerFileName(const QString& version);

    void start();
    // Called when the route session has become idle.
    void resumePendingInstall();

    // True when installing now is allowed; an empty callable allows it.
    void setUpdateAllowed(std::function<bool()> allowed) { m_updateAllowed = std::move(allowed); }
    // The manifest's address: AppConfig's unless the embedding code (a test
    // harness) names another. The signature check is the same either way.
    void setManifestAddress(const QString& address) { m_manifestAddress = address; }
    // Where the update folders go; the product's data folder unless a test sets another.
    void setProductFolder(const QString& folder) { m_productFolder = folder; }
    // StallLimit unless a test sets a shorter one.
    void setStallLimit(std::chrono::milliseconds limit);
    void setInstallerLauncher(std::unique_ptr<InstallerLauncher> launcher);
    // Run once the package is installed; ends the event loop with 0 unless replaced.
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }

    QString state() const { return m_state; }
    QString currentVersion() const;
    QString latestVersion() const { return m_latestVersion; }
    QString notes() const { return m_notes; }
    bool mandatory() const { return m_mandatory; }
    bool available() const;
    double progress() const { return m_progress; }
    // In the language in force when read, as is the moment of the last check.
    QString error() const { return m_error.text(); }
    QString lastChecked() const;

    Q_INVOKABLE void check();
    Q_INVOKABLE void downloadAndInstall();
    Q_INVOKABLE void cancel();

    // The language changed: the error and the moment of the last check are
    // announced again, to be read in it.
    void retranslate();

signals:
    void stateChanged();
    void infoChanged();
    void progressChanged();
    // Right before the installer starts; the route session ends here.
    void aboutToInstall();

private slots:
    void firstCheck();
    void periodicCheck();

private:
    void setState(const QString& state, const TranslatableText& error = {});
    void setProgress(double progress);
    bool isUpdateAllowed() const;
    void onManifest(QNetworkReply* reply);
    void acceptManifest(const QByteArray& body, bool automatic);
    void startDownload();
    void startFileThread();
    std::shared_ptr<platform::UpdateFolder> updateFolder();
    void refuseUnsafeRedirects(QNetworkReply* reply);
    void onDownloadStalled();
    void onDownloadHeaders();
    void onDownloadData();
    void onDownloadProgress(qint64 received, qint64 total);
    void onDownloaded(QNetworkReply* reply);
    bool handOver(const QByteArray& chunk);
    bool handOverRest(QNetworkReply& reply);
    void onChunkWritten(qint64 bytes);
    void onWriteFailed();
    void onPartFileClosed(bool kept, const QByteArray& hexDigest);
    void finishDownload(const QString& partPath);
    void removeDownloaded(const QString& path) const;
    void install(const QString& path);
    void onInstallerHashed(const QString& path, const std::shared_ptr<platform::InstallerFile>& handle,
                           const QByteArray& hexDigest);
    bool verifySigner(const QString& path, TranslatableText& error) const;
    void onInstallEnded(const InstallerLauncher::Result& result);
    static TranslatableText installFailureText(const InstallerLauncher::Result& result);
    void failInstall(const QString& path, const TranslatableText& error);
    bool isBusyWithFiles() const { return m_partFileOpen || m_verifying || m_installing; }

    AppConfig* m_config = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_downloadReply = nullptr;
    QTimer* m_checkTimer = nullptr;
    QTimer* m_stallTimer = nullptr;
    QThread* m_fileThread = nullptr;
    // The folder of the current download and of a deferred installer, held
    // open: its files are reached through it, never by their paths.
    std::shared_ptr<platform::UpdateFolder> m_folder;
    // Lives on m_fileThread; deleted once that thread has ended.
    std::unique_ptr<DownloadWriter> m_writer;
    // How a download ended, kept while the writer closes or removes its part file.
    enum class DownloadEnd { Complete, Cancelled, Failed, WriteFailed };
    bool m_stalled = false;
    DownloadEnd m_downloadEnd = DownloadEnd::Complete;
    TranslatableText m_downloadFailure;
    QString m_partPath;
    bool m_partFileOpen = false;
    bool m_writeFailed = false;
    bool m_verifying = false;
    // The elevated side is installing the verified package.
    bool m_installing = false;
    // The reply is left unread until the writer catches up.
    bool m_readingPaused = false;
    qint64 m_handedBytes = 0;
    qint64 m_handedChunks = 0;
    qint64 m_writtenChunks = 0;
    qint64 m_writtenBytes = 0;
    // The reply's length when it gave one.
    qint64 m_announcedBytes = 0;
    // Chunk k is read into m_chunks[k % MaxUnwrittenChunks]; held only while downloading.
    std::vector<QByteArray> m_chunks;
    QString m_state = QStringLiteral("idle");
    // Kept untranslated: each read is in the language in force.
    TranslatableText m_error;
    QString m_latestVersion;
    QString m_notes;
    QDateTime m_lastChecked;
    QUrl m_downloadUrl;
    QByteArray m_expectedSha256;
    // The accepted manifest as signed, for the elevated side to check again.
    SignedManifestCopy m_signedManifest;
    qint64 m_expectedSize = 0;
    double m_progress = 0;
    bool m_mandatory = false;
    bool m_automaticCheck = false;
    bool m_installDeferred = false;
    bool m_automaticInstall = false;
    QString m_pendingInstaller;
    std::function<bool()> m_updateAllowed;

    QString m_manifestAddress;
    QString m_productFolder;
    std::unique_ptr<InstallerLauncher> m_launcher;
    std::function<void()> m_quit;
};

/*
 * Lists, prunes, deletes and uploads the crash dumps of one folder. The folder itself is the
 * record: dumpFiles reads it afresh, newest first, for each of these tasks. upload takes the paths
 * into m_queue, and uploadNext and onUploaded then call each other, one request at a time, until
 * the queue is empty or a request fails. m_uploading keeps clear and a second upload out
 * meanwhile.
 */
#include "diagnostics/CrashReports.h"

#include "common/MomentText.h"
#include "diagnostics/CrashHandler.h"
#include "service/ApiClient.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QUrl>

namespace {

constexpr char CrashPath[] = "/api/desktop/crash";

// Relies on the newest dump being first. The time is the file's last modification, not the one in
// its name.
QString lastCrashText(const QStringList& dumps)
{
    if (dumps.isEmpty())
        return {};
    return momentText(QFileInfo(dumps.first()).lastModified());
}

} // namespace

// Reads the folder once, so the crash handler must be installed before this object is made;
// otherwise there are no dumps to show.
CrashReports::CrashReports(ApiClient* api, QObject* parent)
    : CrashReports(api, QString::fromStdString(CrashHandler::folder()), parent)
{
}

CrashReports::CrashReports(ApiClient* api, const QString& crashFolder, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_folder(QDir::fromNativeSeparators(crashFolder))
{
    const QStringList dumps = dumpFiles();
    // The list is newest first, so the oldest go: of 12 dumps, those at 10 and 11 are removed.
    for (qsizetype i = KeptDumps; i < dumps.size(); ++i)
        QFile::remove(dumps.at(i));
    refresh();
}

QByteArray CrashReports::headerFileName(const QString& fileName)
{
    QByteArray value;
    value.reserve(fileName.size());
    // Works on UTF-16 units, so a character made of a surrogate pair becomes two underscores.
    for (const QChar c : fileName)
        value.append(c.unicode() >= 0x20 && c.unicode() <= 0x7e ? char(c.unicode()) : '_');
    return value;
}

QString CrashReports::folder() const
{
    return QDir::toNativeSeparators(m_folder);
}

QStringList CrashReports::dumpFiles() const
{
    // QDir takes an empty path as the current directory, whose dumps would then be listed and
    // deleted.
    if (m_folder.isEmpty())
        return {};
    const QDir dir(m_folder);
    QStringList paths;
    // Plain files only: a link could name a file of someone else's to upload or delete.
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.dmp")}, QDir::Files | QDir::NoSymLinks,
                                                   QDir::Time))
        paths.append(info.absoluteFilePath());
    return paths;
}

void CrashReports::refresh()
{
    const QStringList dumps = dumpFiles();
    const QString last = lastCrashText(dumps);
    if (dumps.size() == m_count && last == m_lastCrash)
        return;
    m_count = int(dumps.size());
    m_lastCrash = last;
    emit changed();
}

void CrashReports::openFolder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_folder));
}

void CrashReports::clear()
{
    if (m_uploading)
        return;
    for (const QString& path : dumpFiles())
        QFile::remove(path);
    setStatus(QString());
    refresh();
}

void CrashReports::upload()
{
    if (m_uploading)
        return;
    m_queue = dumpFiles();
    if (m_queue.isEmpty())
        return;
    m_sent = 0;
    setUploading(true);
    setStatus(tr("Enviando..."));
    uploadNext();
}

void CrashReports::uploadNext()
{
    while (!m_queue.isEmpty()) {
        const QString path = m_queue.takeFirst();
        QFile file(path);
        // A skipped file stays on disk and is not counted as sent. Exactly 8 MiB is still
        // accepted.
        if (!file.open(QIODevice::ReadOnly) || file.size() > MaxDumpBytes)
            continue;
        // Asks for one byte over the limit, so a file that grew after the size check is noticed
        // below and not sent cut short.
        const QByteArray body = file.read(MaxDumpBytes + 1);
        file.close();
        if (body.size() > MaxDumpBytes)
            continue;
        const ApiClient::HeaderList headers{{QByteArray("X-Crash-File"), headerFileName(QFileInfo(path).fileName())}};
        // Becomes null when this object is destroyed, so a late answer does nothing.
        QPointer<CrashReports> self(this);
        m_api->postRaw(QString::fromLatin1(CrashPath), body, "application/octet-stream", headers,
                       [self, path](const ApiResponse& response) {
                           if (self)
                               self->onUploaded(path, response);
                       });
        // One request at a time: onUploaded calls back in for the next file.
        return;
    }
    setUploading(false);
    setStatus(tr("%n relatório(s) enviado(s).", nullptr, m_sent));
    refresh();
}

void CrashReports::onUploaded(const QString& path, const ApiResponse& response)
{
    if (response.ok) {
        QFile::remove(path);
        ++m_sent;
        uploadNext();
        return;
    }
    // One failure ends the run. If the third of five uploads fails, two dumps are gone and three
    // remain for the next try.
    m_queue.clear();
    setUploading(false);
    setStatus(response.status == 404 ? tr("O servidor ainda não aceita relatórios de falha.")
                                     : tr("Não foi possível enviar: %1").arg(response.error));
    refresh();
}

void CrashReports::setUploading(bool uploading)
{
    if (m_uploading == uploading)
        return;
    m_uploading = uploading;
    emit uploadingChanged();
}

void CrashReports::setStatus(const QString& status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

/*
 * Feeds each chunk to the part file and then to the hash, so the digest covers just the chunks the
 * file accepted whole. A failed write, a discard and destruction remove the file through
 * closeAndRemove, which does nothing once no file is held.
 */
#include "updates/DownloadWriter.h"

#include <QFile>

DownloadWriter::DownloadWriter() = default;

DownloadWriter::~DownloadWriter()
{
    closeAndRemove();
}

void DownloadWriter::begin(std::unique_ptr<QFile> file, std::function<void()> removeFile)
{
    closeAndRemove();
    m_file = std::move(file);
    m_removeFile = std::move(removeFile);
    m_hash.reset();
    m_failed = false;
}

void DownloadWriter::append(const QByteArray& chunk)
{
    if (!m_file || m_failed || m_abandoned.load(std::memory_order_relaxed) || chunk.isEmpty())
        return;
    // QFile retries short writes itself; less than the whole chunk means the
    // disk refused the rest (full, over a size limit, gone).
    if (m_file->write(chunk) != chunk.size()) {
        m_failed = true;
        closeAndRemove();
        emit writeFailed();
        return;
    }
    m_hash.add(chunk);
    emit chunkWritten(chunk.size());
}

void DownloadWriter::finish()
{
    // Cleared here and in discard, not in begin: abandon may come from another thread before a
    // queued begin runs, and must still hold then.
    m_abandoned.store(false, std::memory_order_relaxed);
    if (!m_file || m_failed) {
        emit closed(false, {});
        return;
    }
    const bool flushed = m_file->flush();
    m_file->close();
    // Closing can hit an error of its own, so the file's error state is read after it.
    const bool kept = flushed && m_file->error() == QFileDevice::NoError;
    if (!kept)
        m_removeFile();
    m_file.reset();
    emit closed(kept, kept ? m_hash.hexDigest() : QByteArray());
}

void DownloadWriter::discard()
{
    m_abandoned.store(false, std::memory_order_relaxed);
    closeAndRemove();
    emit closed(false, {});
}

void DownloadWriter::closeAndRemove()
{
    if (!m_file)
        return;
    m_file->close();
    m_removeFile();
    m_file.reset();
}

#pragma once

#include "updates/Sha256.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

#include <functional>

class QFile;

// Writes a download to its part file and hashes it, on a worker thread, so
// that neither the disk nor SHA-256 holds up the GUI thread.
//
// Owner: the worker thread the object lives on. `begin`, `append`, `finish`
// and `discard` run there, in the order they were queued; `abandon` alone may
// be called from any thread. One download at a time:
//
//   begin ──append*──┬── finish ──> closed(true, digest)   file kept, all bytes on disk
//                    └── discard ─> closed(false, "")      file removed
//
// A failed write removes the part file at once, reports `writeFailed` and
// ignores what follows until `finish` or `discard`, which then answer
// closed(false, ""). `closed` is emitted once per download, after the file is
// closed, so a receiver may rely on the file being where the outcome says.
class DownloadWriter : public QObject {
    Q_OBJECT

public:
    DownloadWriter();
    // An unfinished part file is removed: half a download is never kept.
    ~DownloadWriter() override;

    // Takes the part file, opened for writing, and starts a new hash.
    // `removeFile` removes it (the file is reached through its folder, never
    // by a path).
    void begin(std::unique_ptr<QFile> file, std::function<void()> removeFile);
    void append(const QByteArray& chunk);
    void finish();
    void discard();
    // What is still queued for the current download is skipped unwritten; the
    // download ends as usual with `finish` or `discard`.
    void abandon() { m_abandoned.store(true, std::memory_order_relaxed); }

signals:
    // One per appended chunk, once it is on disk (in the page cache).
    void chunkWritten(qint64 bytes);
    void writeFailed();
    void closed(bool kept, const QByteArray& hexDigest);

private:
    void closeAndRemove();

    std::unique_ptr<QFile> m_file;
    std::function<void()> m_removeFile;
    Sha256 m_hash;
    bool m_failed = false;
    std::atomic<bool> m_abandoned = false;
};

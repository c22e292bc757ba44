#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// A run folder of the test's own with sluicer's two files in it, and the ways
// someone else could put something other than a file of ours in their place.
class RunFolderFixture {
public:
    QString statusFile() const { return m_folder.filePath(QStringLiteral("quorvel-helper-1.status")); }
    QString statsFile() const { return m_folder.filePath(QStringLiteral("quorvel-helper-1.stats")); }
    QString path(const QString& name) const { return m_folder.filePath(name); }

    // Replaces the content as sluicer does: cut, then write.
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    static bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }
    static bool link(const QString& target, const QString& path)
    {
        return ::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
    }
    static bool symlink(const QString& target, const QString& path)
    {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
    }

private:
    QTemporaryDir m_tempDir;
    QDir m_folder { m_tempDir.path() };
};

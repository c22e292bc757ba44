#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstddef>

// The signed-in user's session between runs: one small JSON object, protected
// for the current user (platform/DataProtection.h) and kept in the file
// <data folder>/session.bin. Only AuthController uses it.
//
// The saved map ("StoredSession") holds "token" (text), "user" (the service's
// user object) and, never written here but honoured by the restore, "offline".
//
// Failures are quiet: save answers false and keeps any earlier file, load
// answers an empty map for a missing, unreadable, oversized, foreign, damaged
// or non-object file and leaves it where it is. load never waits: anything but
// a regular file in the file's place (a FIFO, a device, a link) reads as no
// session. GUI thread only; each call opens and closes the file itself.
class SessionStore : public QObject {
    Q_OBJECT

public:
    // A token and a user object take a few kilobytes. A file far larger is not
    // a session, and is refused before it is read into memory.
    static constexpr std::size_t MaxFileSize = 1 << 20;

    // The file lives in ProductFolders::dataFolder().
    explicit SessionStore(QObject* parent = nullptr);
    // The file lives in folder, which is created (0700, parents as needed) when missing.
    explicit SessionStore(const QString& folder, QObject* parent = nullptr);

    // true only when the whole protected session replaced the file.
    Q_INVOKABLE bool save(const QVariantMap& session);
    Q_INVOKABLE QVariantMap load() const;
    // A missing file is no error.
    Q_INVOKABLE void clear();
    Q_INVOKABLE QString filePath() const;

private:
    QString folder() const;

    // Empty when no data folder is known; every call then fails quietly.
    QString m_filePath;
};

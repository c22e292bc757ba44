#pragma once

#include <QHash>
#include <QString>

// How often and how lately the user played a game.
struct UsageRecord {
    int count = 0; // at least 1 in the table; stops at the largest int
    qint64 lastUsed = 0; // seconds since the epoch, UTC
};

// The usage behind quick access and the recent games, keyed by normalised
// game name, so it survives catalogue reassemblies and may name games the
// catalogue lacks. Stored as the settings map "quickAccess/usage" of
// normalised name -> "count|lastUsed".
//
// GUI thread only.
class UsageTable {
public:
    static constexpr int MaxEntries = 60;

    // Malformed values are left out. True when the stored table was larger
    // than MaxEntries and had to be trimmed, so the caller writes it back.
    bool load();
    void save() const;

    void note(const QString& key, qint64 now);
    bool remove(const QString& key);

    const QHash<QString, UsageRecord>& entries() const { return m_entries; }

private:
    // Drops the least used entries (then the oldest) other than `keep`.
    void trim(const QString& keep = QString());

    QHash<QString, UsageRecord> m_entries;
};

#include "games/UsageTable.h"

#include "games/SearchText.h"
#include "settings/AppConfig.h"

#include <QSettings>
#include <QStringList>
#include <QVariantMap>

#include <limits>

namespace {

const QString UsageKey = QStringLiteral("quickAccess/usage");

// "count|lastUsed"; anything else, or a count below 1, is no record.
bool parseRecord(const QString& text, UsageRecord& record)
{
    const QStringList parts = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    record.count = parts.at(0).toInt();
    record.lastUsed = parts.at(1).toLongLong();
    return record.count > 0;
}

// The entry the table gives up first: the lowest count, then the oldest use.
bool usedLess(const UsageRecord& a, const UsageRecord& b)
{
    if (a.count != b.count)
        return a.count < b.count;
    return a.lastUsed < b.lastUsed;
}

} // namespace

bool UsageTable::load()
{
    m_entries.clear();
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, AppConfig::productName(),
                             AppConfig::productName());
    if (settings.status() != QSettings::NoError)
        return false;
    const QVariantMap stored = settings.value(UsageKey).toMap();
    // The map is ordered by key, so of two keys that normalise alike the later one stays.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        UsageRecord record;
        const QString key = normalizeSearchText(it.key());
        if (!key.isEmpty() && parseRecord(it.value().toString(), record))
            m_entries.insert(key, record);
    }
    if (m_entries.size() <= MaxEntries)
        return false;
    trim();
    return true;
}

void UsageTable::save() const
{
    QVariantMap stored;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        stored.insert(it.key(), QStringLiteral("%1|%2").arg(it->count).arg(it->lastUsed));
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, AppConfig::productName(),
                       AppConfig::productName());
    // Qt rewrites the whole file on a write: a file it could not fully read
    // would lose the user's other settings, so it is left as it is.
    if (settings.status() != QSettings::NoError || !AppConfig::isSettingsFileIntact(settings.fileName()))
        return;
    settings.setValue(UsageKey, stored);
}

void UsageTable::note(const QString& key, qint64 now)
{
    UsageRecord& record = m_entries[key];
    if (record.count < std::numeric_limits<int>::max())
        ++record.count;
    record.lastUsed = now;
    trim(key);
}

bool UsageTable::remove(const QString& key)
{
    return m_entries.remove(key) > 0;
}

void UsageTable::trim(const QString& keep)
{
    while (m_entries.size() > MaxEntries) {
        auto victim = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it.key() != keep && (victim == m_entries.end() || usedLess(*it, *victim)))
                victim = it;
        }
        if (victim == m_entries.end())
            return;
        m_entries.erase(victim);
    }
}

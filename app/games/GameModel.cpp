/*
 * Builds the game list in assemble() and answers lookups through two hashes of row numbers, one by
 * normalized name and one by Steam id. Each source entry passes through addEntry(), which merges
 * it into an existing row or appends a new one, so the order of the sources decides whose name
 * wins. Usage is stored by normalized name and turned into rows only when quickAccess() or
 * recent() asks, which lets it outlast a rebuild. Lookups find nothing until reload() has run
 * once.
 */
#include "games/GameModel.h"

#include "artwork/GameAssets.h"
#include "games/CatalogueFile.h"
#include "games/FeaturedGames.h"
#include "games/GameProfiles.h"
#include "games/SearchText.h"
#include "service/ApiClient.h"
#include "service/GuardedCallback.h"

#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

const QString GamesPath = QStringLiteral("/api/games");

// Caps at the largest int instead of overflowing. b must not be negative, or the subtraction
// itself would overflow. For a = max - 2 and b = 5 the test reads max - 2 > max - 5, so the result
// is max.
int saturatingAdd(int a, int b)
{
    return a > std::numeric_limits<int>::max() - b ? std::numeric_limits<int>::max() : a + b;
}

// The service's "cover_url": relative paths are resolved against the API's
// base; of absolute ones only web addresses are kept.
QString serviceCover(const QString& raw, const QUrl& base)
{
    if (raw.isEmpty())
        return QString();
    const QUrl url(raw, QUrl::TolerantMode);
    if (url.isRelative())
        return base.resolved(url).toString();
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http") ? raw : QString();
}

// Malformed items do no harm to the list: a value that is not an object arrives as an empty one,
// and a missing or non-string name becomes empty, which addEntry() drops. An id that is not a
// number becomes 0, the mark for no service id.
GameEntry serviceEntry(const QJsonObject& object, const QUrl& base)
{
    GameEntry entry;
    const QJsonValue id = object.value(QLatin1String("id"));
    entry.id = id.isDouble() ? wholeNumberOrZero(id.toDouble()) : 0;
    entry.name = object.value(QLatin1String("name")).toString().trimmed();
    entry.cover = serviceCover(object.value(QLatin1String("cover_url")).toString(), base);
    return entry;
}

} // namespace

GameModel::GameModel(ApiClient* api, const AppClock& clock, QObject* parent)
    : QAbstractListModel(parent)
    , m_api(api)
    , m_catalogueFile(CatalogueFile::resourcePath())
    , m_clock(clock)
{
    GameAssets::ensureRegistered();
    loadUsage();
}

GameModel::~GameModel() = default;

int GameModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant GameModel::data(const QModelIndex& index, int role) const
{
    if (index.model() != this || index.column() != 0 || !entryAt(index.row()))
        return QVariant();
    const GameEntry& entry = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return entry.id;
    case NameRole:
        return entry.name;
    case CoverRole:
        return entry.cover;
    case SlugRole:
        return entry.slug;
    case HasProfileRole:
        return entry.hasProfile;
    case HeroRole:
        return entry.hero;
    case FeaturedRole:
        return entry.featured;
    case AppRole:
        return entry.isApp;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> GameModel::roleNames() const
{
    return {
        {IdRole, "gameId"},
        {NameRole, "name"},
        {CoverRole, "cover"},
        {SlugRole, "slug"},
        {HasProfileRole, "hasProfile"},
        {HeroRole, "hero"},
        {FeaturedRole, "featured"},
        {AppRole, "isApp"},
    };
}

void GameModel::reload()
{
    // Fills the list from the local sources without waiting for the network; later calls keep the
    // present rows until an answer arrives.
    if (!m_loaded)
        assemble(QJsonArray());
    if (!m_api)
        return;
    m_api->get(GamesPath, guardedCallback(this, [this](const ApiResponse& response) {
        // Anything but a non-empty list leaves the catalogue as it is.
        if (response.ok && response.doc.isArray() && !response.doc.array().isEmpty())
            assemble(response.doc.array());
    }));
}

QVariantMap GameModel::get(int row) const
{
    return entryAt(row) ? info(row) : QVariantMap();
}

QVariantMap GameModel::find(const QString& name) const
{
    const int row = rowFor(name);
    return row >= 0 ? info(row) : QVariantMap();
}

int GameModel::idFor(const QString& name) const
{
    const int row = rowFor(name);
    return row >= 0 ? m_rows.at(row).id : 0;
}

QString GameModel::nameForId(int id) const
{
    // Rows the service never named have id 0, so looking up 0 would return the first of them.
    if (id <= 0)
        return QString();
    const auto it = std::find_if(m_rows.cbegin(), m_rows.cend(), [id](const GameEntry& row) { return row.id == id; });
    return it != m_rows.cend() ? it->name : QString();
}

QString GameModel::nameForAppId(int appId) const
{
    if (appId <= 0)
        return QString();
    const int row = m_appIdIndex.value(appId, -1);
    return row >= 0 ? m_rows.at(row).name : QString();
}

QList<int> GameModel::appIdsFor(const QString& name) const
{
    const int row = rowFor(name);
    return row >= 0 ? m_rows.at(row).appIds : QList<int>();
}

QString GameModel::catalogueNameFor(const QString& name) const
{
    const int row = rowFor(name);
    return row >= 0 ? m_rows.at(row).name : QString();
}

int GameModel::matchScore(int row, const QString& normalizedQuery) const
{
    return matchScore(row, prepareSearchQuery(normalizedQuery));
}

int GameModel::matchScore(int row, const SearchQuery& query) const
{
    const GameEntry* entry = entryAt(row);
    return entry ? ::matchScore(*entry, query) : -1;
}

const GameEntry* GameModel::entryAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

// Rows and both indexes are replaced together, because the indexes hold row numbers. The slash
// added to the base keeps its last path segment: "a.png" resolves to "/v1/a.png" against "/v1/",
// but to "/a.png" against "/v1".
void GameModel::assemble(const QJsonArray& serviceGames)
{
    // Relative covers of the service resolve against its base.
    const QString base = m_api ? m_api->baseUrl() + QLatin1Char('/') : QString();
    const CatalogueFileRows fileRows = CatalogueFile::rows(m_catalogueFile);

    beginResetModel();
    m_rows.clear();
    m_nameIndex.clear();
    m_appIdIndex.clear();
    m_rows.reserve(fileRows->size() + serviceGames.size() + 32);
    // The aliases need the featured rows to point at, hence the order of these two calls. File
    // rows precede the service's because service entries carry no Steam id: a store name tied to a
    // featured game by its id is in m_nameIndex by then, so a service entry of the same name finds
    // the row.
    addFeaturedEntries();
    indexFeaturedAliases();
    for (const CatalogueFileRow& fileRow : *fileRows) {
        GameEntry entry;
        entry.name = fileRow.name;
        entry.cover = fileRow.cover;
        entry.hero = fileRow.hero;
        entry.appId = fileRow.appId;
        addEntry(std::move(entry));
    }
    addServiceEntries(serviceGames, base);
    endResetModel();

    m_loaded = true;
    emit loadedChanged();
    emit countChanged();
    emit refreshed();
}

void GameModel::addFeaturedEntries()
{
    for (const FeaturedGame& game : featuredGames()) {
        GameEntry entry;
        entry.name = QString::fromUtf8(game.name);
        addEntry(std::move(entry));
    }
}

// The other names of the featured games lead to their rows even when no
// source brings an entry of that name: the detector reports "GTA V / FiveM"
// and "Call of Duty", and the usage table may hold any of them.
void GameModel::indexFeaturedAliases()
{
    const QHash<QString, QString>& aliases = gameSlugAliases();
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it) {
        // A name already indexed keeps its row. Just the lookup changes here; the row's search
        // keys do not.
        if (m_nameIndex.contains(it.key()))
            continue;
        const int row = rowWithSlug(it.value());
        if (row >= 0)
            m_nameIndex.insert(it.key(), row);
    }
}

void GameModel::addServiceEntries(const QJsonArray& serviceGames, const QString& base)
{
    const QUrl baseUrl(base, QUrl::TolerantMode);
    for (const QJsonValue& value : serviceGames)
        addEntry(serviceEntry(value.toObject(), baseUrl));
}

// Looks for the entry's row in three ways in turn: by its normalized name, by the slug that name
// stands for, and by the slug that owns its Steam id. If none leads to a row, the entry becomes a
// new one. An empty key or a mobile-only title is dropped first, before it can touch an existing
// row.
void GameModel::addEntry(GameEntry entry)
{
    const QString key = normalizeSearchText(entry.name);
    if (key.isEmpty() || mobileOnlyTitles().contains(key))
        return;
    const QString slug = gameSlugAliases().value(key);

    int target = m_nameIndex.value(key, -1);
    if (target < 0 && !slug.isEmpty())
        target = rowWithSlug(slug);
    // The store's name may be none the program knows for its featured game
    // ("Counter-Strike: Global Offensive"): the Steam id tells.
    if (target < 0) {
        const QString owner = featuredSlugForSteamApp(entry.appId);
        if (!owner.isEmpty())
            target = rowWithSlug(owner);
    }
    if (target >= 0) {
        mergeInto(m_rows[target], target, entry, key);
        return;
    }

    if (!slug.isEmpty()) {
        entry.slug = slug;
        entry.cover = featuredCoverUrl(slug);
        entry.featured = true;
    }
    // Decided by the name that creates the row; a later merge does not look again, so source order
    // matters here too.
    if (const GameProfile* profile = gameProfileFor(entry.name)) {
        entry.hasProfile = true;
        entry.isApp = profile->isApp;
    }
    fillSearchKeys(entry);
    const int rowNumber = static_cast<int>(m_rows.size());
    // The id is set aside and the fields cleared so that addAppId() records it in all three
    // places: the row's first id, its id list and m_appIdIndex. The size before the append is the
    // index the new row gets.
    const int appId = entry.appId;
    entry.appIds.clear();
    entry.appId = 0;
    m_rows.append(std::move(entry));
    addAppId(m_rows.last(), rowNumber, appId);
    m_nameIndex.insert(key, rowNumber);
}

// Linear search for the first row with the slug, -1 when there is none. Rows that are not featured
// have an empty slug, so an empty argument would match one of them; addEntry() rules that out
// before calling.
int GameModel::rowWithSlug(const QString& slug) const
{
    const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const GameEntry& e) { return e.slug == slug; });
    return row != m_rows.cend() ? static_cast<int>(row - m_rows.cbegin()) : -1;
}

// Fills gaps and never overwrites: the first non-empty hero or cover and the first non-zero id
// stay. A row with id 0 that meets ids 12 and then 40 keeps 12, and nameForId(40) does not lead to
// it. The display name and the flags stay as they were.
void GameModel::mergeInto(GameEntry& row, int rowNumber, const GameEntry& entry, const QString& key)
{
    if (row.id == 0)
        row.id = entry.id;
    if (row.hero.isEmpty())
        row.hero = entry.hero;
    if (row.cover.isEmpty())
        row.cover = entry.cover;
    addAppId(row, rowNumber, entry.appId);
    m_nameIndex.insert(key, rowNumber);
    // The other name stays searchable.
    if (key != row.normalizedName && !row.keywords.contains(key))
        addSearchKeyword(row, key);
}

void GameModel::addAppId(GameEntry& row, int rowNumber, int appId)
{
    if (appId <= 0)
        return;
    if (row.appId == 0)
        row.appId = appId;
    if (!row.appIds.contains(appId))
        row.appIds.append(appId);
    // When two rows bring the same Steam id, the earlier one keeps the lookup, though both list
    // the id in appIds.
    if (!m_appIdIndex.contains(appId))
        m_appIdIndex.insert(appId, rowNumber);
}

int GameModel::rowFor(const QString& name) const
{
    return m_nameIndex.value(normalizeSearchText(name), -1);
}

QVariantMap GameModel::info(int row) const
{
    const GameEntry& entry = m_rows.at(row);
    return {
        {QStringLiteral("id"), entry.id},
        {QStringLiteral("name"), entry.name},
        {QStringLiteral("cover"), entry.cover},
        {QStringLiteral("hero"), entry.hero},
        {QStringLiteral("slug"), entry.slug},
        {QStringLiteral("hasProfile"), entry.hasProfile},
        {QStringLiteral("featured"), entry.featured},
        {QStringLiteral("isApp"), entry.isApp},
    };
}

// Quick access, recent games and usage.

QVariantList GameModel::popular(int count) const
{
    QVariantList list;
    for (int row = 0; row < m_rows.size() && list.size() < count; ++row) {
        if (!m_rows.at(row).isApp)
            list.append(info(row));
    }
    return list;
}

// Used rows come first, by count and then by latest use, followed by unused games in catalogue
// order. With count 6 and two used rows, up to four fillers follow. Applications appear only when
// used.
QVariantList GameModel::quickAccess(int count) const
{
    QList<UsedRow> used = usedRows();
    std::sort(used.begin(), used.end(), [](const UsedRow& a, const UsedRow& b) {
        if (a.usage.count != b.usage.count)
            return a.usage.count > b.usage.count;
        return a.usage.lastUsed > b.usage.lastUsed;
    });
    QVariantList list;
    QSet<int> listed;
    for (const UsedRow& item : used) {
        if (list.size() >= count)
            break;
        QVariantMap game = info(item.row);
        game.insert(QStringLiteral("used"), true);
        list.append(game);
        listed.insert(item.row);
    }
    for (int row = 0; row < m_rows.size() && list.size() < count; ++row) {
        if (listed.contains(row) || m_rows.at(row).isApp)
            continue;
        QVariantMap game = info(row);
        game.insert(QStringLiteral("used"), false);
        list.append(game);
    }
    return list;
}

// Latest use first and no fillers, so the list may be shorter than count.
QVariantList GameModel::recent(int count) const
{
    QList<UsedRow> used = usedRows();
    std::sort(used.begin(), used.end(),
              [](const UsedRow& a, const UsedRow& b) { return a.usage.lastUsed > b.usage.lastUsed; });
    QVariantList list;
    for (const UsedRow& item : used) {
        if (list.size() >= count)
            break;
        list.append(info(item.row));
    }
    return list;
}

// The key is stored even when no row has it; usedRows() passes over it until an assembly brings
// that name.
void GameModel::noteUsed(const QString& name)
{
    const QString key = normalizeSearchText(name);
    if (key.isEmpty())
        return;
    m_usage.note(key, m_clock.wallSeconds());
    usageChanged();
}

// Every name of the row goes, so the game does not come back under another.
void GameModel::forget(const QString& name)
{
    const QString key = normalizeSearchText(name);
    const int row = m_nameIndex.value(key, -1);
    QStringList doomed;
    for (auto it = m_usage.entries().cbegin(); it != m_usage.entries().cend(); ++it) {
        // Without the row >= 0 test, forgetting a name outside the catalogue would also match
        // every other stored name that has no row, since both sides would be -1.
        if (it.key() == key || (row >= 0 && m_nameIndex.value(it.key(), -1) == row))
            doomed.append(it.key());
    }
    if (doomed.isEmpty())
        return;
    // Removal waits until the loop above is over, because changing a container while iterating it
    // can invalidate the iterator.
    for (const QString& doomedKey : doomed)
        m_usage.remove(doomedKey);
    usageChanged();
}

void GameModel::loadUsage()
{
    if (m_usage.load())
        m_usage.save();
}

void GameModel::saveUsage() const
{
    m_usage.save();
}

// One item per row: two names of the same game add their counts and keep the latest use.
QList<GameModel::UsedRow> GameModel::usedRows() const
{
    QList<UsedRow> used;
    QHash<int, qsizetype> positions;
    for (auto it = m_usage.entries().cbegin(); it != m_usage.entries().cend(); ++it) {
        const int row = m_nameIndex.value(it.key(), -1);
        if (row < 0)
            continue;
        const auto position = positions.constFind(row);
        if (position == positions.cend()) {
            positions.insert(row, used.size());
            used.append({row, *it});
            continue;
        }
        // The reference stays valid because nothing is appended while it is in use. Counts of 3
        // and 2, last used at 100 and 250, become 5 and 250.
        UsageRecord& merged = used[*position].usage;
        merged.count = saturatingAdd(merged.count, it->count);
        merged.lastUsed = std::max(merged.lastUsed, it->lastUsed);
    }
    return used;
}

void GameModel::usageChanged()
{
    m_usage.save();
    // Raised before the signal, so that bindings reading quickRevision again see a new value.
    ++m_quickRevision;
    emit quickAccessChanged();
}

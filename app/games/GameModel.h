#pragma once

#include "common/AppClock.h"
#include "games/GameEntry.h"
#include "games/GameSearch.h"
#include "games/UsageTable.h"

#include <QAbstractListModel>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class ApiClient;

// The catalogue of the games and applications the user can pick and route,
// assembled from three sources, always in this order: the featured entries
// built into the program, the catalogue file among the resources and the
// service's game list. Entries that name the same game merge into one row, and
// so does a catalogue row whose Steam id is a featured game's, whatever the
// store calls it.
// Besides the rows it answers name, id and Steam id lookups for the other
// controllers, hands single rows to the pages as GameInfo maps, and keeps the
// usage behind quick access and the recent games.
//
// Names are plain text as the sources spell them; the pages show them as such.
// Rows, row numbers and the indexes hold until the next assembly (a reset).
//
// GUI thread only.
class GameModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    // Grows with every change of the usage; list bindings of the pages read it.
    Q_PROPERTY(int quickRevision READ quickRevision NOTIFY quickAccessChanged)

public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        NameRole,
        CoverRole,
        SlugRole,
        HasProfileRole,
        HeroRole,
        FeaturedRole,
        AppRole,
    };
    Q_ENUM(Roles)

    // Without a client only the local sources are assembled. Usage notes keep
    // the clock's wall time in seconds; the clock outlives the model.
    GameModel(ApiClient* api, const AppClock& clock, QObject* parent = nullptr);
    ~GameModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    bool isLoaded() const { return m_loaded; }
    int quickRevision() const { return m_quickRevision; }

    // The first call assembles the local sources at once; every call asks the
    // service for its list, and a non-empty list rebuilds the catalogue.
    Q_INVOKABLE void reload();
    Q_INVOKABLE QVariantMap get(int row) const;
    // Any name of a row: its own, a merged entry's, or another name the
    // players use for a featured game ("GTA 5", "Call of Duty").
    Q_INVOKABLE QVariantMap find(const QString& name) const;

    // Quick access, recent games and usage.
    Q_INVOKABLE QVariantList popular(int count) const;
    Q_INVOKABLE QVariantList quickAccess(int count) const;
    Q_INVOKABLE QVariantList recent(int count) const;
    Q_INVOKABLE void noteUsed(const QString& name);
    Q_INVOKABLE void forget(const QString& name);
    void loadUsage();
    void saveUsage() const;

    // Lookups for the other controllers.
    int idFor(const QString& name) const;
    QString nameForId(int id) const;
    QString nameForAppId(int appId) const;
    QList<int> appIdsFor(const QString& name) const;
    // The row's display name for any of its names; empty when none.
    QString catalogueNameFor(const QString& name) const;

    // Search.
    int matchScore(int row, const QString& normalizedQuery) const;
    int matchScore(int row, const SearchQuery& query) const;
    // Null for a row outside the model.
    const GameEntry* entryAt(int row) const;

    // The catalogue file to read instead of the one among the resources.
    void setCatalogueFile(const QString& path) { m_catalogueFile = path; }

Q_SIGNALS:
    void countChanged();
    void loadedChanged();
    void refreshed();
    void quickAccessChanged();

private:
    struct UsedRow {
        int row = 0;
        UsageRecord usage;
    };

    void assemble(const QJsonArray& serviceGames);
    void addFeaturedEntries();
    void indexFeaturedAliases();
    void addCatalogueFileEntries();
    void addServiceEntries(const QJsonArray& serviceGames, const QString& base);
    void addEntry(GameEntry entry);
    void mergeInto(GameEntry& row, int rowNumber, const GameEntry& entry, const QString& key);
    void addAppId(GameEntry& row, int rowNumber, int appId);
    int rowWithSlug(const QString& slug) const;

    int rowFor(const QString& name) const;
    QVariantMap info(int row) const;
    QList<UsedRow> usedRows() const;
    void usageChanged();

    ApiClient* m_api = nullptr;
    QString m_catalogueFile;
    const AppClock& m_clock;
    QList<GameEntry> m_rows;
    QHash<QString, int> m_nameIndex;
    QHash<int, int> m_appIdIndex;
    bool m_loaded = false;
    UsageTable m_usage;
    int m_quickRevision = 0;
};

#pragma once

#include "games/GameSearch.h"

#include <QSortFilterProxyModel>
#include <QString>
#include <QVariantList>

#include <vector>

class GameModel;

// The games page's view of the catalogue: filtered by the application-only
// and profile-only switches and by the search text, ordered by match score
// (equal scores in catalogue order), and shown a page of 28 rows at a time.
// A keystroke scores every row once against keys the catalogue prepared in
// advance; the proxy then only ever holds the pages asked for.
//
// GUI thread only. Never owns its source.
class GameFilter : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool profilesOnly READ profilesOnly WRITE setProfilesOnly NOTIFY profilesOnlyChanged)
    Q_PROPERTY(bool appsOnly READ appsOnly WRITE setAppsOnly NOTIFY appsOnlyChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Matches before the page limit.
    Q_PROPERTY(int total READ total NOTIFY countChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY countChanged)

public:
    static constexpr int PageSize = 28;

    explicit GameFilter(GameModel* games, QObject* parent = nullptr);

    QString search() const { return m_search; }
    void setSearch(const QString& search);
    bool profilesOnly() const { return m_profilesOnly; }
    void setProfilesOnly(bool profilesOnly);
    bool appsOnly() const { return m_appsOnly; }
    void setAppsOnly(bool appsOnly);

    int count() const { return rowCount(); }
    int total() const { return m_total; }
    bool hasMore() const { return m_acceptedCount < m_total; }

    Q_INVOKABLE void loadMore();
    Q_INVOKABLE QVariantList popular(int count) const;

Q_SIGNALS:
    void searchChanged();
    void profilesOnlyChanged();
    void appsOnlyChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    static constexpr int NotShown = -1;
    static constexpr int WorstScore = 5;

    void filterChanged();
    void onSourceChanged();
    void rebuild();
    int scoreRow(int row) const;
    int acceptedScore(int sourceRow) const;

    GameModel* m_games = nullptr;
    QString m_search;
    SearchQuery m_query;
    bool m_profilesOnly = false;
    bool m_appsOnly = false;
    int m_limit = PageSize;
    int m_total = 0;
    int m_acceptedCount = 0;
    // Source row -> score of the rows shown, NotShown for the others. Kept
    // between keystrokes, like the scratch lists, so scoring allocates nothing.
    std::vector<int> m_accepted;
    std::vector<int> m_scores;
};

/*
 * Narrows and orders the game catalogue from a score table worked out before the proxy filters
 * anything. A change of search, switch, page limit or source rows runs rebuild() first and
 * invalidate() second; the proxy then calls filterAcceptsRow() and lessThan(), which merely look
 * scores up in m_accepted. With the two steps swapped, the proxy would filter by the previous
 * table.
 */
#include "games/GameFilter.h"

#include "games/GameModel.h"
#include "games/SearchText.h"

#include <algorithm>
#include <array>
#include <limits>

GameFilter::GameFilter(GameModel* games, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_games(games)
{
    // The proxy connects itself to the source here, before onSourceChanged() is connected below.
    // On a source change it therefore runs first, against the old table, and onSourceChanged()
    // then brings the result up to date.
    setSourceModel(games);
    connect(this, &QAbstractItemModel::modelReset, this, &GameFilter::countChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &GameFilter::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &GameFilter::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &GameFilter::countChanged);
    if (games) {
        connect(games, &QAbstractItemModel::modelReset, this, &GameFilter::onSourceChanged);
        connect(games, &QAbstractItemModel::rowsInserted, this, &GameFilter::onSourceChanged);
        connect(games, &QAbstractItemModel::rowsRemoved, this, &GameFilter::onSourceChanged);
    }
    rebuild();
    // Without a sort column the proxy keeps source order and never calls lessThan().
    sort(0, Qt::AscendingOrder);
}

void GameFilter::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    m_query = prepareSearchQuery(normalizeSearchText(search));
    filterChanged();
    emit searchChanged();
}

void GameFilter::setProfilesOnly(bool profilesOnly)
{
    if (profilesOnly == m_profilesOnly)
        return;
    m_profilesOnly = profilesOnly;
    filterChanged();
    emit profilesOnlyChanged();
}

void GameFilter::setAppsOnly(bool appsOnly)
{
    if (appsOnly == m_appsOnly)
        return;
    m_appsOnly = appsOnly;
    filterChanged();
    emit appsOnlyChanged();
}

void GameFilter::loadMore()
{
    if (!hasMore())
        return;
    m_limit += PageSize;
    rebuild();
    invalidate();
    emit countChanged();
}

QVariantList GameFilter::popular(int count) const
{
    return m_games ? m_games->popular(count) : QVariantList();
}

bool GameFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    Q_UNUSED(sourceParent)
    return acceptedScore(sourceRow) != NotShown;
}

bool GameFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto scoreOf = [this](int row) {
        const int score = acceptedScore(row);
        // Rows not shown carry -1, which would sort ahead of the best score, 0, so they go to the
        // end.
        return score == NotShown ? std::numeric_limits<int>::max() : score;
    };
    const int leftScore = scoreOf(left.row());
    const int rightScore = scoreOf(right.row());
    if (leftScore != rightScore)
        return leftScore < rightScore;
    return left.row() < right.row();
}

// A new filter starts again at the first page.
void GameFilter::filterChanged()
{
    m_limit = PageSize;
    rebuild();
    invalidate();
    emit countChanged();
}

// A reassembled catalogue keeps the pages the user already asked for.
void GameFilter::onSourceChanged()
{
    rebuild();
    invalidate();
    emit countChanged();
}

// Scores every row once and keeps the first `limit` matches in score order,
// equal scores in row order. Scores run from 0 to WorstScore, so one counting
// pass replaces the sort.
void GameFilter::rebuild()
{
    const int rows = m_games ? m_games->rowCount() : 0;
    m_accepted.assign(static_cast<size_t>(rows), NotShown);
    m_scores.resize(static_cast<size_t>(rows));
    m_total = 0;
    m_acceptedCount = 0;
    std::array<int, WorstScore + 1> perScore{};
    for (int row = 0; row < rows; ++row) {
        const int score = scoreRow(row);
        m_scores[static_cast<size_t>(row)] = score;
        if (score >= 0) {
            // A score above WorstScore would index past the array, so the constant must cover
            // everything matchScore() returns.
            ++perScore[static_cast<size_t>(score)];
            ++m_total;
        }
    }
    // The worst score that still fits in the page, and how many of it do.
    int remaining = m_limit;
    // With 28 places and 5, 10 and 40 rows scoring 0, 1 and 2, remaining falls to 23, 13 and 0:
    // cutScore ends at 2 and takenAtCut at 13. With fewer matches than places the loop runs to
    // WorstScore and each match is kept.
    int cutScore = -1;
    int takenAtCut = 0;
    for (int score = 0; score <= WorstScore && remaining > 0; ++score) {
        cutScore = score;
        takenAtCut = std::min(remaining, perScore[static_cast<size_t>(score)]);
        remaining -= takenAtCut;
    }
    for (int row = 0; row < rows; ++row) {
        const int score = m_scores[static_cast<size_t>(row)];
        if (score < 0 || score > cutScore)
            continue;
        if (score == cutScore) {
            // takenAtCut counts down in row order, so of the rows tied at the cut the earliest are
            // shown.
            if (takenAtCut == 0)
                continue;
            --takenAtCut;
        }
        m_accepted[static_cast<size_t>(row)] = score;
        ++m_acceptedCount;
    }
}

int GameFilter::scoreRow(int row) const
{
    const GameEntry* entry = m_games ? m_games->entryAt(row) : nullptr;
    if (!entry || (m_appsOnly && !entry->isApp) || (m_profilesOnly && !entry->hasProfile))
        return -1;
    return matchScore(*entry, m_query);
}

int GameFilter::acceptedScore(int sourceRow) const
{
    // The table can be shorter than the source while the proxy handles a change ahead of
    // rebuild(); rows beyond it count as not shown until then.
    if (sourceRow < 0 || static_cast<size_t>(sourceRow) >= m_accepted.size())
        return NotShown;
    return m_accepted[static_cast<size_t>(sourceRow)];
}

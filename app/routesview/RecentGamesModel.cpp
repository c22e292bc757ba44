/*
 * Serves a flat list of game rows to a view and keeps updates as small as it can. setRows asks
 * hasSameGames whether the new list matches by name and cover: if so it signals just the rows that
 * differ, otherwise it resets the model. Status texts are built on each read, so retranslate only
 * has to announce them.
 */
#include "routesview/RecentGamesModel.h"

RecentGamesModel::RecentGamesModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int RecentGamesModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent must report zero.
    return parent.isValid() ? 0 : count();
}

QVariant RecentGamesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RecentGameRow& row = m_rows.at(index.row());
    switch (role) {
    case NameRole:
        return row.name;
    case CoverRole:
        return row.cover;
    case CurrentRole:
        return row.current;
    case LiveRole:
        return row.live;
    case GameAutoRole:
        return row.gameAuto;
    case StatusRole:
        return row.statusWord();
    case StatusTextRole:
        return row.statusText();
    default:
        return {};
    }
}

QHash<int, QByteArray> RecentGamesModel::roleNames() const
{
    return {
        {NameRole, "name"},       {CoverRole, "cover"},     {CurrentRole, "current"},      {LiveRole, "live"},
        {GameAutoRole, "gameAuto"}, {StatusRole, "status"}, {StatusTextRole, "statusText"},
    };
}

void RecentGamesModel::setRows(const QList<RecentGameRow>& rows)
{
    if (!hasSameGames(rows)) {
        // Taken before the swap, since count() reads m_rows; a reset to a list of equal length
        // emits no countChanged.
        const int before = count();
        beginResetModel();
        m_rows = rows;
        endResetModel();
        if (count() != before)
            emit countChanged();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        // The row is stored before the signal because views read data() in response to it. With no
        // roles given, dataChanged covers them all.
        m_rows[i] = rows.at(i);
        emit dataChanged(index(i), index(i));
    }
}

void RecentGamesModel::retranslate()
{
    // An empty list has no first or last index to signal.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {StatusTextRole});
}

bool RecentGamesModel::hasSameGames(const QList<RecentGameRow>& rows) const
{
    if (rows.size() != m_rows.size())
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).name != m_rows.at(i).name || rows.at(i).cover != m_rows.at(i).cover)
            return false;
    }
    return true;
}

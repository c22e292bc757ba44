#pragma once

#include "routesview/RecentGameRow.h"

#include <QAbstractListModel>
#include <QList>

// The recent-games column's rows. A new list of the same games, in the same
// order, changes the rows in place, so the column keeps its scroll position
// and its rows while a switch flips or a game starts; any other list
// replaces them all.
class RecentGamesModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        NameRole = Qt::UserRole + 1,
        CoverRole,
        CurrentRole,
        LiveRole,
        GameAutoRole,
        StatusRole,
        StatusTextRole,
    };
    Q_ENUM(Roles)

    explicit RecentGamesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    void setRows(const QList<RecentGameRow>& rows);
    // The status texts again, in the language now installed.
    void retranslate();

Q_SIGNALS:
    void countChanged();

private:
    bool hasSameGames(const QList<RecentGameRow>& rows) const;

    QList<RecentGameRow> m_rows;
};

#pragma once

#include "history/HistoryEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QVariantMap>

class ApiClient;
class GameModel;
class QJsonObject;
struct ApiResponse;

// The user's past route sessions as the service records them, and a summary
// of them. Every good reply replaces all rows at once; a failed one leaves the
// rows as they were and says nothing. Game names are resolved when a reply
// arrives, so a catalogue change shows with the next reload; the moments are
// written out when read, in the locale in force. Texts from the service are
// plain text. GUI thread only.
class HistoryModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // "sessions", "minutes", "avgPing" (-1 without a measured session),
    // "topGame" and "topGameSessions", over the sessions whose route carried
    // the game (failed ones left out); computed at every read.
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY countChanged)

public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        RegionRole,
        CountryRole,
        StartedRole,
        EndedRole,
        AvgPingRole,
        JitterRole,
        LossRole,
        GameRole,
        FailedRole,
    };
    Q_ENUM(Roles)

    // games: the catalogue that names each session's game; without it, or
    // once it is gone, rows carry no game name.
    explicit HistoryModel(ApiClient* api, GameModel* games = nullptr, QObject* parent = nullptr);
    ~HistoryModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    QVariantMap summary() const;
    const QList<HistoryEntry>& entries() const { return m_rows; }

    Q_INVOKABLE void reload();
    // The language (and with it the default locale) changed: the moments of
    // every row are announced again, to be read in it.
    void retranslate();

    // Empty stays empty; a text that is no ISO 8601 date-time is returned as
    // it is; otherwise local time in the default locale's short format.
    static QString formatIsoDateTime(const QString& text);

Q_SIGNALS:
    void countChanged();

private:
    void takeReply(const ApiResponse& response);
    HistoryEntry entryFrom(const QJsonObject& record) const;

    ApiClient* m_api = nullptr;
    QPointer<GameModel> m_games;
    QList<HistoryEntry> m_rows;
};

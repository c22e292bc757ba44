/*
 * Fetches the recorded sessions, turns each JSON record into a HistoryEntry and serves them as
 * list rows and as totals. A reload sends the request; its reply replaces the shared row list
 * within one model reset, and both data and summary read from that list. Moments stay as raw text
 * in the rows and are formatted at each read, which is why a language change needs no new request.
 */
#include "history/HistoryModel.h"

#include "common/MomentText.h"
#include "games/GameModel.h"
#include "service/ApiClient.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QPointer>

#include <algorithm>
#include <climits>

namespace {

const QString ConnectionsPath = QStringLiteral("/api/connections");

QDateTime parseIso(const QString& text)
{
    // This format also takes texts without a fraction of a second. An offset or Z in the text is
    // honoured, so moments with different offsets still compare correctly.
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// Absent or null keeps -1; any other value is read as a number, 0 when it is none.
double figureOf(const QJsonObject& record, const QString& key)
{
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return -1;
    return value.toDouble(0);
}

// Gives whole seconds between two ISO texts: 12:00:00Z to 12:01:30Z is 90. A session that has not
// ended has an empty end, which does not parse, so it counts as 0.
std::int64_t durationOf(const QString& started, const QString& ended)
{
    const QDateTime start = parseIso(started);
    const QDateTime end = parseIso(ended);
    if (!start.isValid() || !end.isValid() || end <= start)
        return 0;
    return start.secsTo(end);
}

// Ties go to the name that sorts first, so the row order does not matter.
QPair<QString, int> topGameOf(const QMap<QString, int>& counts)
{
    QPair<QString, int> top{QString(), 0};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // The map runs in ascending key order and the comparison is strict, so with A and B both
        // at 2 the earlier A stays on top. An empty map leaves an empty name and 0.
        if (it.value() > top.second)
            top = {it.key(), it.value()};
    }
    return top;
}

} // namespace

HistoryModel::HistoryModel(ApiClient* api, GameModel* games, QObject* parent)
    : QAbstractListModel(parent)
    , m_api(api)
    , m_games(games)
{
}

HistoryModel::~HistoryModel() = default;

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const HistoryEntry& row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.sessionId;
    case RegionRole:
        return row.region;
    case CountryRole:
        return row.country;
    case StartedRole:
        return formatIsoDateTime(row.startedAt);
    case EndedRole:
        return formatIsoDateTime(row.endedAt);
    case AvgPingRole:
        return row.avgPing;
    case JitterRole:
        return row.jitter;
    case LossRole:
        return row.loss;
    case GameRole:
        return row.game;
    case FailedRole:
        return row.failed;
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryModel::roleNames() const
{
    return {
        {IdRole, "sessionId"},   {RegionRole, "region"}, {CountryRole, "country"},
        {StartedRole, "startedAt"}, {EndedRole, "endedAt"}, {AvgPingRole, "avgPing"},
        {JitterRole, "jitter"},  {LossRole, "loss"},     {GameRole, "game"},
        {FailedRole, "failed"},
    };
}

void HistoryModel::reload()
{
    if (!m_api)
        return;
    // The reply can arrive after the model is destroyed, so the callback holds a guarded pointer
    // and does nothing once that is null.
    QPointer<HistoryModel> self(this);
    m_api->get(ConnectionsPath, [self](const ApiResponse& response) {
        if (self)
            self->takeReply(response);
    });
}

void HistoryModel::takeReply(const ApiResponse& response)
{
    // A failed request keeps what the page shows.
    if (!response.ok)
        return;
    // A good reply without this array reads as an empty one and clears the rows.
    const QJsonArray records = response.doc.object().value(QStringLiteral("connections")).toArray();
    // Clearing and refilling must both stay between the begin and end calls, or views would hold
    // indexes into rows that are gone.
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(records.size());
    for (const QJsonValue& record : records)
        m_rows.append(entryFrom(record.toObject()));
    endResetModel();
    // Sent after the reset, so listeners read the new rows, and even when the count is unchanged,
    // because the summary property shares this signal.
    emit countChanged();
}

HistoryEntry HistoryModel::entryFrom(const QJsonObject& record) const
{
    HistoryEntry row;
    row.sessionId = record.value(QStringLiteral("id")).toInt(0);
    row.region = record.value(QStringLiteral("region")).toString();
    row.country = record.value(QStringLiteral("country")).toString();
    // A missing or non-numeric id is looked up as 0. Without a catalogue the name stays empty,
    // which also keeps the session out of the top-game count.
    if (m_games)
        row.game = m_games->nameForId(record.value(QStringLiteral("game_id")).toInt(0));
    const QString started = record.value(QStringLiteral("started_at")).toString();
    const QString ended = record.value(QStringLiteral("ended_at")).toString();
    row.durationSecs = durationOf(started, ended);
    row.startedAt = started;
    row.endedAt = ended;
    row.avgPing = figureOf(record, QStringLiteral("avg_ping_ms"));
    row.jitter = figureOf(record, QStringLiteral("jitter_ms"));
    row.loss = figureOf(record, QStringLiteral("packet_loss_pct"));
    // A session whose route carried nothing ends without figures; one that
    // has not ended yet has none either, and is no failure.
    row.failed = !ended.isEmpty() && row.avgPing < 0 && row.jitter < 0 && row.loss < 0;
    return row;
}

void HistoryModel::retranslate()
{
    // With no rows the last index would be invalid, hence the check. Only the two moment roles
    // depend on the locale, so only they are announced.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {StartedRole, EndedRole});
}

QString HistoryModel::formatIsoDateTime(const QString& text)
{
    if (text.isEmpty())
        return text;
    const QDateTime moment = parseIso(text);
    if (!moment.isValid())
        return text;
    return momentText(moment);
}

// Totals the sessions that did not fail. The ping average divides by the sessions that have a
// ping, not by all counted: pings of 40, 60 and -1 give 50 over three sessions.
QVariantMap HistoryModel::summary() const
{
    std::int64_t seconds = 0;
    double pingSum = 0;
    int pinged = 0;
    QMap<QString, int> perGame;
    int sessions = 0;
    for (const HistoryEntry& row : m_rows) {
        if (row.failed)
            continue;
        ++sessions;
        // Seconds are summed first and cut to minutes once at the end, so two sessions of 90 s
        // make 3 minutes rather than 2.
        seconds += row.durationSecs;
        if (row.avgPing >= 0) {
            pingSum += row.avgPing;
            ++pinged;
        }
        if (!row.game.isEmpty())
            ++perGame[row.game];
    }
    const auto top = topGameOf(perGame);
    return {
        {QStringLiteral("sessions"), sessions},
        // A record with absurd dates must not wrap the total into a negative.
        {QStringLiteral("minutes"), static_cast<int>(std::min<std::int64_t>(seconds / 60, INT_MAX))},
        {QStringLiteral("avgPing"), pinged > 0 ? pingSum / pinged : -1.0},
        {QStringLiteral("topGame"), top.first},
        {QStringLiteral("topGameSessions"), top.second},
    };
}

#include "HistoryEndpoints.h"

#include "RecordedRequest.h"
#include "ScriptedReply.h"
#include "ServiceStandIn.h"

#include <QJsonObject>

HistoryEndpoints::HistoryEndpoints(QObject *parent)
    : QObject(parent)
{
}

HistoryEndpoints *HistoryEndpoints::install(ServiceStandIn &standIn)
{
    auto *endpoints = new HistoryEndpoints(&standIn);
    standIn.setDefaultHandler("GET", QStringLiteral("/api/connections"),
                              [endpoints](const RecordedRequest &request) { return endpoints->answer(request); });
    return endpoints;
}

// Region, country, jitter and packet loss are fixed; a test that needs other values has to change
// the returned object.
QJsonObject HistoryEndpoints::record(int id, const QString &startedAt, const QString &endedAt, double avgPingMs,
                                     int gameId)
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("region"), QStringLiteral("sa-east")},
        {QStringLiteral("country"), QStringLiteral("BR")},
        {QStringLiteral("started_at"), startedAt},
        {QStringLiteral("ended_at"), endedAt},
        {QStringLiteral("avg_ping_ms"), avgPingMs},
        {QStringLiteral("jitter_ms"), 2.5},
        {QStringLiteral("packet_loss_pct"), 0.5},
        {QStringLiteral("game_id"), gameId},
    };
}

void HistoryEndpoints::setRecords(const QJsonArray &records)
{
    m_records = records;
}

void HistoryEndpoints::append(const QJsonValue &record)
{
    m_records.append(record);
}

QJsonArray HistoryEndpoints::records() const
{
    // Ended sessions come first: with 9, 8 ended and 1, 2 set, the result is 9, 8, 1, 2.
    QJsonArray listed = m_ended;
    for (const QJsonValue &record : m_records)
        listed.append(record);
    return listed;
}

void HistoryEndpoints::addEnded(const QJsonObject &record)
{
    // Prepending keeps the session that ended last at the front.
    m_ended.prepend(record);
}

ScriptedReply HistoryEndpoints::answer(const RecordedRequest &request) const
{
    // Looks only for the presence of a bearer token, not at whether its session is live.
    if (!request.hasBearerToken())
        return ScriptedReply::error(401, QStringLiteral("unauthorized"));
    return ScriptedReply::json(200, QJsonObject{{QStringLiteral("connections"), records()}});
}

#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QObject>

class RecordedRequest;
class ScriptedReply;
class ServiceStandIn;

// The service's record of past route sessions: GET /api/connections answers
// {"connections": [records]} to a signed-in bearer token (any non-empty one)
// and 401 {"error": "unauthorized"} without one. The sessions that ended
// through the connection endpoints come first, newest first, then the rows
// the test set. Those are kept as given, so tests can list rows with null,
// absent or wrong-typed members, or members that are no objects at all.
// Failures are scripted on the stand-in itself.
class HistoryEndpoints : public QObject
{
    Q_OBJECT

public:
    // Registers the endpoint as a default handler of the stand-in, which owns
    // the returned object.
    static HistoryEndpoints *install(ServiceStandIn &standIn);

    // {"id", "region", "country", "started_at", "ended_at", "avg_ping_ms",
    //  "jitter_ms", "packet_loss_pct", "game_id"} as the service writes them.
    static QJsonObject record(int id, const QString &startedAt, const QString &endedAt, double avgPingMs,
                              int gameId);

    // The test's rows; ended sessions stay.
    void setRecords(const QJsonArray &records);
    void append(const QJsonValue &record);
    // Every row the endpoint lists, in its order.
    QJsonArray records() const;
    // A session that just ended, listed before every earlier one.
    void addEnded(const QJsonObject &record);

private:
    explicit HistoryEndpoints(QObject *parent);

    ScriptedReply answer(const RecordedRequest &request) const;

    QJsonArray m_ended;
    QJsonArray m_records;
};

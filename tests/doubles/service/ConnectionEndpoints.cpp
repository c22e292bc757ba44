/*
 * Plays the service's route sessions in memory. A start request is matched to a relay and appended
 * to one session list; an end request finds its entry there, closes it and passes a finished row
 * to the history endpoints. Both handlers first ask the tunnel endpoints whether the caller is
 * refused, so a refused request changes nothing here. Ended sessions stay in the list, which is
 * how a second end (409) is told from an unknown id (404).
 */
#include "ConnectionEndpoints.h"

#include "HistoryEndpoints.h"
#include "RecordedRequest.h"
#include "ScriptedReply.h"
#include "ServiceStandIn.h"
#include "TunnelEndpoints.h"

#include <QJsonValue>

#include <algorithm>

namespace {

const QString StartPath = QStringLiteral("/api/connections/start");
const QString EndPattern = QStringLiteral("/api/connections/*/end");

// The {id} of /api/connections/{id}/end; 0 when it is no positive number.
int idInPath(const QString &path)
{
    // The leading slash makes section 0 empty, so "/api/connections/7/end" has "7" in section 3.
    // Text that is no int, or too large for one, leaves isNumber false and gives 0.
    bool isNumber = false;
    const int id = path.section(QLatin1Char('/'), 3, 3).toInt(&isNumber);
    return isNumber && id > 0 ? id : 0;
}

bool isWholeNumber(const QJsonValue &value)
{
    // toInt() falls back to 0 for a fraction or a number outside int, so 1.5 is compared with 0
    // and fails while 3.0 passes. The isDouble() test is needed because a string would read as 0
    // on both sides and pass.
    return value.isDouble() && value.toDouble() == static_cast<double>(value.toInt());
}

} // namespace

ConnectionEndpoints::ConnectionEndpoints(const TunnelEndpoints &tunnel, HistoryEndpoints &history, QObject *parent)
    : QObject(parent)
    , m_tunnel(tunnel)
    , m_history(history)
{
}

ConnectionEndpoints *ConnectionEndpoints::install(ServiceStandIn &standIn, const TunnelEndpoints &tunnel,
                                                  HistoryEndpoints &history)
{
    auto *endpoints = new ConnectionEndpoints(tunnel, history, &standIn);
    standIn.setDefaultHandler("POST", StartPath,
                              [endpoints](const RecordedRequest &request) { return endpoints->startSession(request); });
    standIn.setDefaultHandler("POST", EndPattern,
                              [endpoints](const RecordedRequest &request) { return endpoints->endSession(request); });
    return endpoints;
}

ScriptedReply ConnectionEndpoints::denial(const QString &code)
{
    return ScriptedReply::json(403, QJsonObject{{QStringLiteral("error"), QStringLiteral("forbidden")},
                                                {QStringLiteral("code"), code}});
}

QList<ConnectionEndpoints::Session> ConnectionEndpoints::sessions() const
{
    return m_sessions;
}

// Keeps start order, not the order in which the sessions ended.
QList<ConnectionEndpoints::Session> ConnectionEndpoints::endedSessions() const
{
    QList<Session> ended;
    std::copy_if(m_sessions.cbegin(), m_sessions.cend(), std::back_inserter(ended),
                 [](const Session &session) { return session.hasEnded(); });
    return ended;
}

// Expects a positive id that no session has yet: session() returns the first match, so a repeated
// id would reach the older session, and idInPath() never yields a negative one.
void ConnectionEndpoints::setNextId(int id)
{
    m_nextId = id;
}

ScriptedReply ConnectionEndpoints::startSession(const RecordedRequest &request)
{
    if (std::optional<ScriptedReply> refused = m_tunnel.refusal(request))
        return *refused;
    const QJsonObject body = request.json().object();
    const QJsonValue serverId = body.value(QStringLiteral("serverId"));
    const QJsonValue gameId = body.value(QStringLiteral("gameId"));
    // A missing gameId is undefined and passes, but an explicit null is not undefined and gets the
    // 400. A missing serverId fails as well, since undefined is no number.
    if (!isWholeNumber(serverId) || (!gameId.isUndefined() && !isWholeNumber(gameId)))
        return ScriptedReply::error(400, QStringLiteral("invalid_request"));
    const TunnelEndpoints::Relay *relay = m_tunnel.relay(serverId.toInt());
    if (relay == nullptr)
        return ScriptedReply::error(404, QStringLiteral("server_not_found"));

    Session session;
    // The id is taken only after every check has passed, so rejected starts leave no gap in the
    // numbering.
    session.id = m_nextId++;
    session.serverId = relay->serverId;
    // A missing gameId becomes 0, the same value as a gameId of 0 in the body; both later show as
    // null in the history row.
    session.gameId = gameId.toInt(0);
    session.startedAt = QDateTime::currentDateTimeUtc();
    m_sessions.append(session);
    return ScriptedReply::json(200, QJsonObject{
                                        {QStringLiteral("connection"), QJsonObject{{QStringLiteral("id"), session.id}}},
                                        {QStringLiteral("server"), QJsonObject{
                                                                       {QStringLiteral("host"), relay->host},
                                                                       {QStringLiteral("udpPort"), relay->udpPort},
                                                                       {QStringLiteral("httpPort"), relay->httpPort},
                                                                   }},
                                    });
}

ScriptedReply ConnectionEndpoints::endSession(const RecordedRequest &request)
{
    if (std::optional<ScriptedReply> refused = m_tunnel.refusal(request))
        return *refused;
    // Points into m_sessions, so nothing may be appended to the list while it is in use.
    Session *ending = session(idInPath(request.path()));
    if (ending == nullptr)
        return ScriptedReply::error(404, QStringLiteral("connection_not_found"));
    if (ending->hasEnded())
        return ScriptedReply::error(409, QStringLiteral("already_ended"));
    // Setting endedAt is what marks the session as ended. It and endRecord must both be filled
    // before historyRecord() reads them below.
    ending->endedAt = QDateTime::currentDateTimeUtc();
    // A body that is no JSON object gives an empty record here: the session still ends with 200,
    // and its figures become null.
    ending->endRecord = request.json().object();
    m_history.addEnded(historyRecord(*ending));
    return ScriptedReply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
}

ConnectionEndpoints::Session *ConnectionEndpoints::session(int id)
{
    const auto found =
        std::find_if(m_sessions.begin(), m_sessions.end(), [id](const Session &session) { return session.id == id; });
    return found == m_sessions.end() ? nullptr : &*found;
}

// The service's history row: the relay's place, ISO times and the figures
// the end record carried (null where it carried none).
QJsonObject ConnectionEndpoints::historyRecord(const Session &session) const
{
    // The relay is looked up again by id, so the row shows the table as it stands when the session
    // ends; a relay gone by then leaves region and country empty.
    const TunnelEndpoints::Relay *relay = m_tunnel.relay(session.serverId);
    // Passes numbers through unchanged and turns anything else into null: 31.5 stays 31.5, while
    // the string "31.5" or a missing key gives null.
    const auto figure = [&session](const char *key) {
        const QJsonValue value = session.endRecord.value(QLatin1String(key));
        return value.isDouble() ? value : QJsonValue(QJsonValue::Null);
    };
    return QJsonObject{
        {QStringLiteral("id"), session.id},
        {QStringLiteral("region"), relay != nullptr ? relay->region : QString()},
        {QStringLiteral("country"), relay != nullptr ? relay->country : QString()},
        {QStringLiteral("started_at"), session.startedAt.toString(Qt::ISODate)},
        {QStringLiteral("ended_at"), session.endedAt.toString(Qt::ISODate)},
        {QStringLiteral("avg_ping_ms"), figure("avgPingMs")},
        {QStringLiteral("jitter_ms"), figure("jitterMs")},
        {QStringLiteral("packet_loss_pct"), figure("packetLossPct")},
        {QStringLiteral("game_id"), session.gameId > 0 ? QJsonValue(session.gameId) : QJsonValue(QJsonValue::Null)},
    };
}

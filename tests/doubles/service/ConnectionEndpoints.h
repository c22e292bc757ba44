#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class HistoryEndpoints;
class RecordedRequest;
class ScriptedReply;
class ServiceStandIn;
class TunnelEndpoints;

// The service's route sessions over the tunnel endpoints' relay table:
//
//   POST /api/connections/start     {"serverId", "gameId"?} gives
//                                   {"connection": {"id"}, "server": {"host",
//                                   "udpPort", "httpPort"}}, 404 for a relay
//                                   the table lacks, 400 for another body
//   POST /api/connections/{id}/end  {"avgPingMs", "jitterMs", "packetLossPct"}
//                                   ends the session: 404 for an unknown id,
//                                   409 for one already ended
//
// An ended session joins the history endpoint's list with its times, figures
// and game id, newest first. Both want the signed-in bearer session the tunnel
// endpoints check. A refusal with a code (403) is scripted with denial().
class ConnectionEndpoints : public QObject
{
    Q_OBJECT

public:
    struct Session
    {
        int id = 0;
        int serverId = 0;
        // 0 when the start named none.
        int gameId = 0;
        QDateTime startedAt;
        QDateTime endedAt;
        // The end record's body as it came; empty while the session runs.
        QJsonObject endRecord;

        bool hasEnded() const { return endedAt.isValid(); }
    };

    // Registers both endpoints as default handlers of the stand-in, which
    // owns the returned object; tunnel and history must outlive it.
    static ConnectionEndpoints *install(ServiceStandIn &standIn, const TunnelEndpoints &tunnel,
                                        HistoryEndpoints &history);
    // The service's refusal of a start for that code, to script on the stand-in.
    static ScriptedReply denial(const QString &code);

    // Every session started, in start order.
    QList<Session> sessions() const;
    QList<Session> endedSessions() const;
    // Ids start at 1 unless set otherwise.
    void setNextId(int id);

private:
    ConnectionEndpoints(const TunnelEndpoints &tunnel, HistoryEndpoints &history, QObject *parent);

    ScriptedReply startSession(const RecordedRequest &request);
    ScriptedReply endSession(const RecordedRequest &request);
    Session *session(int id);
    QJsonObject historyRecord(const Session &session) const;

    const TunnelEndpoints &m_tunnel;
    HistoryEndpoints &m_history;
    QList<Session> m_sessions;
    int m_nextId = 1;
};

#pragma once

#include "RecordedRequest.h"
#include "RoutePattern.h"
#include "ScriptedReply.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QTcpServer;

// A local HTTP/1.1 double of the service's REST API, on 127.0.0.1 only.
//
// Each request is recorded, then answered by the first of:
//   1. the oldest queued one-shot script that matches it (consumed);
//   2. the persistent script that matches it (see RoutePattern for ties);
//   3. the default handler that matches it;
//   4. 404 {"error":"not_found"}.
// Tests script faults per request; the default handlers stand for the
// service's ordinary behaviour and are what later endpoints register.
// Lives on the thread that creates it and serves from that thread's event
// loop, so a test drives it with QTRY_ and QSignalSpy::wait.
class ServiceStandIn : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    enum class Repeat {
        Once,
        Always,
    };

    explicit ServiceStandIn(QObject *parent = nullptr);
    ~ServiceStandIn() override;

    // Port 0 picks a free one. False, with errorString(), when it is taken.
    bool listen(quint16 port = 0);
    QString errorString() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>", the value for the client's API base URL.
    QString baseUrl() const;

    // Adds the handler, or replaces the one with the same method and pattern.
    void setDefaultHandler(const QByteArray &method, const QString &pathPattern, Handler handler);

    // A persistent script replaces the one with the same method and pattern;
    // one-shots queue up and are consumed first-in, first-out.
    void script(const QByteArray &method, const QString &pathPattern, const ScriptedReply &reply,
                Repeat repeat);
    // Persistently answer with this status and JSON object.
    void reply(const QByteArray &method, const QString &pathPattern, int status, const QJsonObject &body);
    // Answer the next matching request with {"error": errorCode}.
    void failNext(const QByteArray &method, const QString &pathPattern, int status, const QString &errorCode);
    // Drops every script, one-shot and persistent; defaults answer again.
    void clearScripts();

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const;
    // Also restarts the arrival index at 0.
    void clearRecord();

    // Applies to connections accepted afterwards. A larger body is refused
    // with 413 before it is read.
    void setMaxBodyBytes(qsizetype bytes);

signals:
    void requestReceived(const RecordedRequest &request);

private:
    struct Route
    {
        RoutePattern pattern;
        Handler handler;
    };

    struct Script
    {
        RoutePattern pattern;
        ScriptedReply reply;
    };

    void acceptConnections();
    ScriptedReply dispatch(const RecordedRequest &request);
    ScriptedReply route(const RecordedRequest &request);

    QTcpServer *m_server;
    std::vector<Route> m_defaults;
    std::vector<Script> m_persistent;
    std::vector<Script> m_oneShots;
    QList<RecordedRequest> m_record;
    quint64 m_nextConnectionId = 1;
    qsizetype m_maxBodyBytes;
};

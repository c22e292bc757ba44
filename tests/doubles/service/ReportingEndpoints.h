#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class RecordedRequest;
class ScriptedReply;
class ServiceStandIn;

// The service's reporting side: the event log (POST /api/debug/events) and
// presence (POST /api/presence). Like the service, both want the bearer token
// of a signed-in user and answer 401 {"error": "unauthorized"} without one;
// a malformed body gets 400, an event batch of more than 50 events 413.
// Accepted batches and presence records are kept for the tests to read.
class ReportingEndpoints : public QObject
{
    Q_OBJECT

public:
    struct EventBatch
    {
        QString appVersion;
        QString runId;
        QJsonArray events;
    };

    using TokenCheck = std::function<bool(const QString &token)>;

    static constexpr qsizetype MaxBatchEvents = 50;

    // Registers both endpoints as default handlers of the stand-in, which
    // owns the returned object.
    static ReportingEndpoints *install(ServiceStandIn &standIn);

    // Which bearer tokens belong to a signed-in user; by default any non-empty
    // one, so the reporting tests need no accounts.
    void setTokenCheck(TokenCheck check);

    QList<EventBatch> receivedBatches() const;
    // The events of every accepted batch, in arrival order.
    QJsonArray receivedEvents() const;
    QList<QJsonObject> receivedPresence() const;
    // An empty object until a presence record arrived.
    QJsonObject lastPresence() const;
    void clear();

private:
    explicit ReportingEndpoints(QObject *parent);

    ScriptedReply acceptEvents(const RecordedRequest &request);
    ScriptedReply acceptPresence(const RecordedRequest &request);
    bool isSignedIn(const RecordedRequest &request) const;

    TokenCheck m_tokenCheck;
    QList<EventBatch> m_batches;
    QList<QJsonObject> m_presence;
};

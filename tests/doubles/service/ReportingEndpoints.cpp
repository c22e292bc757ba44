/*
 * Checks and stores what a client reports. Each handler goes through the same order: sign-in
 * first, then the shape of the JSON body, and only then storage, so a refused request leaves no
 * trace in the lists the tests read. The shape checks rely on Qt's JSON conversions giving empty
 * values for wrong types, which the tests for non-empty content then refuse.
 */
#include "ReportingEndpoints.h"

#include "RecordedRequest.h"
#include "ScriptedReply.h"
#include "ServiceStandIn.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

// JSON has a single number type, so a whole number is told by its value: 5 and 5.0 pass, 1.5 and
// the text "5" do not.
bool isInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::floor(number) == number;
}

bool isEvent(const QJsonValue &value)
{
    // A value that is no object converts to an empty one, so the lookups below are harmless and
    // isObject() settles the result.
    const QJsonObject event = value.toObject();
    return value.isObject() && !event.value(QStringLiteral("kind")).toString().isEmpty()
        && isInteger(event.value(QStringLiteral("ts"))) && event.value(QStringLiteral("data")).isObject();
}

// appVersion may be an empty text but must be present; runId must have content. One bad event
// refuses the whole batch.
bool isBatch(const QJsonObject &body)
{
    const QJsonValue events = body.value(QStringLiteral("events"));
    const QJsonArray list = events.toArray();
    const bool hasRun = body.value(QStringLiteral("appVersion")).isString()
        && !body.value(QStringLiteral("runId")).toString().isEmpty();
    return hasRun && events.isArray() && !list.isEmpty() && std::all_of(list.begin(), list.end(), isEvent);
}

// game, route and version may be empty texts but not absent or null; state must have content.
bool isPresence(const QJsonObject &body)
{
    const bool hasTexts = body.value(QStringLiteral("game")).isString()
        && body.value(QStringLiteral("route")).isString() && body.value(QStringLiteral("version")).isString();
    return hasTexts && !body.value(QStringLiteral("state")).toString().isEmpty()
        && isInteger(body.value(QStringLiteral("pingMs")));
}

} // namespace

ReportingEndpoints::ReportingEndpoints(QObject *parent)
    : QObject(parent)
{
}

ReportingEndpoints *ReportingEndpoints::install(ServiceStandIn &standIn)
{
    auto *endpoints = new ReportingEndpoints(&standIn);
    standIn.setDefaultHandler("POST", QStringLiteral("/api/debug/events"), [endpoints](const RecordedRequest &request) {
        return endpoints->acceptEvents(request);
    });
    standIn.setDefaultHandler("POST", QStringLiteral("/api/presence"), [endpoints](const RecordedRequest &request) {
        return endpoints->acceptPresence(request);
    });
    return endpoints;
}

void ReportingEndpoints::setTokenCheck(TokenCheck check)
{
    m_tokenCheck = std::move(check);
}

QList<ReportingEndpoints::EventBatch> ReportingEndpoints::receivedBatches() const
{
    return m_batches;
}

// Flattens the batches, so appVersion and runId are lost here; receivedBatches() keeps them.
QJsonArray ReportingEndpoints::receivedEvents() const
{
    QJsonArray events;
    for (const EventBatch &batch : m_batches) {
        for (const QJsonValue &event : batch.events)
            events.append(event);
    }
    return events;
}

QList<QJsonObject> ReportingEndpoints::receivedPresence() const
{
    return m_presence;
}

QJsonObject ReportingEndpoints::lastPresence() const
{
    return m_presence.isEmpty() ? QJsonObject() : m_presence.last();
}

// Drops the records but leaves the token check in force.
void ReportingEndpoints::clear()
{
    m_batches.clear();
    m_presence.clear();
}

ScriptedReply ReportingEndpoints::acceptEvents(const RecordedRequest &request)
{
    if (!isSignedIn(request))
        return ScriptedReply::error(401, QStringLiteral("unauthorized"));
    // A body that is no JSON object becomes an empty object, which isBatch() refuses with 400.
    const QJsonObject body = request.json().object();
    const QJsonArray events = body.value(QStringLiteral("events")).toArray();
    // Checked before the shape, so 51 events give 413 even if they are malformed, while 50 go on
    // to isBatch().
    if (events.size() > MaxBatchEvents)
        return ScriptedReply::error(413, QStringLiteral("batch_too_large"));
    if (!isBatch(body))
        return ScriptedReply::error(400, QStringLiteral("invalid_batch"));
    m_batches.append({body.value(QStringLiteral("appVersion")).toString(),
                      body.value(QStringLiteral("runId")).toString(), events});
    return ScriptedReply::json(200, QJsonObject{{QStringLiteral("accepted"), events.size()}});
}

ScriptedReply ReportingEndpoints::acceptPresence(const RecordedRequest &request)
{
    if (!isSignedIn(request))
        return ScriptedReply::error(401, QStringLiteral("unauthorized"));
    const QJsonObject body = request.json().object();
    if (!isPresence(body))
        return ScriptedReply::error(400, QStringLiteral("invalid_presence"));
    // Stored as sent, including members that isPresence() does not look at.
    m_presence.append(body);
    return ScriptedReply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
}

bool ReportingEndpoints::isSignedIn(const RecordedRequest &request) const
{
    const QString token = request.bearerToken();
    if (token.isEmpty())
        return false;
    // The check is not asked about an empty token, and without a check any other token passes.
    return !m_tokenCheck || m_tokenCheck(token);
}

/*
 * Takes crash dumps and problem reports and lists a user's own reports. Reports and their tokens
 * sit in two parallel lists, which acceptReport() fills together and listMine() reads by the same
 * index. Crash dumps are kept separately and need no sign-in.
 */
#include "SupportEndpoints.h"

#include "RecordedRequest.h"
#include "ScriptedReply.h"
#include "ServiceStandIn.h"

#include <QJsonDocument>

SupportEndpoints::SupportEndpoints(QObject* parent)
    : QObject(parent)
{
}

SupportEndpoints* SupportEndpoints::install(ServiceStandIn& standIn)
{
    auto* endpoints = new SupportEndpoints(&standIn);
    standIn.setDefaultHandler("POST", QStringLiteral("/api/desktop/crash"),
                              [endpoints](const RecordedRequest& request) { return endpoints->acceptCrash(request); });
    standIn.setDefaultHandler("POST", QStringLiteral("/api/reports"),
                              [endpoints](const RecordedRequest& request) { return endpoints->acceptReport(request); });
    standIn.setDefaultHandler("GET", QStringLiteral("/api/reports/mine"),
                              [endpoints](const RecordedRequest& request) { return endpoints->listMine(request); });
    return endpoints;
}

void SupportEndpoints::setEarlierReports(const QString& token, const QJsonArray& reports)
{
    // Replaces the list set before for this token.
    m_earlier.insert(token, reports);
}

ScriptedReply SupportEndpoints::acceptCrash(const RecordedRequest& request)
{
    if (request.body().isEmpty())
        return ScriptedReply::error(400, QStringLiteral("empty_dump"));
    // A missing token does not refuse the dump; only its presence is noted.
    m_crashes.append({request.header("X-Crash-File"), request.body(), request.hasBearerToken()});
    return ScriptedReply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
}

ScriptedReply SupportEndpoints::acceptReport(const RecordedRequest& request)
{
    const QString token = request.bearerToken();
    if (token.isEmpty())
        return ScriptedReply::error(401, QStringLiteral("unauthorized"));
    const QJsonDocument body = request.json();
    if (!body.isObject())
        return ScriptedReply::error(400, QStringLiteral("invalid_report"));
    // Both appends must stay together, or reports would be listed under the wrong token.
    m_reports.append(body.object());
    m_reportTokens.append(token);
    // The size after the append serves as the id, so ids start at 1.
    return ScriptedReply::json(200, QJsonObject{{QStringLiteral("id"), int(m_reports.size())}});
}

ScriptedReply SupportEndpoints::listMine(const RecordedRequest& request) const
{
    const QString token = request.bearerToken();
    if (token.isEmpty())
        return ScriptedReply::error(401, QStringLiteral("unauthorized"));
    QJsonArray mine;
    // Walks backwards to list the newest first: with reports from tokens a, b, a, the list for a
    // holds ids 3 and 1.
    for (qsizetype i = m_reports.size() - 1; i >= 0; --i) {
        if (m_reportTokens.at(i) != token)
            continue;
        // A copy, so the stored report stays as sent; id and status replace fields of the same
        // name in it.
        QJsonObject item = m_reports.at(i);
        item.insert(QStringLiteral("id"), int(i + 1));
        item.insert(QStringLiteral("status"), QStringLiteral("aberto"));
        mine.append(item);
    }
    // Earlier reports follow the submitted ones, in their given order and unchanged.
    for (const QJsonValue& earlier : m_earlier.value(token))
        mine.append(earlier);
    return ScriptedReply::json(200, QJsonObject{{QStringLiteral("reports"), mine}});
}

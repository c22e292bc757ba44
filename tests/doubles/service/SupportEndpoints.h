#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QHash>
#include <QString>

class RecordedRequest;
class ScriptedReply;
class ServiceStandIn;

// The service's support side: crash dumps (POST /api/desktop/crash, token
// optional, the bytes and the X-Crash-File header kept), problem reports
// (POST /api/reports, kept, answered {"id": n}) and the user's own reports
// (GET /api/reports/mine, {"reports": [...]}, newest first). The report
// endpoints want a bearer token and answer 401 without one. Failures are
// scripted on the stand-in itself.
class SupportEndpoints : public QObject {
    Q_OBJECT

public:
    struct CrashUpload {
        QByteArray fileName;
        QByteArray body;
        bool withToken = false;
    };

    static SupportEndpoints* install(ServiceStandIn& standIn);

    QList<CrashUpload> crashUploads() const { return m_crashes; }
    QList<QJsonObject> reports() const { return m_reports; }
    // What /mine lists besides the reports sent in this run, per token.
    void setEarlierReports(const QString& token, const QJsonArray& reports);

private:
    explicit SupportEndpoints(QObject* parent);

    ScriptedReply acceptCrash(const RecordedRequest& request);
    ScriptedReply acceptReport(const RecordedRequest& request);
    ScriptedReply listMine(const RecordedRequest& request) const;

    QList<CrashUpload> m_crashes;
    QList<QJsonObject> m_reports;
    QList<QString> m_reportTokens;
    QHash<QString, QJsonArray> m_earlier;
};

/*
 * Builds the relay's probe request and turns its answer into whole milliseconds, with -1 standing
 * for every failure. The caller sends the request, puts the size limit on the reply while it is
 * still running, and asks for the result once it has finished. The result passes through error,
 * status, size and JSON checks in that order.
 */
#include "tickets/RelayProbe.h"

#include "common/Ipv4Text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkReply>
#include <QUrlQuery>

#include <cmath>

namespace {

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

QUrl relayProbeUrl(const QString& relayHost, int relayHttpPort, const QString& targetAddress, int targetPort,
                   bool voice)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(canonicalHost(relayHost));
    url.setPort(relayHttpPort);
    url.setPath(QStringLiteral("/probe"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ip"), canonicalHost(targetAddress));
    query.addQueryItem(QStringLiteral("port"), QString::number(targetPort));
    if (voice)
        query.addQueryItem(QStringLiteral("proto"), QStringLiteral("dvoice"));
    url.setQuery(query);
    return url;
}

QNetworkRequest probeRequest(const QUrl& url, const QByteArray& ticketHeader, int limitMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(limitMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!ticketHeader.isEmpty())
        request.setRawHeader(QByteArrayLiteral("X-ZQ-Ticket"), ticketHeader);
    return request;
}

int parseProbeReply(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return -1;
    const QJsonValue rtt = document.object().value(QLatin1String("rttMs"));
    if (!rtt.isDouble())
        return -1;
    const double milliseconds = rtt.toDouble();
    // The range is checked before rounding, so the conversion to int cannot overflow; 12.5 becomes
    // 13 and -0.2 is refused rather than rounded to 0.
    if (!std::isfinite(milliseconds) || milliseconds < 0.0 || milliseconds > MaxProbeRttMs)
        return -1;
    return static_cast<int>(std::lround(milliseconds));
}

void limitProbeReply(QNetworkReply* reply)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 while the length is unknown, so the bytes received are checked as well.
        // An aborted reply finishes with an error, which probeReplyResult reports as -1.
        if (received > MaxProbeReplyBytes || total > MaxProbeReplyBytes)
            reply->abort();
    });
}

int probeReplyResult(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return -1;
    if (!isSuccessStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()))
        return -1;
    // One byte more than the limit is asked for, so that a body of exactly 4096 bytes can be told
    // from a longer one.
    const QByteArray body = reply->read(MaxProbeReplyBytes + 1);
    if (body.size() > MaxProbeReplyBytes)
        return -1;
    return parseProbeReply(body);
}

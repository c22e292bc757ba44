#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

class QNetworkReply;

// The relay's HTTP probe: GET /probe?ip=&port=[&proto=dvoice] on the relay's
// HTTP port, answered with {"rttMs": n}, the relay's round trip to a game
// server. The request carries a relay ticket in X-ZQ-Ticket, so it must never
// be sent on to another host: redirects are not followed. The ticket header
// is a secret and is never logged.

// Anything longer than a few lines of JSON is no probe answer.
inline constexpr qint64 MaxProbeReplyBytes = 4096;
inline constexpr double MaxProbeRttMs = 60000.0;

// Dotted IPv4 hosts and targets travel in plain decimal.
QUrl relayProbeUrl(const QString& relayHost, int relayHttpPort, const QString& targetAddress, int targetPort,
                   bool voice);

// The ticket header only when ticketHeader is not empty; the limit is the
// transfer time-out; redirects come back as they are.
QNetworkRequest probeRequest(const QUrl& url, const QByteArray& ticketHeader, int limitMs);

// The whole milliseconds of a JSON object's finite "rttMs" in 0..60000,
// halves away from zero; -1 for anything else.
int parseProbeReply(const QByteArray& body);

// Aborts the transfer as soon as the body outgrows MaxProbeReplyBytes.
void limitProbeReply(QNetworkReply* reply);

// The finished reply's round-trip time: -1 for a network error, a status
// outside 2xx (a redirect included) or an oversized body.
int probeReplyResult(QNetworkReply* reply);

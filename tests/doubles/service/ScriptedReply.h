#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>

// What the stand-in does with one request: answer it (after an optional
// delay), hold it unanswered, or drop the connection without a word.
// A default-constructed reply answers 200 with an empty body.
class ScriptedReply
{
public:
    using Header = QPair<QByteArray, QByteArray>;

    enum class Delivery {
        Answer,
        // The connection stays open and this reply, with any pipelined after
        // it, never comes; the client's own time-out has to end the wait.
        NeverAnswer,
        // Qt's HTTP client sends a request once more, on a new connection,
        // when its connection ends before any answer; script this with
        // Repeat::Always for such a client to see the failure.
        CloseWithoutReply,
    };

    ScriptedReply() = default;

    static ScriptedReply json(int status, const QJsonObject &body);
    // A null document sends an empty body.
    static ScriptedReply json(int status, const QJsonDocument &body);
    static ScriptedReply raw(int status, QByteArray body, QByteArray contentType);
    // The service's error shape: {"error": code}.
    static ScriptedReply error(int status, const QString &code);
    static ScriptedReply neverAnswer();
    static ScriptedReply closeWithoutReply();

    // A header named like one the stand-in sets itself (Content-Type,
    // Content-Length, Connection) replaces it, so faults can be scripted.
    ScriptedReply withHeader(QByteArray name, QByteArray value) const;
    // Counted on a timer from the request's arrival; the stand-in keeps
    // serving other connections meanwhile.
    ScriptedReply withDelay(std::chrono::milliseconds delay) const;

    Delivery delivery() const;
    int status() const;
    QByteArray body() const;
    QByteArray contentType() const;
    QList<Header> headers() const;
    std::chrono::milliseconds delay() const;

private:
    Delivery m_delivery = Delivery::Answer;
    int m_status = 200;
    QByteArray m_body;
    QByteArray m_contentType;
    QList<Header> m_headers;
    std::chrono::milliseconds m_delay{0};
};

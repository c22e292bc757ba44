/*
 * Builds replies as plain values. The JSON and error factories all end in raw(), and the with...
 * methods return changed copies, so calls can be chained and a shared reply stays as it was.
 */
#include "ScriptedReply.h"

ScriptedReply ScriptedReply::json(int status, const QJsonObject &body)
{
    return json(status, QJsonDocument(body));
}

ScriptedReply ScriptedReply::json(int status, const QJsonDocument &body)
{
    // Tests for a null document explicitly, so that the body is empty; an empty object still sends
    // "{}".
    const QByteArray bytes = body.isNull() ? QByteArray() : body.toJson(QJsonDocument::Compact);
    return raw(status, bytes, "application/json");
}

ScriptedReply ScriptedReply::raw(int status, QByteArray body, QByteArray contentType)
{
    ScriptedReply reply;
    reply.m_status = status;
    reply.m_body = std::move(body);
    reply.m_contentType = std::move(contentType);
    return reply;
}

ScriptedReply ScriptedReply::error(int status, const QString &code)
{
    return json(status, QJsonObject{{QStringLiteral("error"), code}});
}

ScriptedReply ScriptedReply::neverAnswer()
{
    ScriptedReply reply;
    // Status and body keep their defaults here, so delivery() has to be looked at before them.
    reply.m_delivery = Delivery::NeverAnswer;
    return reply;
}

ScriptedReply ScriptedReply::closeWithoutReply()
{
    ScriptedReply reply;
    reply.m_delivery = Delivery::CloseWithoutReply;
    return reply;
}

ScriptedReply ScriptedReply::withHeader(QByteArray name, QByteArray value) const
{
    ScriptedReply reply = *this;
    // Appends without replacing, so a name given twice is kept twice, in call order.
    reply.m_headers.append({std::move(name), std::move(value)});
    return reply;
}

ScriptedReply ScriptedReply::withDelay(std::chrono::milliseconds delay) const
{
    ScriptedReply reply = *this;
    // Replaces an earlier delay; the two do not add up.
    reply.m_delay = delay;
    return reply;
}

ScriptedReply::Delivery ScriptedReply::delivery() const
{
    return m_delivery;
}

int ScriptedReply::status() const
{
    return m_status;
}

QByteArray ScriptedReply::body() const
{
    return m_body;
}

QByteArray ScriptedReply::contentType() const
{
    return m_contentType;
}

QList<ScriptedReply::Header> ScriptedReply::headers() const
{
    return m_headers;
}

std::chrono::milliseconds ScriptedReply::delay() const
{
    return m_delay;
}

/*
 * Turns a session map into compact JSON bytes and back, so text that does not parse reads the same
 * as an empty session.
 */
#include "account/SavedSessionCodec.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray SavedSessionCodec::encode(const QVariantMap& session)
{
    return QJsonDocument(QJsonObject::fromVariantMap(session)).toJson(QJsonDocument::Compact);
}

QVariantMap SavedSessionCodec::decode(const QByteArray& plain)
{
    const QJsonDocument document = QJsonDocument::fromJson(plain);
    if (!document.isObject())
        return {};
    return document.object().toVariantMap();
}

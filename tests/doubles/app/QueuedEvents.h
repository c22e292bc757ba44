#pragma once

#include "service/DebugReporter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The data of every event of that kind a client-less reporter still holds,
// oldest first.
inline QList<QJsonObject> queuedEvents(const DebugReporter& reporter, const QString& kind)
{
    QList<QJsonObject> found;
    for (const QJsonValue& event : reporter.queuedEvents()) {
        if (event[QStringLiteral("kind")].toString() == kind)
            found.append(event[QStringLiteral("data")].toObject());
    }
    return found;
}

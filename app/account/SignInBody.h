#pragma once

#include "service/DeviceIdentity.h"

#include <QJsonObject>
#include <QString>

// Every request that signs a user in (password, registration, browser start
// and poll) tells the service which computer asks: the device id and the
// hashed components, read when the body is built.
inline QJsonObject withDeviceFields(QJsonObject body)
{
    body.insert(QStringLiteral("deviceId"), DeviceIdentity::deviceId());
    body.insert(QStringLiteral("components"), DeviceIdentity::deviceComponents());
    return body;
}

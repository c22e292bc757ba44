/*
 * Turns the outcome of a deep clean into compact JSON and back, reading leniently so that the
 * caller gets a usable value instead of an error.
 */
#include "boost/DeepCleanResult.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

std::uint32_t wholeCount(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, and casting one outside the target's range is undefined, so
    // the tests come first: 4294967295 passes, while 4294967296, -1 and 2.5 all read as 0.
    if (number < 0 || number > std::numeric_limits<std::uint32_t>::max() || std::floor(number) != number)
        return 0;
    return static_cast<std::uint32_t>(number);
}

} // namespace

QByteArray DeepCleanResult::toJson() const
{
    const QJsonObject object{
        {QStringLiteral("trimmed"), qint64(trimmed)},
        {QStringLiteral("processes"), qint64(processes)},
        {QStringLiteral("standby"), standby},
        {QStringLiteral("fileCache"), fileCache},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

DeepCleanResult DeepCleanResult::fromJson(const QByteArray& bytes)
{
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    DeepCleanResult result;
    result.trimmed = wholeCount(object.value(QStringLiteral("trimmed")));
    result.processes = wholeCount(object.value(QStringLiteral("processes")));
    result.standby = object.value(QStringLiteral("standby")).toBool(false);
    result.fileCache = object.value(QStringLiteral("fileCache")).toBool(false);
    return result;
}

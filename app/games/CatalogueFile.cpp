/*
 * Loads the game catalogue from JSON into rows that callers share read-only. rows() is the cached
 * way in and reads a file through parse(), which can also be called directly on bytes. A failure
 * yields an empty list, not an error.
 */
#include "games/CatalogueFile.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <cmath>
#include <limits>

namespace {

CatalogueFileRow rowFrom(const QJsonObject& object)
{
    CatalogueFileRow row;
    row.name = object.value(QLatin1String("name")).toString();
    row.cover = object.value(QLatin1String("cover")).toString();
    row.hero = object.value(QLatin1String("hero")).toString();
    const QJsonValue appId = object.value(QLatin1String("appid"));
    // A number in quotes is not a JSON number and gives 0 as well.
    row.appId = appId.isDouble() ? wholeNumberOrZero(appId.toDouble()) : 0;
    return row;
}

QList<CatalogueFileRow> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return CatalogueFile::parse(file.readAll());
}

} // namespace

int wholeNumberOrZero(double value)
{
    // The range is checked before the cast, which would be undefined outside int: 730.0 gives 730,
    // while 730.5, 3e9 and NaN give 0.
    if (!std::isfinite(value) || value != std::trunc(value) || value < std::numeric_limits<int>::min()
        || value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(value);
}

QString CatalogueFile::resourcePath()
{
    return QStringLiteral(":/qt/qml/Quorvel/assets/games-catalog.json");
}

CatalogueFileRows CatalogueFile::rows(const QString& path)
{
    static QMutex mutex;
    static QHash<QString, CatalogueFileRows> parsed;
    const QMutexLocker lock(&mutex);
    // The reference stays valid because the lock is held until return, so no other insertion can
    // move it.
    CatalogueFileRows& rows = parsed[path];
    // Only a null pointer means not read yet; a failed read stores an empty list and is not tried
    // again.
    if (!rows)
        rows = std::make_shared<const QList<CatalogueFileRow>>(readFile(path));
    return rows;
}

QList<CatalogueFileRow> CatalogueFile::parse(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    const QJsonArray array = document.array();
    QList<CatalogueFileRow> rows;
    rows.reserve(array.size());
    // A member that is not an object has no name, so the catalogue drops it.
    for (const QJsonValue& value : array)
        rows.append(rowFrom(value.toObject()));
    return rows;
}

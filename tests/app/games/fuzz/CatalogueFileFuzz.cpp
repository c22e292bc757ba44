// libFuzzer target: the catalogue file reader on arbitrary bytes. It gives no
// more rows than the array has elements, and rows written back as the file's
// own JSON read back as the same rows.
#include "games/CatalogueFile.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

QByteArray fileOf(const QList<CatalogueFileRow>& rows)
{
    QJsonArray array;
    for (const CatalogueFileRow& row : rows) {
        array.append(QJsonObject{{QStringLiteral("appid"), row.appId}, {QStringLiteral("name"), row.name},
            {QStringLiteral("cover"), row.cover}, {QStringLiteral("hero"), row.hero}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

bool sameRows(const QList<CatalogueFileRow>& a, const QList<CatalogueFileRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].cover != b[i].cover || a[i].hero != b[i].hero || a[i].appId != b[i].appId)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<CatalogueFileRow> rows = CatalogueFile::parse(json);
    const QJsonDocument document = QJsonDocument::fromJson(json);
    require(rows.size() <= (document.isArray() ? document.array().size() : 0));
    require(sameRows(CatalogueFile::parse(fileOf(rows)), rows));
    return 0;
}

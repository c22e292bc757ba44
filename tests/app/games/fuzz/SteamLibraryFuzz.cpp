// libFuzzer target: the readers of Steam's library list and application
// manifests on arbitrary bytes. The list holds no empty path and no path
// twice (ignoring case) and is no longer than its text; a refused manifest
// leaves its outputs untouched and an accepted one names a folder that stays
// inside "common"; the compared path form is its own normal form.
#include "games/SteamLibrary.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void checkLibraryPaths(const QByteArray& content)
{
    const QStringList paths = steamLibraryPaths(content);
    QSet<QString> seen;
    qsizetype characters = 0;
    for (const QString& path : paths) {
        require(!path.isEmpty());
        const QString folded = path.toCaseFolded();
        require(!seen.contains(folded));
        seen.insert(folded);
        characters += path.size();
    }
    require(characters <= content.size());
}

void checkManifest(const QByteArray& content)
{
    const QString untouchedDir = QStringLiteral("untouched");
    constexpr int UntouchedId = -12345;
    int appId = UntouchedId;
    QString installDir = untouchedDir;
    if (!parseAppManifest(content, appId, installDir)) {
        require(appId == UntouchedId && installDir == untouchedDir);
        return;
    }
    require(appId > 0);
    require(!installDir.isEmpty() && installDir != u"." && installDir != u"..");
    require(!installDir.contains(u'/') && !installDir.contains(u'\\'));
}

void checkNormalForm(const QByteArray& content)
{
    const QString normal = normalizePath(QString::fromUtf8(content));
    require(!normal.contains(u'/') && !normal.contains(QLatin1String("\\\\")));
    require(normalizePath(normal) == normal);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkLibraryPaths(content);
    checkManifest(content);
    checkNormalForm(content);
    return 0;
}

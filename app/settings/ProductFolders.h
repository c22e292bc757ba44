#pragma once

#include <QString>

// Where the application keeps its files. Built from the account's home in the
// system's user database, so the elevated helper finds the same folders.
namespace ProductFolders {

inline constexpr char productName[] = "Quorvel";

// <home>/.local/share/<product>: the saved session and run-time files.
QString dataFolder(const QString& product = QString::fromLatin1(productName));
// <home>/.cache/<product>: disposable caches such as the cover images.
QString cacheFolder(const QString& product = QString::fromLatin1(productName));

} // namespace ProductFolders

#pragma once

#include <QString>

// Where the application keeps its files: below the XDG base directories of the
// session, as every desktop program does (XDG_DATA_HOME, XDG_CACHE_HOME, else
// below $HOME). The elevated programs never look these up: the application
// hands them the folders they need in their arguments.
namespace ProductFolders {

inline constexpr char productName[] = "Quorvel";

// <data home>/<product>: the saved session and run-time files.
QString dataFolder(const QString& product = QString::fromLatin1(productName));
// <cache home>/<product>: disposable caches such as the cover images.
QString cacheFolder(const QString& product = QString::fromLatin1(productName));

} // namespace ProductFolders

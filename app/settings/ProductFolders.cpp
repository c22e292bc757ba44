/*
 * Turns a product name into its data or cache folder by passing it, in the file system's encoding,
 * to the platform lookup and decoding the path that comes back.
 */
#include "settings/ProductFolders.h"

#include "base/KnownFolders.h"

#include <QFile>

namespace {

QString folderFor(platform::KnownFolder folder, const QString& product)
{
    return QFile::decodeName(platform::productFolder(folder, QFile::encodeName(product).toStdString()).c_str());
}

} // namespace

namespace ProductFolders {

QString dataFolder(const QString& product)
{
    return folderFor(platform::KnownFolder::LocalAppData, product);
}

QString cacheFolder(const QString& product)
{
    return folderFor(platform::KnownFolder::Cache, product);
}

} // namespace ProductFolders

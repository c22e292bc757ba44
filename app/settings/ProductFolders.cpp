#include "settings/ProductFolders.h"

#include "base/KnownFolders.h"

namespace {

QString folderFor(platform::KnownFolder folder, const QString& product)
{
    const auto user = platform::currentUser();
    if (!user)
        return {};
    return QString::fromStdString(platform::productFolder(folder, *user, product.toStdString()));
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

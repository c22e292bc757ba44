/*
 * Gives each network manager its own cache object over the same folder, parented so that deleting
 * the manager frees it too. The QML engine may call create from several threads; it only reads
 * members.
 */
#include "CachedNetworkFactory.h"

#include "ProductFolders.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

QString CachedNetworkFactory::defaultCacheFolder()
{
    return ProductFolders::cacheFolder() + QStringLiteral("/covers");
}

CachedNetworkFactory::CachedNetworkFactory(QString cacheFolder)
    : m_cacheFolder(std::move(cacheFolder))
{
}

QNetworkAccessManager* CachedNetworkFactory::create(QObject* parent)
{
    auto* manager = new QNetworkAccessManager(parent);
    auto* cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_cacheFolder);
    cache->setMaximumCacheSize(maximumCacheBytes);
    manager->setCache(cache);
    return manager;
}

/*
 * Builds a new network access manager on each call and fits it with a disk cache over the one
 * folder fixed at construction.
 */
#include "shell/CachedNetworkFactory.h"

#include "settings/ProductFolders.h"
#include "shell/LoopbackImageAccess.h"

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
    auto* manager = LoopbackImageAccess::isWanted()
        ? new LoopbackImageAccess(QUrl(QStringLiteral("qrc:/qt/qml/Quorvel/assets/icon.png")), parent)
        : new QNetworkAccessManager(parent);
    // A child of the manager, so both go together; a cache object made per call is not shared
    // between loader threads.
    auto* cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_cacheFolder);
    cache->setMaximumCacheSize(maximumCacheBytes);
    manager->setCache(cache);
    return manager;
}

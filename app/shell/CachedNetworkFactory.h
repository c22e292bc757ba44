#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// Gives every network access manager of the QML engine a disk cache, so covers
// and other images are fetched once and then come from disk. A run kept on
// this machine gets LoopbackImageAccess instead of the plain manager.
//
// The engine calls create() from its loader threads, several at once; the
// factory only reads its folder, fixed at construction.
class CachedNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 maximumCacheBytes = 314572800; // 300 MiB

    // The cache lives in <cache folder>/covers.
    static QString defaultCacheFolder();

    explicit CachedNetworkFactory(QString cacheFolder = defaultCacheFolder());

    QNetworkAccessManager* create(QObject* parent) override;

private:
    const QString m_cacheFolder;
};

/*
 * Tests that what a manager from CachedNetworkFactory downloads stays in a disk cache that
 * outlives the manager, and that this cache has the expected folder and size limit. The fetch test
 * runs twice against a local ServiceStandIn over one temporary folder, so the second answer has to
 * come from disk. The default folder test changes XDG_CACHE_HOME for the whole process and puts it
 * back before it compares.
 */
#include "ServiceStandIn.h"
#include "shell/CachedNetworkFactory.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestCachedNetworkFactory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coverIsFetchedOnceAcrossTwoRuns();
    void cacheFolderAndLimit();
    void defaultFolderFollowsTheCacheHome();

private:
    struct Fetch {
        QByteArray body;
        bool fromCache = false;
    };
    static Fetch fetch(QNetworkAccessManager& manager, const QUrl& url);
};

TestCachedNetworkFactory::Fetch TestCachedNetworkFactory::fetch(QNetworkAccessManager& manager, const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // The reply finishes from the event loop, so a spy attached after get() still sees the signal.
    // On a timeout the empty Fetch fails the body comparison in the caller.
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!finished.wait(5000))
        return {};
    return {reply->readAll(), reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool()};
}

void TestCachedNetworkFactory::coverIsFetchedOnceAcrossTwoRuns()
{
    ServiceStandIn server;
    QVERIFY(server.listen());
    // The length is given by hand: 4 high bytes and 18 characters of text.
    const QByteArray cover("\xff\xd8\xff\xe0 not really a jpeg", 22);
    server.script("GET", QStringLiteral("/covers/*"),
                  ScriptedReply::raw(200, cover, "image/jpeg").withHeader("Cache-Control", "max-age=86400"),
                  ServiceStandIn::Repeat::Always);
    const QUrl url(server.baseUrl() + QStringLiteral("/covers/cs2.jpg"));
    QTemporaryDir cacheRoot;

    // Each run makes its own factory and managers; only the folder is shared.
    for (int run = 0; run < 2; ++run) {
        CachedNetworkFactory factory(cacheRoot.filePath(QStringLiteral("covers")));
        // Declared after the factory, so the owner and the manager it holds are destroyed first at
        // the end of each run.
        QObject owner;
        QNetworkAccessManager* manager = factory.create(&owner);
        const Fetch result = fetch(*manager, url);
        QCOMPARE(result.body, cover);
        QCOMPARE(result.fromCache, run == 1);
    }
    // Even a revalidation in the second run would show up here as a second request.
    QCOMPARE(server.requestsTo("GET", QStringLiteral("/covers/cs2.jpg")).size(), 1);
}

void TestCachedNetworkFactory::cacheFolderAndLimit()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("deep/covers"));
    CachedNetworkFactory factory(folder);
    QObject owner;
    QNetworkAccessManager* manager = factory.create(&owner);
    QCOMPARE(manager->parent(), &owner);
    auto* cache = qobject_cast<QNetworkDiskCache*>(manager->cache());
    QVERIFY(cache);
    QCOMPARE(cache->cacheDirectory(), folder + QLatin1Char('/'));
    // 300 MiB, as 300 * 1024 * 1024 bytes.
    QCOMPARE(cache->maximumCacheSize(), Q_INT64_C(314572800));
}

// The covers follow the session's cache home, as every desktop program's cache does.
void TestCachedNetworkFactory::defaultFolderFollowsTheCacheHome()
{
    QTemporaryDir root;
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.path()));
    const QString folder = CachedNetworkFactory::defaultCacheFolder();
    qunsetenv("XDG_CACHE_HOME");
    const QString withoutCacheHome = CachedNetworkFactory::defaultCacheFolder();
    // A null value means the variable was unset, which is not the same as set but empty. Restoring
    // comes before the comparisons because a failed QCOMPARE returns at once.
    if (!saved.isNull())
        qputenv("XDG_CACHE_HOME", saved);
    QCOMPARE(folder, root.path() + QStringLiteral("/Quorvel/covers"));
    QCOMPARE(withoutCacheHome, QDir::homePath() + QStringLiteral("/.cache/Quorvel/covers"));
}

QTEST_GUILESS_MAIN(TestCachedNetworkFactory)
#include "tst_cachednetworkfactory.moc"

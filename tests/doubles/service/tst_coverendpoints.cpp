// The stand-in's game list points at covers it serves itself, so the
// application shows art against it; only a drawn cover's own name is served.

#include "CoverEndpoints.h"
#include "GamesEndpoints.h"
#include "ServiceStandIn.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int ReplyTimeoutMs = 5000;

struct Fetched
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// Reads the cover from the resources built into the test. The result is empty when no such
// resource opens, so a caller comparing bodies has to rule out the empty case itself.
QByteArray drawnCover(const QString &slug)
{
    QFile file(QStringLiteral(":/qt/qml/Quorvel/assets/covers/%1.jpg").arg(slug));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCoverEndpoints : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void servesOnlyDrawnCovers_data();
    void servesOnlyDrawnCovers();
    void gameListAddressesLeadToArt();

private:
    Fetched fetch(const QString &pathOrUrl);

    std::unique_ptr<ServiceStandIn> m_standIn;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestCoverEndpoints::init()
{
    m_standIn = std::make_unique<ServiceStandIn>();
    QVERIFY2(m_standIn->listen(), qPrintable(m_standIn->errorString()));
    GamesEndpoints::install(*m_standIn);
    m_network = std::make_unique<QNetworkAccessManager>();
    // Keeps a proxy configured on the machine from taking the loopback requests.
    m_network->setProxy(QNetworkProxy::NoProxy);
}

void TestCoverEndpoints::cleanup()
{
    // The client goes first, so its connections end while the server they lead to still exists.
    m_network.reset();
    m_standIn.reset();
}

Fetched TestCoverEndpoints::fetch(const QString &pathOrUrl)
{
    const QUrl url = QUrl(m_standIn->baseUrl() + QLatin1Char('/')).resolved(QUrl(pathOrUrl));
    std::unique_ptr<QNetworkReply> reply(m_network->get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A reply that does not finish in time gives a status of 0, which matches neither 200 nor 404
    // and so fails the case.
    if (!finished.wait(ReplyTimeoutMs))
        return {};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
}

void TestCoverEndpoints::servesOnlyDrawnCovers_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("slug"); // the drawn cover expected, none for 404

    QTest::newRow("featured game") << "/media/covers/valorant.jpg" << "valorant";
    QTest::newRow("hyphenated slug") << "/media/covers/gta-v-fivem.jpg" << "gta-v-fivem";
    QTest::newRow("application") << "/media/covers/discord.jpg" << "discord";
    QTest::newRow("no such cover") << "/media/covers/minecraft.jpg" << "";
    QTest::newRow("other case") << "/media/covers/Valorant.jpg" << "";
    QTest::newRow("other extension") << "/media/covers/valorant.png" << "";
    QTest::newRow("a flag, not a cover") << "/media/covers/br.png" << "";
    QTest::newRow("escaped climb to a flag") << "/media/covers/..%2Fflags%2Fbr.png" << "";
    QTest::newRow("escaped climb to a cover") << "/media/covers/..%2Fcovers%2Fcs2.jpg" << "";
    QTest::newRow("deeper path") << "/media/covers/cs2/cs2.jpg" << "";
    QTest::newRow("folder itself") << "/media/covers/" << "";
}

void TestCoverEndpoints::servesOnlyDrawnCovers()
{
    QFETCH(QString, target);
    QFETCH(QString, slug);

    const Fetched fetched = fetch(target);
    // An empty slug marks a row that must be refused, with the JSON error body as well as the
    // status.
    if (slug.isEmpty()) {
        QCOMPARE(fetched.status, 404);
        QCOMPARE(QJsonDocument::fromJson(fetched.body).object().value(QStringLiteral("error")).toString(),
                 QStringLiteral("not_found"));
        return;
    }
    const QByteArray expected = drawnCover(slug);
    // These are the first bytes of a JPEG. Without this check a missing resource would give an
    // empty array, and an empty answer would compare equal to it.
    QVERIFY(expected.startsWith("\xFF\xD8\xFF"));
    QCOMPARE(fetched.status, 200);
    QCOMPARE(fetched.contentType, QByteArray("image/jpeg"));
    QCOMPARE(fetched.body, expected);
}

// Every cover address of the list answers with the drawn cover it names,
// so no game of the list points at a picture that is not there.
void TestCoverEndpoints::gameListAddressesLeadToArt()
{
    const Fetched list = fetch(QStringLiteral("/api/games"));
    QCOMPARE(list.status, 200);
    QStringList served;
    for (const QJsonValue &value : QJsonDocument::fromJson(list.body).array()) {
        const QString address = value.toObject().value(QStringLiteral("cover_url")).toString();
        // A missing or non-string cover_url also reads as empty, so a game without art is passed
        // over here.
        if (address.isEmpty())
            continue;
        // Cuts the four characters of ".jpg" off the file name: an address ending in /cs2.jpg
        // gives "cs2".
        const QString slug = QUrl(address).fileName().chopped(4);
        const Fetched cover = fetch(address);
        QCOMPARE(cover.status, 200);
        QCOMPARE(cover.body, drawnCover(slug));
        served << slug;
    }
    // Comparing the whole list, in order, also catches a loop that checked nothing because the
    // answer held no games or no addresses.
    QCOMPARE(served, (QStringList{QStringLiteral("valorant"), QStringLiteral("cs2"), QStringLiteral("gta-v-fivem")}));
}

QTEST_GUILESS_MAIN(TestCoverEndpoints)
#include "tst_coverendpoints.moc"

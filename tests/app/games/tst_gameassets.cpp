// The pictures and the catalogue file that the build compiles into the
// program: a 2:3 JPEG cover for every featured entry, a flag for every code
// the relay list can hand out, and the catalogue file where the catalogue
// reads it.
#include "games/CatalogueFile.h"
#include "games/Countries.h"
#include "games/FeaturedGames.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QtTest>

class GameAssetsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFeaturedEntryHasItsCover();
    void featuredCoversCarryNoTitle();
    void everyCountryCodeHasItsFlag();
    void catalogueFileIsWhereTheCatalogueReadsIt();
};

void GameAssetsTest::initTestCase()
{
    // The catalogue's constructor does this in the program.
    Q_INIT_RESOURCE(game_assets);
}

void GameAssetsTest::everyFeaturedEntryHasItsCover()
{
    QCOMPARE(featuredGames().size(), size_t(23));
    QSet<QByteArray> pictures;
    for (const FeaturedGame& game : featuredGames()) {
        const QString url = featuredCoverUrl(QString::fromUtf8(game.slug));
        QVERIFY(url.startsWith(QLatin1String("qrc:")));
        QImageReader reader(url.mid(3));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage cover = reader.read();
        QVERIFY2(!cover.isNull(), game.slug);
        QCOMPARE(cover.width() * 3, cover.height() * 2);
        pictures.insert(QByteArray(reinterpret_cast<const char*>(cover.constBits()), cover.sizeInBytes()));
    }
    // Each cover is drawn for its own game.
    QCOMPARE(pictures.size(), 23);
}

// A tile writes the name on its own band over the foot of the art; a title
// drawn into the art (white type) would be cut by the band or doubled.
void GameAssetsTest::featuredCoversCarryNoTitle()
{
    for (const FeaturedGame& game : featuredGames()) {
        const QImage cover = QImage(featuredCoverUrl(QString::fromUtf8(game.slug)).mid(3))
                                 .convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!cover.isNull(), game.slug);
        for (int y = cover.height() / 2; y < cover.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(cover.constScanLine(y));
            for (int x = 0; x < cover.width(); ++x) {
                const QRgb pixel = line[x];
                const bool nearWhite = qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
                if (nearWhite)
                    QFAIL(qPrintable(QStringLiteral("%1: white type at %2,%3").arg(game.slug).arg(x).arg(y)));
            }
        }
    }
}

void GameAssetsTest::everyCountryCodeHasItsFlag()
{
    for (const QString& code : countryCodes()) {
        const QImage flag(QStringLiteral(":/qt/qml/Quorvel/assets/flags/%1.png").arg(code));
        QVERIFY2(!flag.isNull(), qPrintable(code));
        QCOMPARE(flag.width(), 80);
        QVERIFY(flag.height() >= 31 && flag.height() <= 98);
    }
    // Nothing beyond the table, so every flag the relay list names exists and no other.
    QCOMPARE(QDir(QStringLiteral(":/qt/qml/Quorvel/assets/flags")).entryList(QDir::Files).size(), 252);
}

void GameAssetsTest::catalogueFileIsWhereTheCatalogueReadsIt()
{
    QVERIFY(QFile::exists(CatalogueFile::resourcePath()));
}

QTEST_MAIN(GameAssetsTest)
#include "tst_gameassets.moc"

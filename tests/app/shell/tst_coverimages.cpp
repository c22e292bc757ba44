// The covers' pictures: what part of the art fills a tile, the decode at the
// drawn size, the frosted band's blur and the shared cache.
#include "shell/CoverImages.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

class CoverImagesTest : public QObject {
    Q_OBJECT

private slots:
    void cropFillsTheTileCentred_data();
    void cropFillsTheTileCentred();
    void decodesAtTheDrawnSize_data();
    void decodesAtTheDrawnSize();
    void somethingElseIsNoPicture();
    void blurSpreadsAndKeepsTheEdgesLit();
    void frostedStripIsTheBottomOfWhatIsShown();
    void cacheSharesAPicture();
};

void CoverImagesTest::cropFillsTheTileCentred_data()
{
    QTest::addColumn<QSize>("art");
    QTest::addColumn<QSizeF>("tile");
    QTest::addColumn<QRectF>("crop");
    QTest::newRow("same shape") << QSize(400, 600) << QSizeF(200, 300) << QRectF(0, 0, 400, 600);
    QTest::newRow("wide art: the sides go") << QSize(920, 430) << QSizeF(200, 300) << QRectF(316.667, 0, 286.667, 430);
    QTest::newRow("tall art: top and bottom go") << QSize(400, 1000) << QSizeF(200, 300) << QRectF(0, 200, 400, 600);
    QTest::newRow("no art") << QSize() << QSizeF(200, 300) << QRectF();
    QTest::newRow("no tile") << QSize(400, 600) << QSizeF(0, 300) << QRectF();
}

void CoverImagesTest::cropFillsTheTileCentred()
{
    QFETCH(QSize, art);
    QFETCH(QSizeF, tile);
    QFETCH(QRectF, crop);
    const QRectF got = CoverImages::cropFor(art, tile);
    QCOMPARE(got.isEmpty(), crop.isEmpty());
    QVERIFY2(qAbs(got.x() - crop.x()) < 0.01 && qAbs(got.y() - crop.y()) < 0.01
                 && qAbs(got.width() - crop.width()) < 0.01 && qAbs(got.height() - crop.height()) < 0.01,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
}

void CoverImagesTest::decodesAtTheDrawnSize_data()
{
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QSize>("decoded");
    // The file is 480 x 720, as the built-in covers.
    QTest::newRow("a shelf tile") << QSize(192, 256) << QSize(192, 288);
    QTest::newRow("a wide target keeps the aspect") << QSize(256, 128) << QSize(256, 384);
    QTest::newRow("never larger than the file") << QSize(960, 1440) << QSize(480, 720);
    QTest::newRow("no size: the whole file") << QSize() << QSize(480, 720);
}

void CoverImagesTest::decodesAtTheDrawnSize()
{
    QFETCH(QSize, target);
    QFETCH(QSize, decoded);
    QTemporaryDir folder;
    QImage art(480, 720, QImage::Format_RGB32);
    art.fill(Qt::darkCyan);
    const QString path = folder.filePath(QStringLiteral("cover.jpg"));
    QVERIFY(art.save(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // From the file and from the bytes a network reply brought.
    QCOMPARE(CoverImages::decode(path, {}, target).size(), decoded);
    QCOMPARE(CoverImages::decode(QString(), bytes, target).size(), decoded);
}

void CoverImagesTest::somethingElseIsNoPicture()
{
    QVERIFY(CoverImages::decode(QString(), QByteArrayLiteral("<html>not found</html>"), QSize(100, 100)).isNull());
    QVERIFY(CoverImages::decode(QStringLiteral("/nonexistent/cover.jpg"), {}, QSize(100, 100)).isNull());
    QVERIFY(CoverImages::decode(QString(), {}, QSize(100, 100)).isNull());
}

// A frosted band over an even colour stays that colour up to its edges (the
// edges are clamped, not faded into transparency), and a bright line spreads
// into its neighbours.
void CoverImagesTest::blurSpreadsAndKeepsTheEdgesLit()
{
    QImage even(60, 20, QImage::Format_ARGB32_Premultiplied);
    even.fill(QColor(200, 40, 90));
    const QImage evenBlurred = CoverImages::blurred(even, 6);
    for (const QPoint at : {QPoint(0, 0), QPoint(59, 19), QPoint(30, 10), QPoint(0, 19)})
        QCOMPARE(QColor(evenBlurred.pixel(at)), QColor(200, 40, 90));

    QImage line(60, 20, QImage::Format_ARGB32_Premultiplied);
    line.fill(Qt::black);
    QPainter(&line).fillRect(30, 0, 1, 20, Qt::white);
    const QImage lineBlurred = CoverImages::blurred(line, 4);
    QVERIFY(qRed(lineBlurred.pixel(30, 10)) < 255);
    QVERIFY(qRed(lineBlurred.pixel(34, 10)) > 0);
    QCOMPARE(qRed(lineBlurred.pixel(5, 10)), 0);
    QCOMPARE(CoverImages::blurred(line, 0), line);
}

void CoverImagesTest::frostedStripIsTheBottomOfWhatIsShown()
{
    // Top half red, bottom half blue: the band of a tile drawn at half the
    // art's size shows blue only, at the art's own resolution.
    QImage art(400, 600, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::red);
    QPainter(&art).fillRect(0, 300, 400, 300, Qt::blue);
    const QImage strip = CoverImages::frostedStrip(art, QSizeF(200, 300), 50);
    QCOMPARE(strip.size(), QSize(400, 100));
    QCOMPARE(QColor(strip.pixel(0, 0)), QColor(Qt::blue));
    QCOMPARE(QColor(strip.pixel(399, 99)), QColor(Qt::blue));
    QVERIFY(CoverImages::frostedStrip(QImage(), QSizeF(200, 300), 50).isNull());
    QVERIFY(CoverImages::frostedStrip(art, QSizeF(200, 300), 0).isNull());
}

void CoverImagesTest::cacheSharesAPicture()
{
    const QString key = CoverImages::keyFor(QStringLiteral("qrc:/a.jpg"), QSize(192, 320));
    QVERIFY(key != CoverImages::keyFor(QStringLiteral("qrc:/a.jpg"), QSize(256, 384)));
    QVERIFY(CoverImages::cached(key).isNull());
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::green);
    CoverImages::keep(key, picture);
    QCOMPARE(CoverImages::cached(key), picture);
}

QTEST_GUILESS_MAIN(CoverImagesTest)
#include "tst_coverimages.moc"

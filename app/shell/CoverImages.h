#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The covers' pictures, shared by every tile that draws them: decoded at the
// size they are drawn (never larger than the file) and kept in one cache for
// the process, so a page shown again or a second tile of the same game
// decodes nothing. The frosted band's blur is made here once per tile size.
class CoverImages {
public:
    // Every tile of the largest page; a picture a tile still shows costs
    // nothing more here, since the tile shares it.
    static constexpr qsizetype CacheKiB = 16 * 1024;

    // The picture from the cache, or a null image.
    static QImage cached(const QString& key);
    static void keep(const QString& key, const QImage& image);
    static QString keyFor(const QString& source, QSize target);

    // Decodes the file's bytes (or the file at path when bytes is empty) at
    // the smallest size that still covers target with its aspect kept; a
    // null image when it is not a picture.
    static QImage decode(const QString& path, const QByteArray& bytes, QSize target);
    // What fills an item of `size` with the aspect kept and the overflow
    // cropped, centred: the part of the art drawn.
    static QRectF cropFor(QSize art, QSizeF size);
    // The bottom `height` rows of the art as it fills `size`, blurred as a
    // frosted glass would (edges clamped, so the band's sides stay lit).
    static QImage frostedStrip(const QImage& art, QSizeF size, qreal height);
    // A separable box blur, three passes each way, which comes close to a
    // Gaussian; radius 0 leaves the picture as it is.
    static QImage blurred(const QImage& image, int radius);
};

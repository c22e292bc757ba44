/*
 * Decodes pictures at a reduced size, keeps them in one mutex-guarded cache of bounded size, and
 * computes the crop and the blurred strip a tile draws. A caller builds a key with keyFor(), tries
 * cached(), and on a miss runs decode() and hands the result to keep(). The cache is the only
 * state held between calls; the other functions work on their arguments alone, so they can run on
 * a worker thread.
 */
#include "shell/CoverImages.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>
#include <QMutex>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

// The band's blur reaches 40 item pixels either way; three box passes of a
// third of that come close to it.
constexpr qreal FrostReach = 40.0;

struct Shared {
    QMutex lock;
    // Costs are counted in KiB; the least recently used pictures go first once their sum would
    // pass the limit.
    QCache<QString, QImage> images{CoverImages::CacheKiB};
};

Shared& shared()
{
    static Shared instance;
    return instance;
}

// One pass of a running-sum box blur over `count` pixels `step` apart, with
// the edges clamped.
void boxPass(QRgb* pixels, int count, int step, int radius, std::vector<QRgb>& line)
{
    line.resize(size_t(count));
    // The pass writes over its own input, so the sums must read from this copy.
    for (int i = 0; i < count; ++i)
        line[size_t(i)] = pixels[i * step];
    const auto at = [&](int i) { return line[size_t(qBound(0, i, count - 1))]; };
    int a = 0, r = 0, g = 0, b = 0;
    // The window starts centred on pixel 0: with radius 2, pixel 0 counts three times (offsets -2,
    // -1 and 0), which keeps the edge from darkening.
    for (int i = -radius; i <= radius; ++i) {
        const QRgb p = at(i);
        a += qAlpha(p), r += qRed(p), g += qGreen(p), b += qBlue(p);
    }
    const int width = 2 * radius + 1;
    for (int i = 0; i < count; ++i) {
        pixels[i * step] = qRgba(r / width, g / width, b / width, a / width);
        const QRgb in = at(i + radius + 1);
        const QRgb out = at(i - radius);
        a += qAlpha(in) - qAlpha(out), r += qRed(in) - qRed(out);
        g += qGreen(in) - qGreen(out), b += qBlue(in) - qBlue(out);
    }
}

} // namespace

QImage CoverImages::cached(const QString& key)
{
    QMutexLocker locker(&shared().lock);
    const QImage* image = shared().images.object(key);
    // Copied while the lock is held, since a keep() on another thread may evict and delete the
    // cached object; the copy shares its pixels.
    return image ? *image : QImage();
}

void CoverImages::keep(const QString& key, const QImage& image)
{
    if (image.isNull())
        return;
    QMutexLocker locker(&shared().lock);
    // The cache owns the new object. The cost is at least 1, so pictures below 1 KiB count too.
    shared().images.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
}

QString CoverImages::keyFor(const QString& source, QSize target)
{
    return QStringLiteral("%1x%2 %3").arg(target.width()).arg(target.height()).arg(source);
}

QImage CoverImages::decode(const QString& path, const QByteArray& bytes, QSize target)
{
    if (path.isEmpty() && bytes.isEmpty())
        return {};
    QBuffer buffer;
    QImageReader reader;
    if (bytes.isEmpty()) {
        reader.setFileName(path);
    } else {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    }
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && target.width() > 0 && target.height() > 0) {
        // The larger ratio makes both sides cover the target: a 640x960 file for 320x448 gives 0.5
        // and decodes at 320x480. A factor of 1 or more leaves the file's size.
        const qreal factor = qMax(qreal(target.width()) / full.width(), qreal(target.height()) / full.height());
        if (factor < 1)
            reader.setScaledSize(QSize(qMax(1, qCeil(full.width() * factor)), qMax(1, qCeil(full.height() * factor))));
    }
    const QImage image = reader.read();
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRectF CoverImages::cropFor(QSize art, QSizeF size)
{
    if (art.isEmpty() || size.isEmpty())
        return {};
    // Art of 600x900 in a 300x300 item gives factor 0.5, so 600x600 art pixels show, starting 150
    // rows down.
    const qreal factor = qMax(size.width() / art.width(), size.height() / art.height());
    const QSizeF shown(size.width() / factor, size.height() / factor);
    return {(art.width() - shown.width()) / 2, (art.height() - shown.height()) / 2, shown.width(), shown.height()};
}

QImage CoverImages::frostedStrip(const QImage& art, QSizeF size, qreal height)
{
    const QRectF crop = cropFor(art.size(), size);
    if (crop.isEmpty() || height <= 0)
        return {};
    // The strip at the art's own resolution, so the blur costs what the
    // picture holds and no more.
    const qreal scale = crop.width() / size.width();
    const QRectF rows(crop.left(), crop.bottom() - height * scale, crop.width(), height * scale);
    const QImage strip = art.copy(rows.toAlignedRect());
    return blurred(strip, qMax(1, qRound(FrostReach * scale / 3)));
}

QImage CoverImages::blurred(const QImage& image, int radius)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius <= 0 || result.isNull())
        return result;
    std::vector<QRgb> line;
    // bits() detaches the pixels, so the caller's image stays unchanged.
    auto* pixels = reinterpret_cast<QRgb*>(result.bits());
    const int stride = int(result.bytesPerLine() / 4);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < result.height(); ++y)
            boxPass(pixels + y * stride, result.width(), 1, radius, line);
        for (int x = 0; x < result.width(); ++x)
            boxPass(pixels + x, result.height(), stride, radius, line);
    }
    return result;
}

/*
 * Supplies a country's flag by its code, either loaded from the source folder or, for "xk", drawn
 * on a canvas of its own. Both kinds pass through scaled(), which cuts off the transparent margin
 * and brings the rest to the common width. A file that does not load and an image with nothing
 * painted both end as a null image.
 */
#include "artwork/FlagImages.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

// Canvas of the package's images: the flag sits inside a transparent margin.
constexpr int SourceWidth = 320;
constexpr int SourceHeight = 240;

QRect paintedArea(const QImage& image)
{
    // The limits start inside out, so the first painted pixel sets all four; if `right` is still
    // -1 at the end, there was none. Rows are read as QRgb, so the image must already be in a
    // 32-bit format.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Both corners belong to the rectangle: columns 24 to 295 give a width of 272.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QPolygonF star(QPointF centre, qreal outer)
{
    QPolygonF points;
    // This ratio of inner to outer radius puts the edges of opposite arms in line, as in a regular
    // five-pointed star.
    const qreal inner = outer * 0.382;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, alternating between tip and notch. The first is a tip
        // pointing up, since y grows downwards.
        const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const qreal radius = i % 2 ? inner : outer;
        points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}

} // namespace

FlagImages::FlagImages(const QString& sourceFolder)
    : m_sourceFolder(sourceFolder)
{
}

QImage FlagImages::flagFor(const QString& code) const
{
    if (code == QLatin1String("xk"))
        return scaled(kosovo());
    // Apart from the two special codes, the code is the file name as it stands, so its case has to
    // match the file's.
    const QString file = code == QLatin1String("un") ? QStringLiteral("_united_nations.png") : code + QLatin1String(".png");
    const QImage source(QDir(m_sourceFolder).filePath(file));
    return source.isNull() ? QImage() : scaled(source);
}

QImage FlagImages::scaled(const QImage& source) const
{
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    const QRect area = paintedArea(argb);
    if (area.isEmpty())
        return QImage();
    // The height follows the trimmed flag's proportions: 272 by 180 becomes 80 wide and about 53
    // high.
    return argb.copy(area).scaledToWidth(Width, Qt::SmoothTransformation);
}

// Drawn on the package's canvas, in the package's shape, so that it trims
// and scales like its neighbours: a blue field, the country's outline in
// gold and six white stars in an arc above it.
QImage FlagImages::kosovo() const
{
    QImage image(SourceWidth, SourceHeight, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without clearing them the margin could not be
    // recognised and trimmed.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF field(24, 40, 272, 180);
    QPainterPath frame;
    frame.addRoundedRect(field, 10, 10);
    painter.fillPath(frame, QColor(0x24, 0x4a, 0xa5));

    const QPolygonF land({{126, 128}, {140, 116}, {156, 114}, {168, 104}, {182, 110}, {190, 124}, {198, 132},
                          {194, 150}, {184, 166}, {168, 180}, {152, 184}, {140, 176}, {132, 160}, {122, 146}});
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd0, 0xa6, 0x50));
    painter.drawPolygon(land);

    painter.setBrush(Qt::white);
    const QPointF arcCentre(160, 150);
    for (int i = 0; i < 6; ++i) {
        // The angles run from 225 to 315 degrees in steps of 18, evenly about 270, which is
        // straight up here. The first star lies near (101, 91).
        const qreal angle = std::numbers::pi * (1.25 + 0.1 * i);
        painter.drawPolygon(star(arcCentre + QPointF(84 * std::cos(angle), 84 * std::sin(angle)), 9));
    }
    return image;
}

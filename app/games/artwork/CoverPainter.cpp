/*
 * Turns a slug into an abstract picture whose choices all derive from the slug's hash: the hash
 * gives the base hue and also seeds the number sequence that places the shapes. The background
 * comes first because its opaque fill covers the whole image, whose pixels start out undefined;
 * the glow, circles, bands and shade are then blended over it. Each draw from the sequence shifts
 * those after it, so adding, removing or moving one changes the covers.
 */
#include "artwork/CoverPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// FNV-1a: stable across runs and platforms, unlike qHash with its random seed.
quint32 stableHash(const QString& text)
{
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        // The cast matters where char is signed: a byte above 127 would otherwise be sign-extended
        // and flip the upper bits of the hash too. The multiplication wraps at 32 bits by design
        // of the hash.
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    return hash;
}

// A small deterministic sequence for the shapes.
class Dice {
public:
    explicit Dice(quint32 seed)
        : m_state(seed ? seed : 1u)
    {
    }
    quint32 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Both ends are included: between(3, 6) takes next() % 4, which is 0 to 3, and adds 3. `high`
    // must not be below `low`.
    int between(int low, int high) { return low + static_cast<int>(next() % static_cast<quint32>(high - low + 1)); }

private:
    quint32 m_state;
};

int hueOf(quint32 seed)
{
    return static_cast<int>(seed % 360u);
}

} // namespace

QImage CoverPainter::paint(const QString& slug) const
{
    QImage image(Width, Height, QImage::Format_RGB32);
    const quint32 seed = stableHash(slug);
    paintBackground(image, seed);
    paintShapes(image, seed);
    return image;
}

void CoverPainter::paintBackground(QImage& image, quint32 seed) const
{
    const int hue = hueOf(seed);
    QLinearGradient gradient(0, 0, Width * 0.4, Height);
    gradient.setColorAt(0.0, QColor::fromHsv(hue, 170, 150));
    // The hue has to stay within 0 to 359, so it wraps: 340 + 35 = 375 becomes 15.
    gradient.setColorAt(0.55, QColor::fromHsv((hue + 35) % 360, 200, 70));
    gradient.setColorAt(1.0, QColor::fromHsv((hue + 60) % 360, 210, 22));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
}

void CoverPainter::paintShapes(QImage& image, quint32 seed) const
{
    Dice dice(seed);
    const int hue = hueOf(seed);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // A soft glow behind the shapes.
    QRadialGradient glow(QPointF(dice.between(80, Width - 80), dice.between(120, 320)), 320);
    glow.setColorAt(0.0, QColor::fromHsv((hue + 180) % 360, 120, 255, 110));
    glow.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.fillRect(image.rect(), glow);

    // Rings and discs.
    const int circles = dice.between(3, 6);
    for (int i = 0; i < circles; ++i) {
        const QPointF centre(dice.between(-60, Width + 60), dice.between(-60, Height - 200));
        const qreal radius = dice.between(40, 220);
        // Adding 360 before the remainder keeps the hue from going negative: 10 - 50 + 360 = 320,
        // where -40 % 360 would stay -40.
        const QColor colour = QColor::fromHsv((hue + dice.between(-50, 90) + 360) % 360, 140, 255,
                                              dice.between(28, 70));
        if (dice.next() % 2) {
            painter.setPen(QPen(colour, dice.between(6, 22)));
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
        }
        painter.drawEllipse(centre, radius, radius);
    }

    // Diagonal bands.
    painter.setPen(Qt::NoPen);
    const int bands = dice.between(2, 4);
    for (int i = 0; i < bands; ++i) {
        // A band leans right by Width on its way up, so even a start at -480 reaches the picture,
        // meeting the top edge at 0.
        const int x = dice.between(-Width, Width);
        const int thickness = dice.between(14, 70);
        QPainterPath band;
        band.moveTo(x, Height);
        band.lineTo(x + thickness, Height);
        band.lineTo(x + thickness + Width, 0);
        band.lineTo(x + Width, 0);
        band.closeSubpath();
        painter.setBrush(QColor(255, 255, 255, dice.between(12, 34)));
        painter.drawPath(band);
    }

    // Darken the foot, where the tiles set the name on their band.
    QLinearGradient shade(0, Height * 0.45, 0, Height);
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 200));
    painter.fillRect(image.rect(), shade);
}

#include "artwork/CoverPainter.h"

#include <QFont>
#include <QFontMetrics>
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
    int between(int low, int high) { return low + static_cast<int>(next() % static_cast<quint32>(high - low + 1)); }

private:
    quint32 m_state;
};

int hueOf(quint32 seed)
{
    return static_cast<int>(seed % 360u);
}

constexpr int TitleMargin = 36;
constexpr int TitleBottom = 64;
constexpr int TitleMaxLines = 4;

struct TitleLayout {
    QFont font;
    QStringList lines;
};

// Greedy word wrap; a word wider than the line gets a line of its own.
QStringList wrapWords(const QString& title, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

TitleLayout fitTitle(const QString& title, int width)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setLetterSpacing(QFont::PercentageSpacing, 96);
    for (int pixels = 72; pixels > 20; pixels -= 4) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        const QStringList lines = wrapWords(title, metrics, width);
        bool fits = lines.size() <= TitleMaxLines;
        for (const QString& line : lines)
            fits = fits && metrics.horizontalAdvance(line) <= width;
        if (fits)
            return {font, lines};
    }
    const QFontMetrics metrics(font);
    return {font, wrapWords(title, metrics, width)};
}

} // namespace

QImage CoverPainter::paint(const QString& slug, const QString& title) const
{
    QImage image(Width, Height, QImage::Format_RGB32);
    const quint32 seed = stableHash(slug);
    paintBackground(image, seed);
    paintShapes(image, seed);
    paintTitle(image, title);
    return image;
}

void CoverPainter::paintBackground(QImage& image, quint32 seed) const
{
    const int hue = hueOf(seed);
    QLinearGradient gradient(0, 0, Width * 0.4, Height);
    gradient.setColorAt(0.0, QColor::fromHsv(hue, 170, 150));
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

    // Darken the foot so the title reads on any colour.
    QLinearGradient shade(0, Height * 0.45, 0, Height);
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 200));
    painter.fillRect(image.rect(), shade);
}

void CoverPainter::paintTitle(QImage& image, const QString& title) const
{
    const int width = Width - 2 * TitleMargin;
    const TitleLayout layout = fitTitle(title, width);
    const QFontMetrics metrics(layout.font);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(layout.font);

    int baseline = Height - TitleBottom - (static_cast<int>(layout.lines.size()) - 1) * metrics.lineSpacing();
    // An accent rule above the title.
    painter.fillRect(TitleMargin, baseline - metrics.ascent() - 28, 56, 6, QColor(255, 255, 255, 220));
    for (const QString& line : layout.lines) {
        painter.setPen(QColor(0, 0, 0, 150));
        painter.drawText(TitleMargin + 2, baseline + 3, line);
        painter.setPen(Qt::white);
        painter.drawText(TitleMargin, baseline, line);
        baseline += metrics.lineSpacing();
    }
}

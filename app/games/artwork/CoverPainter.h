#pragma once

#include <QImage>
#include <QString>

// Draws the cover art of a featured game: our own abstract artwork in 2:3,
// seeded by the slug so that every build draws the same picture, with the
// title set in large type near the bottom.
class CoverPainter {
public:
    static constexpr int Width = 480;
    static constexpr int Height = 720;

    QImage paint(const QString& slug, const QString& title) const;

private:
    void paintBackground(QImage& image, quint32 seed) const;
    void paintShapes(QImage& image, quint32 seed) const;
    void paintTitle(QImage& image, const QString& title) const;
};

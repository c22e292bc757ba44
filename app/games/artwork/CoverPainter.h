#pragma once

#include <QImage>
#include <QString>

// Draws the cover art of a featured game: our own abstract artwork in 2:3,
// seeded by the slug so that every build draws the same picture. It carries
// no title: every tile writes the game's name on its own band, which would
// cut a title in the art and sit on top of it.
class CoverPainter {
public:
    static constexpr int Width = 480;
    static constexpr int Height = 720;

    QImage paint(const QString& slug) const;

private:
    void paintBackground(QImage& image, quint32 seed) const;
    void paintShapes(QImage& image, quint32 seed) const;
};

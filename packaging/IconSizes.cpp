// quorvel-icon-sizes SOURCE.png FOLDER NAME: writes the program's icon into
// FOLDER/<n>x<n>/apps/NAME.png at each size the hicolor theme expects, scaled
// from the one large picture the tree keeps.
#include <QDir>
#include <QImage>
#include <QString>

#include <array>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: quorvel-icon-sizes SOURCE.png FOLDER NAME\n", stderr);
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "quorvel-icon-sizes: cannot read %s\n", argv[1]);
        return 1;
    }
    constexpr std::array<int, 7> Sizes{16, 24, 32, 48, 64, 128, 256};
    for (const int size : Sizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        const QImage scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder)
            || !scaled.save(folder + QLatin1Char('/') + QString::fromLocal8Bit(argv[3]) + QStringLiteral(".png"))) {
            std::fprintf(stderr, "quorvel-icon-sizes: cannot write %dx%d\n", size, size);
            return 1;
        }
    }
    return 0;
}

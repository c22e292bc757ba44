#include "sluicer/SluicerLocator.h"

#include <QFileInfo>

#include <array>

QString locateSluicer(const QString& applicationFolder)
{
    const std::array<QString, 2> candidates {
        applicationFolder + QStringLiteral("/bin/sluicer"),
        applicationFolder + QStringLiteral("/sluicer"),
    };
    for (const QString& candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile())
            return file.canonicalFilePath();
    }
    return {};
}

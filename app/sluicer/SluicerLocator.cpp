/*
 * Looks for sluicer's executable in two places, in order, and the first that is a file wins.
 * isFile follows links, so a link to the executable counts and its target's path is returned.
 */
#include "sluicer/SluicerLocator.h"

#include <QFileInfo>

#include <array>

QString locateSluicer(const QString& applicationFolder)
{
    const std::array<QString, 2> candidates {
        sluicerPlace(applicationFolder),
        applicationFolder + QStringLiteral("/sluicer"),
    };
    for (const QString& candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile())
            return file.canonicalFilePath();
    }
    return {};
}

QString sluicerPlace(const QString& applicationFolder)
{
    return applicationFolder + QStringLiteral("/bin/sluicer");
}

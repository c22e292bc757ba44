#pragma once

#include <QString>

// sluicer's executable for an application folder: <folder>/bin/sluicer, else
// <folder>/sluicer, as a canonical path (the pipe compares it exactly with its
// client's executable); empty when neither is a file.
QString locateSluicer(const QString& applicationFolder);
// Where sluicer belongs in an application folder: <folder>/bin/sluicer.
QString sluicerPlace(const QString& applicationFolder);

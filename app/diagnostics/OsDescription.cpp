/*
 * Joins three QSysInfo strings into one line, read anew per call.
 */
#include "diagnostics/OsDescription.h"

#include <QSysInfo>

QString osDescription()
{
    return QStringLiteral("%1 (%2, %3)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture());
}

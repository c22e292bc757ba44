/*
 * Gives an empty text for an invalid moment, otherwise local time.
 */
#include "common/MomentText.h"

#include <QLocale>

QString momentText(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    return QLocale().toString(moment.toLocalTime(), QLocale::ShortFormat);
}

#pragma once

#include <QDateTime>
#include <QString>

// A moment as every page writes it: the date and time in the short form of
// the default locale, which the interface language sets, in local time. One
// form per language, so that no two lists on a screen disagree.
QString momentText(const QDateTime& moment);

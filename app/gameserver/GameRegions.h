#pragma once

#include "gameserver/GameRegion.h"

#include <QList>
#include <QString>

// The 18 game regions, in display order. Built once, on first use from any
// thread, and never changed afterwards.
const QList<GameRegion>& gameRegions();

// The region's label in the interface language (translation context
// "GameRegions"); the Portuguese source when no translation is installed.
QString gameRegionLabel(const GameRegion& region);

// The form in which place names are compared: accents dropped, lower case,
// trimmed, inner runs of white space collapsed to one space. Punctuation stays.
QString normalizeRegionText(const QString& text);

// The key of the region in `regions` that stands for a relay in `city` and
// `country` (free-form texts, as the service sends them): the city first,
// matched against the city part of each untranslated label and then a few
// aliases, else the country. Empty when the answer is not a key of `regions`.
QString regionKeyFor(const QList<GameRegion>& regions, const QString& city, const QString& country);

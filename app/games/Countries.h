#pragma once

#include <QSet>
#include <QString>

// A relay's country as the lower-case two-letter code that names its flag
// image (":/qt/qml/Quorvel/assets/flags/<code>.png"), from a code or a country
// name in Portuguese or English in any case, with or without accents; empty
// when the text names no country we carry a flag for.
QString countryCode(const QString& country);

// The translated continent label of a relay's region code ("sa", "eu", ...,
// any case, blanks around it ignored); any other region comes back trimmed,
// in its own case. Texts live in the translation context "Countries".
QString regionLabelFor(const QString& region);

// The codes we carry a flag image for: ISO 3166-1 alpha-2 plus "eu", "un" and "xk".
const QSet<QString>& countryCodes();

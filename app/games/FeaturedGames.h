#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <span>

// The games and applications built into the program ahead of every other
// source, each with a cover image of its own among the resources.
struct FeaturedGame {
    const char* slug; // the cover file's base name
    const char* name; // the display name
};

// The 23 featured entries in the order the catalogue shows them.
std::span<const FeaturedGame> featuredGames();

// The cover resource of a slug, as the pages load it.
QString featuredCoverUrl(const QString& slug);

// Normalised name -> slug, for the featured names and the other names players
// and the service use for the same games ("GTA 5", "Call of Duty", ...).
const QHash<QString, QString>& gameSlugAliases();

// Normalised names of titles that exist only on phones; they never enter the catalogue.
const QSet<QString>& mobileOnlyTitles();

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
    // The game's Steam application id; 0 when Steam does not sell it. The
    // store names these games otherwise, and renames them ("Counter-Strike:
    // Global Offensive"): the id is what finds the catalogue's row.
    int steamAppId = 0;
};

// The 23 featured entries in the order the catalogue shows them.
std::span<const FeaturedGame> featuredGames();

// The slug of the featured game that Steam sells under this id; empty for any
// other id.
QString featuredSlugForSteamApp(int appId);

// The cover resource of a slug, as the pages load it.
QString featuredCoverUrl(const QString& slug);

// Normalised name -> slug, for the featured names and the other names players
// and the service use for the same games ("GTA 5", "Call of Duty", ...).
const QHash<QString, QString>& gameSlugAliases();

// Normalised names of titles that exist only on phones; they never enter the catalogue.
const QSet<QString>& mobileOnlyTitles();

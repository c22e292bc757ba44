/*
 * Holds the built-in tables of featured games, their other names and phone-only titles, and
 * answers lookups on them. The two name tables are turned into hashes on first use and then kept,
 * with keys passed through normalizeSearchText. A caller must normalise its text the same way
 * before looking it up, or it will miss.
 */
#include "games/FeaturedGames.h"

#include "games/SearchText.h"

#include <iterator>

namespace {

// The order here is the display order. Entries without a third value keep the default Steam id of
// 0.
constexpr FeaturedGame Featured[] = {
    {"valorant", "Valorant"},
    {"league-of-legends", "League of Legends"},
    {"cs2", "Counter-Strike 2", 730},
    {"fortnite", "Fortnite"},
    {"gta-v-fivem", "GTA V / FiveM (GTA RP)", 271590},
    {"roblox", "Roblox"},
    {"apex-legends", "Apex Legends", 1172470},
    {"cod-warzone", "Call of Duty: Warzone", 1938090},
    {"dota-2", "Dota 2", 570},
    {"overwatch-2", "Overwatch 2", 2357570},
    {"rainbow-six-siege", "Rainbow Six Siege", 359550},
    {"rocket-league", "Rocket League", 252950},
    {"pubg", "PUBG", 578080},
    {"rust", "Rust", 252490},
    {"world-of-warcraft", "World of Warcraft"},
    {"dayz", "DayZ", 221100},
    {"warframe", "Warframe", 230410},
    {"discord", "Discord"},
    {"chrome", "Google Chrome"},
    {"firefox", "Mozilla Firefox"},
    {"edge", "Microsoft Edge"},
    {"opera", "Opera"},
    {"brave", "Brave"},
};

struct SlugAlias {
    const char* name;
    const char* slug;
};

// Each slug here must also be one in Featured, since the slug names the cover file.
constexpr SlugAlias SlugAliases[] = {
    {"GTA V", "gta-v-fivem"},
    {"GTA V Online", "gta-v-fivem"},
    {"GTA 5", "gta-v-fivem"},
    {"GTA V / FiveM", "gta-v-fivem"},
    {"Grand Theft Auto V", "gta-v-fivem"},
    {"Grand Theft Auto V Legacy", "gta-v-fivem"},
    {"Grand Theft Auto V Enhanced", "gta-v-fivem"},
    {"FiveM", "gta-v-fivem"},
    {"PUBG: BATTLEGROUNDS", "pubg"},
    {"Tom Clancy's Rainbow Six Siege", "rainbow-six-siege"},
    {"Tom Clancy's Rainbow Six Siege X", "rainbow-six-siege"},
    {"Overwatch", "overwatch-2"},
    {"Call of Duty", "cod-warzone"},
    {"Warzone", "cod-warzone"},
    {"Discord", "discord"},
    {"CS2", "cs2"},
    {"Chrome", "chrome"},
    {"Firefox", "firefox"},
    {"Edge", "edge"},
    {"Opera GX", "opera"},
    {"Brave Browser", "brave"},
};

// Plain spellings; they are normalised when the set is built, so case need not be watched here.
constexpr const char* MobileOnly[] = {
    "Free Fire",
    "Free Fire MAX",
    "Garena Free Fire",
    "Call of Duty: Mobile",
    "PUBG Mobile",
    "PUBG: New State",
    "Mobile Legends: Bang Bang",
    "Clash Royale",
    "Clash of Clans",
    "Brawl Stars",
    "Arena of Valor",
    "Honor of Kings",
    "League of Legends: Wild Rift",
    "Wild Rift",
    "Pokemon GO",
    "Standoff 2",
    "Subway Surfers",
    "8 Ball Pool",
};

} // namespace

std::span<const FeaturedGame> featuredGames()
{
    // The span points at a static array and stays valid for the whole run.
    return Featured;
}

QString featuredSlugForSteamApp(int appId)
{
    // Without this test an id of 0 would match the first entry that has no Steam id, "valorant".
    if (appId <= 0)
        return {};
    for (const FeaturedGame& game : Featured) {
        if (game.steamAppId == appId)
            return QString::fromUtf8(game.slug);
    }
    return {};
}

QString featuredCoverUrl(const QString& slug)
{
    // The slug goes in unchecked: "cs2" gives ".../covers/cs2.jpg", and an unknown slug gives a
    // URL with no image behind it.
    return QStringLiteral("qrc:/qt/qml/Quorvel/assets/covers/%1.jpg").arg(slug);
}

const QHash<QString, QString>& gameSlugAliases()
{
    // The language makes this initialisation run once even when several threads call first, and
    // the map is constant afterwards.
    static const QHash<QString, QString> aliases = [] {
        QHash<QString, QString> map;
        map.reserve(std::size(Featured) + std::size(SlugAliases));
        for (const FeaturedGame& game : Featured)
            map.insert(normalizeSearchText(QString::fromUtf8(game.name)), QString::fromUtf8(game.slug));
        // Aliases go in after the featured names, so on an equal normalised name the alias decides
        // the slug.
        for (const SlugAlias& alias : SlugAliases)
            map.insert(normalizeSearchText(QString::fromUtf8(alias.name)), QString::fromUtf8(alias.slug));
        return map;
    }();
    return aliases;
}

const QSet<QString>& mobileOnlyTitles()
{
    static const QSet<QString> titles = [] {
        QSet<QString> set;
        set.reserve(std::size(MobileOnly));
        for (const char* title : MobileOnly)
            set.insert(normalizeSearchText(QString::fromUtf8(title)));
        return set;
    }();
    return titles;
}

/*
 * Holds the built-in table of games and applications with their ports, and finds the row that a
 * free-form game name denotes. gameProfileFor first compares the name exactly with aliases,
 * display names and keys, and only then tries a normalised comparison against the candidate list.
 * That list and the alias hash are derived from the alias rows and the profile table, each built
 * on first use and constant afterwards. Lookups return pointers into the one profile table, so
 * callers share its rows and own nothing. The port helpers below read the same rows or bare range
 * lists.
 */
#include "games/GameProfiles.h"

#include "games/SearchText.h"

#include <QHash>
#include <QPair>

namespace {

using Ranges = QList<PortRange>;

// The texts must be plain Latin-1. A row that leaves out the TCP ranges gets an empty list.
GameProfile game(const char* key, const char* name, const char* exes, Ranges udp, Ranges tcp = {})
{
    return GameProfile{QString::fromLatin1(key), QString::fromLatin1(name), QString::fromLatin1(exes),
                       std::move(udp), std::move(tcp), false};
}

GameProfile application(const char* key, const char* name, const char* exes, Ranges udp, Ranges tcp)
{
    GameProfile profile = game(key, name, exes, std::move(udp), std::move(tcp));
    profile.isApp = true;
    return profile;
}

QList<GameProfile> makeProfiles()
{
    // The browser rows share these lists. UDP 443 carries QUIC beside HTTP and HTTPS over TCP, and
    // it is what makes udpRangesInclude443 true for them.
    const Ranges browserUdp{{443, 443}};
    const Ranges browserTcp{{80, 80}, {443, 443}};
    return {
        game("valorant", "Valorant", "VALORANT.exe", {{7000, 8000}, {8180, 8181}, {8393, 8400}}),
        game("lol", "League of Legends", "League of Legends.exe", {{5000, 5500}, {8088, 8088}}),
        game("cs2", "Counter-Strike 2", "cs2.exe", {{27000, 27200}}),
        game("fortnite", "Fortnite", "FortniteClient-Win64-Shipping.exe",
             {{3478, 3479}, {5222, 5222}, {5795, 5847}, {12000, 65000}}),
        game("gtav", "GTA V / FiveM", "GTA5.exe,GTA5_Enhanced.exe,FiveM.exe",
             {{6672, 6672}, {30120, 30120}, {61455, 61458}}, {{30120, 30120}}),
        game("roblox", "Roblox", "RobloxPlayerBeta.exe", {{49152, 65535}}),
        game("apex", "Apex Legends", "r5apex.exe",
             {{1024, 1124}, {3074, 3074}, {3478, 3479}, {18000, 18000}, {27015, 27015}, {29900, 29900},
              {37000, 42000}}),
        game("cod", "Call of Duty", "cod.exe,ModernWarfare.exe,BlackOpsColdWar.exe",
             {{3074, 3074}, {27000, 27031}, {30000, 32000}}),
        game("dota2", "Dota 2", "dota2.exe", {{27000, 27200}, {4380, 4380}}),
        game("overwatch", "Overwatch 2", "Overwatch.exe",
             {{3478, 3479}, {5060, 5062}, {6250, 6250}, {12000, 64000}}),
        game("r6", "Rainbow Six Siege", "RainbowSix.exe", {{6015, 6015}, {10000, 10099}, {3074, 3074}}),
        game("rocketleague", "Rocket League", "RocketLeague.exe", {{7000, 9000}}),
        game("pubg", "PUBG", "TslGame.exe", {{7000, 8000}, {27015, 27030}}),
        game("rust", "Rust", "RustClient.exe", {{28015, 28083}}),
        game("wow", "World of Warcraft", "Wow.exe,WowClassic.exe,WowT.exe,WowB.exe,WowClassicT.exe,WowClassicB.exe",
             {}, {{1119, 1119}, {3724, 3724}, {6012, 6012}, {8085, 8086}}),
        application("discord", "Discord", "Discord.exe,DiscordPTB.exe,DiscordCanary.exe",
                    {{19294, 19344}, {50000, 65535}}, {{443, 443}}),
        application("chrome", "Google Chrome", "chrome.exe", browserUdp, browserTcp),
        application("firefox", "Mozilla Firefox", "firefox.exe", browserUdp, browserTcp),
        application("edge", "Microsoft Edge", "msedge.exe", browserUdp, browserTcp),
        application("opera", "Opera", "opera.exe", browserUdp, browserTcp),
        application("brave", "Brave", "brave.exe", browserUdp, browserTcp),
    };
}

// Alias → profile key. Kept as an ordered list so that the normalised pass
// tries the aliases in a fixed order; the exact pass uses the hash below.
using Alias = QPair<QString, QString>;

// Aliases must be written in lower case, because the exact pass looks up a lower-cased name in a
// case-sensitive hash. The second column must be the key of a profile row, otherwise the alias
// leads to null.
const QList<Alias>& aliases()
{
    static const QList<Alias> table = [] {
        const char* const rows[][2] = {
            {"counter-strike 2", "cs2"},
            {"counter strike 2", "cs2"},
            {"cs:go", "cs2"},
            {"league of legends", "lol"},
            {"apex legends", "apex"},
            {"call of duty", "cod"},
            {"warzone", "cod"},
            {"call of duty: warzone", "cod"},
            {"rainbow six siege", "r6"},
            {"gta v", "gtav"},
            {"gta 5", "gtav"},
            {"gta v online", "gtav"},
            {"gta v / fivem (gta rp)", "gtav"},
            {"grand theft auto v", "gtav"},
            {"firefox", "firefox"},
            {"chrome", "chrome"},
            {"edge", "edge"},
            {"opera gx", "opera"},
            {"dota 2", "dota2"},
            {"overwatch 2", "overwatch"},
            {"world of warcraft", "wow"},
            {"rocket league", "rocketleague"},
        };
        QList<Alias> list;
        for (const auto& row : rows)
            list.append({QString::fromLatin1(row[0]), QString::fromLatin1(row[1])});
        return list;
    }();
    return table;
}

const QHash<QString, QString>& aliasIndex()
{
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> hash;
        // If an alias were listed twice, the hash would keep the last row while the normalised
        // pass would take the first, so aliases have to stay unique.
        for (const Alias& alias : aliases())
            hash.insert(alias.first, alias.second);
        return hash;
    }();
    return index;
}

// The game's name in the forms the normalised steps compare.
struct NormalisedName {
    QString trimmed;
    QString norm;
    QString padded;
};

// A name a game may be known by, in the forms it is compared in, and the
// profile it leads to. Made once: a catalogue holds thousands of names, each
// compared with every candidate.
struct Candidate {
    QString norm;
    // " <norm> ", sought as whole words in a multi-word game name.
    QString wordsForm;
    // "<name>:", the only place a one-word candidate matches in a longer name.
    QString colonForm;
    QString profileKey;
};

Candidate candidate(const QString& name, const QString& profileKey)
{
    // The colon form is built from the raw name because normalising turns a colon into a blank.
    // The blanks around the words form make both ends word boundaries: " dota 2 " is not found in
    // " dota 20 ".
    const QString norm = normalizeSearchText(name);
    return Candidate{norm, QLatin1Char(' ') + norm + QLatin1Char(' '), name + QLatin1Char(':'), profileKey};
}

// The aliases first, then each profile's name and key, in that order.
const QList<Candidate>& candidates()
{
    // Building this list calls aliases() and builtInGameProfiles(), so neither of those may ever
    // call back here while it is being initialised.
    static const QList<Candidate> list = [] {
        QList<Candidate> made;
        for (const Alias& alias : aliases())
            made.append(candidate(alias.first, alias.second));
        for (const GameProfile& profile : builtInGameProfiles()) {
            made.append(candidate(profile.name, profile.key));
            made.append(candidate(profile.key, profile.key));
        }
        return made;
    }();
    return list;
}

// A candidate matches a whole normalised name; a multi-word candidate also
// matches as whole words inside it; a one-word candidate only before a colon
// ("Fortnite: Battle Royale"), so "Valorant Beta" stays unmatched.
bool candidateMatches(const Candidate& candidate, const NormalisedName& game)
{
    // A game name made only of signs normalises to an empty text, and an empty candidate would
    // equal it.
    if (candidate.norm.isEmpty())
        return false;
    if (candidate.norm == game.norm)
        return true;
    // The blank is looked for in the normalised form, so "cs:go" counts as the two words "cs go"
    // and also matches inside a longer name.
    if (candidate.norm.contains(QLatin1Char(' ')))
        return game.padded.contains(candidate.wordsForm);
    return game.trimmed.startsWith(candidate.colonForm, Qt::CaseInsensitive);
}

// Aliases win over rows: "warzone" gives the "cod" row before any display name is compared. Keys
// can be compared directly with the lower-cased text because the table spells them in lower case.
const GameProfile* exactMatch(const QString& trimmed, const QString& lower)
{
    const auto alias = aliasIndex().constFind(lower);
    if (alias != aliasIndex().constEnd())
        return profileByKey(alias.value());
    // Looping over a const list does not detach it, so the address returned is that of the table's
    // own row and not of a copy.
    for (const GameProfile& profile : builtInGameProfiles()) {
        if (profile.name.compare(trimmed, Qt::CaseInsensitive) == 0 || profile.key == lower)
            return &profile;
    }
    return nullptr;
}

const GameProfile* normalisedMatch(const QString& game, const QString& trimmed)
{
    const QString norm = normalizeSearchText(game);
    const NormalisedName name{trimmed, norm, QLatin1Char(' ') + norm + QLatin1Char(' ')};
    // The first matching candidate decides. "Call of Duty: Modern Warfare III" normalises to "call
    // of duty modern warfare iii", which holds the alias "call of duty" as whole words and so
    // gives "cod".
    for (const Candidate& candidate : candidates()) {
        if (candidateMatches(candidate, name))
            return profileByKey(candidate.profileKey);
    }
    return nullptr;
}

// Both ends count. Every range may be looked at, so the list needs no order; an empty list holds
// no port.
bool rangesHold(const QList<PortRange>& ranges, int port)
{
    for (const PortRange& range : ranges) {
        if (range.lo <= port && port <= range.hi)
            return true;
    }
    return false;
}

} // namespace

const QList<GameProfile>& builtInGameProfiles()
{
    static const QList<GameProfile> table = makeProfiles();
    return table;
}

const GameProfile* profileByKey(const QString& key)
{
    for (const GameProfile& profile : builtInGameProfiles()) {
        if (profile.key.compare(key, Qt::CaseInsensitive) == 0)
            return &profile;
    }
    return nullptr;
}

const GameProfile* gameProfileFor(const QString& game)
{
    const QString trimmed = game.trimmed();
    const QString lower = trimmed.toLower();
    // A name that is empty or only blanks stops here, before either pass.
    if (lower.isEmpty())
        return nullptr;
    if (const GameProfile* exact = exactMatch(trimmed, lower))
        return exact;
    return normalisedMatch(game, trimmed);
}

QStringList profileExecutables(const GameProfile& profile)
{
    QStringList names;
    for (const QString& part : profile.exes.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names.append(part.trimmed());
    return names;
}

// These bounds repeat the first UDP range of the "discord" row and must change together with it.
// Port 50000 is false here but true in isDiscordVoiceEndpoint, which reads all of the row's UDP
// ranges.
bool isDiscordVoicePort(int port)
{
    return 19294 <= port && port <= 19344;
}

bool isDiscordVoiceEndpoint(const QString& key, int port)
{
    // This comparison respects case, unlike profileByKey, so "Discord" is refused.
    if (key != QLatin1String("discord"))
        return false;
    const GameProfile* discord = profileByKey(key);
    return discord && rangesHold(discord->udpRanges, port);
}

QString portRangesText(const QList<PortRange>& ranges)
{
    QStringList items;
    items.reserve(ranges.size());
    // The "dota2" row, for example, gives "27000-27200,4380-4380".
    for (const PortRange& range : ranges)
        items.append(QStringLiteral("%1-%2").arg(range.lo).arg(range.hi));
    return items.join(QLatin1Char(','));
}

// Null is accepted so that the result of a lookup can be passed on without a check.
bool udpRangesInclude443(const GameProfile* profile)
{
    return profile && rangesHold(profile->udpRanges, 443);
}

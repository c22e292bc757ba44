/*
 * Prepares search keys for game rows and scores a typed query against them. fillSearchKeys derives
 * a row's normalised name, words, initialisms and keywords, plus a bit mask of the characters they
 * contain. prepareSearchQuery does the matching work once for the query, and matchScore then
 * compares the two from the closest kind of match to the loosest. The comparisons are exact, so
 * both sides must have gone through normalizeSearchText. Keywords come from a fixed table looked
 * up by normalised name, and extra ones may be added only after the row's keys are filled.
 */
#include "games/GameSearch.h"

#include "games/SearchText.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

struct KeywordRow {
    const char* name;
    const char* keywords; // blank-separated; "_" stands for a blank inside a keyword
};

// A row applies only to an entry whose whole name normalises to the same text. Case, accents and
// punctuation may therefore differ, but an added or missing word loses the keywords. The texts are
// UTF-8.
constexpr KeywordRow KeywordRows[] = {
    {"World of Warcraft", "wow warcraft"},
    {"League of Legends", "lol league"},
    {"Counter-Strike 2", "cs cs2 csgo cs_go counter_strike"},
    {"GTA V / FiveM (GTA RP)", "gta gta5 gtav gta_5 gta_v fivem gtarp gta_rp gtao"},
    {"Valorant", "val valo"},
    {"Fortnite", "fn fort"},
    {"Apex Legends", "apex"},
    {"Call of Duty: Warzone", "cod wz warzone codwz"},
    {"Dota 2", "dota"},
    {"Overwatch 2", "ow ow2"},
    {"Rainbow Six Siege", "r6 r6s rss siege"},
    {"Rocket League", "rl"},
    {"PUBG", "pubg battlegrounds"},
    {"Roblox", "rbx"},
    {"Warframe", "wf"},
    {"Escape from Tarkov", "eft tarkov"},
    {"FINAL FANTASY XIV Online", "ffxiv ff14 ff_14 xiv"},
    {"Old School RuneScape", "osrs"},
    {"RuneScape", "rs rs3"},
    {"Path of Exile", "poe poe1"},
    {"Path of Exile 2", "poe poe2"},
    {"Destiny 2", "d2"},
    {"Marvel Rivals", "rivals"},
    {"Monster Hunter Wilds", "mhwilds mhws"},
    {"ELDEN RING NIGHTREIGN", "nightreign"},
    {"Diablo II: Resurrected – Infernal Edition", "d2r diablo_2"},
    {"Diablo IV", "d4 diablo_4"},
    {"The Elder Scrolls Online", "eso teso"},
    {"Sea of Thieves: 2026 Edition", "sot"},
    {"HELLDIVERS 2", "hd2"},
    {"Red Dead Redemption 2", "rdr rdr2"},
    {"Red Dead Online", "rdo"},
    {"Battlefield 6", "bf bf6"},
    {"Battlefield V", "bf5 bfv"},
    {"Call of Duty: Modern Warfare III", "mw3 mwiii"},
    {"Call of Duty: Black Ops III", "bo3"},
    {"Tom Clancy’s The Division 2", "div2 division_2"},
    {"THE FINALS", "finals"},
    {"Ragnarok Online", "ro"},
};

// The position carries the value: index 0 is 2 and index 14 is 16, so entries can't be reordered
// or left out. A lone "i" is absent and is treated as an ordinary word.
constexpr const char* RomanNumerals[] = {"ii", "iii", "iv", "v", "vi", "vii", "viii", "ix",
                                         "x", "xi", "xii", "xiii", "xiv", "xv", "xvi"};

constexpr qsizetype MinimumInitialism = 2;

bool isAllDigits(const QString& token)
{
    // The empty check is needed because all_of is true for an empty range.
    return !token.isEmpty() && std::all_of(token.begin(), token.end(), [](QChar c) { return c.isDigit(); });
}

// Names without a Roman numeral yield the same initialism for both spellings, such as "poe" twice
// for "Path of Exile"; the second is dropped here.
void addCandidate(QStringList& list, const QString& candidate)
{
    if (candidate.size() >= MinimumInitialism && !list.contains(candidate))
        list.append(candidate);
}

// "Clancy's" and "Clancy’s" both become "Clancys", so the possessive does not
// split into a word of its own in the initialism.
QString foldPossessives(const QString& name)
{
    if (!name.contains(QLatin1Char('\'')) && !name.contains(QChar(0x2019)))
        return name;
    // The word boundary limits the change to an "s" that ends a word. "Tom Clancy’s The Division
    // 2" thus gives the initialism "tctd2" instead of "tcstd2".
    static const QRegularExpression possessive(QStringLiteral("['\u2019]s\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString folded = name;
    return folded.replace(possessive, QStringLiteral("s"));
}

// Scoring runs for every row on every keystroke: plain exact comparisons of
// UTF-16 units, without the case handling of QString's own functions. The
// texts are a few units long, so a loop beats a call to memcmp.
bool sameUnits(const QChar* a, const QChar* b, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && sameUnits(a.constData(), b.constData(), a.size());
}

bool startsWith(const QString& text, const QString& prefix)
{
    return text.size() >= prefix.size() && sameUnits(text.constData(), prefix.constData(), prefix.size());
}

// A QChar is one UTF-16 unit, so the views read the strings' own data without copying it.
bool containsText(const QString& text, const QString& part)
{
    const std::u16string_view haystack(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size()));
    const std::u16string_view needle(reinterpret_cast<const char16_t*>(part.constData()), size_t(part.size()));
    return haystack.find(needle) != std::u16string_view::npos;
}

bool listHas(const QStringList& list, const QString& text)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const QString& item) { return sameText(item, text); });
}

bool anyStartsWith(const QStringList& list, const QString& prefix)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const QString& item) { return startsWith(item, prefix); });
}

// A query of two units must equal a partial initialism, while a longer one may also be its start.
// "Sea of Thieves: 2026 Edition" has the partial "t2026e", which "t20" matches and "t2" does not.
bool matchesPartialInitialism(const QStringList& partials, const QString& compact)
{
    const bool prefixCounts = compact.size() > 2;
    return std::any_of(partials.cbegin(), partials.cend(), [&](const QString& partial) {
        return sameText(partial, compact) || (prefixCounts && startsWith(partial, compact));
    });
}

} // namespace

SearchQuery prepareSearchQuery(const QString& normalizedQuery)
{
    SearchQuery query;
    query.text = normalizedQuery;
    query.compact = normalizedQuery;
    query.compact.remove(QLatin1Char(' '));
    query.compactHasDigit = std::any_of(query.compact.cbegin(), query.compact.cend(), [](QChar c) { return c.isDigit(); });
    query.hasBlank = normalizedQuery.contains(QLatin1Char(' '));
    query.characterMask = characterMaskOf(query.compact);
    return query;
}

// The tests run from best to worst and the first hit returns, so their order is the ranking. For
// "World of Warcraft", "wow" scores 0, "world" 1, "war" 2 and "craft" 4.
int matchScore(const GameEntry& entry, const SearchQuery& query)
{
    const QString& text = query.text;
    const QString& compact = query.compact;
    if (text.isEmpty())
        return 0;
    // A query character found in none of the row's keys rules the row out before any text is
    // compared. This holds only while the entry's mask covers every key; a missing bit would hide
    // real matches.
    if ((query.characterMask & ~entry.characterMask) != 0)
        return -1;
    if (sameText(entry.normalizedName, text) || listHas(entry.keywords, text) || listHas(entry.initialisms, compact))
        return 0;
    if (startsWith(entry.normalizedName, text))
        return 1;
    // Tokens hold no blanks, so a query with one could not be the start of a token.
    if (anyStartsWith(entry.keywords, text) || (!query.hasBlank && anyStartsWith(entry.tokens, text)))
        return 2;
    if (compact.size() > 1 && anyStartsWith(entry.initialisms, compact))
        return 3;
    if (containsText(entry.normalizedName, text))
        return 4;
    // Partial initialisms count only for queries with a digit: "mw3" can match the tail of a
    // longer title, while "mw" can't by this step.
    if (compact.size() > 1 && query.compactHasDigit && matchesPartialInitialism(entry.partialInitialisms, compact))
        return 5;
    return -1;
}

void fillSearchKeys(GameEntry& entry)
{
    entry.normalizedName = normalizeSearchText(entry.name);
    entry.tokens = entry.normalizedName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // buildInitialisms appends to this list, so filling an entry again without clearing it would
    // keep the keys of the former name.
    entry.partialInitialisms.clear();
    entry.initialisms = buildInitialisms(entry.name, &entry.partialInitialisms);
    entry.keywords = gameKeywordTable().value(entry.normalizedName);
    entry.characterMask = characterMaskOf(entry.normalizedName);
    // Keys can hold characters the name lacks. The keyword "bo3" has a 3 that "Call of Duty: Black
    // Ops III" does not, and without its bit matchScore would reject that query.
    for (const QStringList* keys : {&entry.keywords, &entry.initialisms, &entry.partialInitialisms}) {
        for (const QString& key : *keys)
            entry.characterMask |= characterMaskOf(key);
    }
}

// Must run after fillSearchKeys, which overwrites both the keywords and the mask.
void addSearchKeyword(GameEntry& entry, const QString& normalizedKeyword)
{
    entry.keywords.append(normalizedKeyword);
    entry.characterMask |= characterMaskOf(normalizedKeyword);
}

// Letters take bits 0 to 25, digits 26 to 35, and all other units share the remaining 28 bits by
// remainder. Units that share a bit can let a row through needlessly but never reject a matching
// one.
quint64 characterMaskOf(const QString& text)
{
    constexpr int Letters = 26;
    constexpr int Digits = 10;
    constexpr int OtherGroups = 64 - Letters - Digits;
    quint64 mask = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        int bit = 0;
        if (unit >= u'a' && unit <= u'z')
            bit = unit - u'a';
        else if (unit >= u'0' && unit <= u'9')
            bit = Letters + (unit - u'0');
        else if (unit == u' ')
            continue;
        else
            bit = Letters + Digits + unit % OtherGroups;
        mask |= quint64(1) << bit;
    }
    return mask;
}

QStringList buildInitialisms(const QString& name, QStringList* partial)
{
    // Possessives are folded first because normalising replaces the apostrophe with a blank, after
    // which the "s" would be a word of its own.
    const QStringList tokens = normalizeSearchText(foldPossessives(name)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList whole;
    if (tokens.size() >= 2) {
        addCandidate(whole, initialismVariants(tokens, 0, true));
        addCandidate(whole, initialismVariants(tokens, 0, false));
        // A leading "the" may be left out when at least two words follow: "The Elder Scrolls
        // Online" gives "teso" and "eso", but "THE FINALS" only "tf".
        if (tokens.first() == QLatin1String("the") && tokens.size() >= 3) {
            addCandidate(whole, initialismVariants(tokens, 1, true));
            addCandidate(whole, initialismVariants(tokens, 1, false));
        }
    }
    if (partial) {
        // The bound leaves at least two words from each start, so the last word alone makes no
        // partial initialism.
        for (qsizetype start = 1; start + 1 < tokens.size(); ++start) {
            addCandidate(*partial, initialismVariants(tokens, start, true));
            addCandidate(*partial, initialismVariants(tokens, start, false));
        }
    }
    return whole;
}

// Numbers are kept whole and other words give their first character. "FINAL FANTASY XIV Online"
// becomes "ff14o" with the flag set and "ffxivo" without it.
QString initialismVariants(const QStringList& tokens, qsizetype start, bool romanAsNumber)
{
    QString initialism;
    for (qsizetype i = start; i < tokens.size(); ++i) {
        const QString& token = tokens.at(i);
        if (isAllDigits(token)) {
            initialism += token;
            continue;
        }
        // The first token taken is read as a word, so "V Rising" gives "vr" and not "5r".
        const int numeral = i > start ? romanNumeralValue(token) : 0;
        if (numeral > 0)
            initialism += romanAsNumber ? QString::number(numeral) : token;
        else if (!token.isEmpty())
            initialism += token.left(token.at(0).isHighSurrogate() ? 2 : 1); // one whole character
    }
    return initialism;
}

int romanNumeralValue(const QString& token)
{
    for (qsizetype i = 0; i < qsizetype(std::size(RomanNumerals)); ++i) {
        if (token == QLatin1String(RomanNumerals[i]))
            return static_cast<int>(i) + 2;
    }
    return 0;
}

const QHash<QString, QStringList>& gameKeywordTable()
{
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> map;
        map.reserve(std::size(KeywordRows));
        for (const KeywordRow& row : KeywordRows) {
            QStringList keywords;
            // Splitting comes before "_" is replaced, which keeps "cs_go" together as the one
            // keyword "cs go".
            for (const QString& word : QString::fromUtf8(row.keywords).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                keywords << normalizeSearchText(QString(word).replace(QLatin1Char('_'), QLatin1Char(' ')));
            map.insert(normalizeSearchText(QString::fromUtf8(row.name)), keywords);
        }
        return map;
    }();
    return table;
}

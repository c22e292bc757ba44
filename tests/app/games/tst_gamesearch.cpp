/*
 * Checks how a game name is turned into search keys and how a typed query is scored against them.
 * A name goes through fillSearchKeys, which yields a normalised name, tokens, keywords and
 * initialisms; the query is normalised and prepared, and matchScore compares the two. Scores run
 * from 0 for an exact hit to 5 for the loosest one, with -1 for no match. The data tables pin
 * single cases, and the last test compares matchScore with a plain second version of the rules
 * over many names and queries.
 */
#include "CatalogueFixture.h"
#include "games/GameSearch.h"
#include "games/SearchText.h"

#include <QtTest>

namespace {

// The name has to be set before fillSearchKeys runs, since the keys are derived from it.
GameEntry entryNamed(const QString& name)
{
    GameEntry entry;
    entry.name = name;
    fillSearchKeys(entry);
    return entry;
}

int score(const QString& name, const QString& query)
{
    return matchScore(entryNamed(name), prepareSearchQuery(normalizeSearchText(query)));
}

// The scoring rules written plainly with QString's own functions, to hold the
// fast comparisons and the character pre-check to the same answers.
int plainScore(const GameEntry& e, const QString& query)
{
    // Initialisms hold no blanks, so they are compared with the query stripped of its own: "g t a
    // 5" becomes "gta5" and equals an initialism of "Grand Theft Auto V".
    QString compact = query;
    compact.remove(QLatin1Char(' '));
    const auto anyStarts = [](const QStringList& list, const QString& prefix) {
        return std::any_of(list.begin(), list.end(), [&](const QString& s) { return s.startsWith(prefix); });
    };
    // Must come first. Every string starts with the empty one, so an empty query would otherwise
    // score 1 on most names instead of 0.
    if (query.isEmpty())
        return 0;
    // The checks run from strictest to loosest and the first hit decides. "val" is also the start
    // of "valorant", but as a keyword it scores 0 here and never reaches the 1 below.
    if (e.normalizedName == query || e.keywords.contains(query) || e.initialisms.contains(compact))
        return 0;
    if (e.normalizedName.startsWith(query))
        return 1;
    // Keywords can contain blanks, so they are tried with any query. Tokens are single words, so a
    // query with a blank skips them: "theft au" falls through to the substring check and scores 4.
    if (anyStarts(e.keywords, query) || (!query.contains(QLatin1Char(' ')) && anyStarts(e.tokens, query)))
        return 2;
    if (compact.size() > 1 && anyStarts(e.initialisms, compact))
        return 3;
    if (e.normalizedName.contains(query))
        return 4;
    // Partial initialisms count only for queries with a digit. "Call of Duty: Black Ops II" has
    // both "bo2" and "boii" among them, yet "bo2" scores 5 and "boii" gets -1.
    const bool hasDigit = std::any_of(compact.begin(), compact.end(), [](QChar c) { return c.isDigit(); });
    if (compact.size() > 1 && hasDigit) {
        for (const QString& p : e.partialInitialisms) {
            // Two characters must equal a partial, while three or more may be its start. "a5" is
            // refused against "a5m", but "bo2" is accepted against "bo2z".
            if (p == compact || (compact.size() > 2 && p.startsWith(compact)))
                return 5;
        }
    }
    return -1;
}

} // namespace

class GameSearchTest : public QObject {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void romanNumerals_data();
    void romanNumerals();
    void keywordTable_data();
    void keywordTable();
    void scores_data();
    void scores();
    void mergedNamesAreKeywords();
    void fastScoringFollowsTheRules();
};

// Partials start at a later word of the name and stop before a single character is left: "codbo3"
// gives "odbo3", "dbo3", "bo3" and "o3". A numeral appears both as a number and as written, except
// where it opens the initialism; there it counts as a plain letter, so "XIV Online" gives "xo" and
// "V Rising" gives "vr".
void GameSearchTest::keys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QStringList>("initialisms");
    QTest::addColumn<QStringList>("partials");

    QTest::newRow("digits stay whole") << "Counter-Strike 2" << QStringList{"counter", "strike", "2"}
                                       << QStringList{"cs2"} << QStringList{"s2"};
    // A leading "the" may be dropped, so "eso" is a full initialism here and can score 0, besides
    // being a partial.
    QTest::newRow("leading the") << "The Elder Scrolls Online" << QStringList{"the", "elder", "scrolls", "online"}
                                 << QStringList{"teso", "eso"} << QStringList{"eso", "so"};
    QTest::newRow("numeral as number and kept") << "FINAL FANTASY XIV Online"
                                                << QStringList{"final", "fantasy", "xiv", "online"}
                                                << QStringList{"ff14o", "ffxivo"}
                                                << QStringList{"f14o", "fxivo", "xo"};
    QTest::newRow("later part of the name") << "Call of Duty: Black Ops III"
                                            << QStringList{"call", "of", "duty", "black", "ops", "iii"}
                                            << QStringList{"codbo3", "codboiii"}
                                            << QStringList{"odbo3", "odboiii", "dbo3", "dboiii", "bo3", "boiii", "o3",
                                                           "oiii"};
    // The "s" left over from the possessive stays a token but adds no letter, hence "tcrss" with
    // five letters for five words.
    QTest::newRow("possessive folds") << "Tom Clancy's Rainbow Six Siege"
                                      << QStringList{"tom", "clancy", "s", "rainbow", "six", "siege"}
                                      << QStringList{"tcrss"} << QStringList{"crss", "rss", "ss"};
    QTest::newRow("typographic possessive folds") << "Tom Clancy’s The Division 2"
                                                  << QStringList{"tom", "clancy", "s", "the", "division", "2"}
                                                  << QStringList{"tctd2"} << QStringList{"ctd2", "td2", "d2"};
    QTest::newRow("one word has none") << "Valorant" << QStringList{"valorant"} << QStringList{} << QStringList{};
    QTest::newRow("numeral as the first word is a letter") << "V Rising" << QStringList{"v", "rising"}
                                                           << QStringList{"vr"} << QStringList{};
    QTest::newRow("i is no numeral") << "Half-Life I" << QStringList{"half", "life", "i"} << QStringList{"hli"}
                                     << QStringList{"li"};
    QTest::newRow("empty") << "" << QStringList{} << QStringList{} << QStringList{};
}

// The lists are compared with their order, so the order in which keys are generated is part of
// what is tested.
void GameSearchTest::keys()
{
    QFETCH(QString, name);
    QFETCH(QStringList, tokens);
    QFETCH(QStringList, initialisms);
    QFETCH(QStringList, partials);
    const GameEntry entry = entryNamed(name);
    QCOMPARE(entry.normalizedName, normalizeSearchText(name));
    QCOMPARE(entry.tokens, tokens);
    QCOMPARE(entry.initialisms, initialisms);
    QCOMPARE(entry.partialInitialisms, partials);
}

// A result of 0 means the token is not taken as a numeral. That covers "i", "xvii" and upper case,
// so tokens have to be in lower case before they are tested.
void GameSearchTest::romanNumerals_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("value");
    QTest::newRow("ii") << "ii" << 2;
    QTest::newRow("iv") << "iv" << 4;
    QTest::newRow("ix") << "ix" << 9;
    QTest::newRow("xiv") << "xiv" << 14;
    QTest::newRow("xvi") << "xvi" << 16;
    QTest::newRow("i") << "i" << 0;
    QTest::newRow("xvii") << "xvii" << 0;
    QTest::newRow("upper case") << "IV" << 0;
    QTest::newRow("word") << "mix" << 0;
}

void GameSearchTest::romanNumerals()
{
    QFETCH(QString, token);
    QFETCH(int, value);
    QCOMPARE(romanNumeralValue(token), value);
}

void GameSearchTest::keywordTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("keywords");
    QTest::newRow("underscore is a blank") << "Counter-Strike 2"
                                           << QStringList{"cs", "cs2", "csgo", "cs go", "counter strike"};
    QTest::newRow("keys are normalised") << "Diablo II: Resurrected – Infernal Edition"
                                         << QStringList{"d2r", "diablo 2"};
    QTest::newRow("typographic apostrophe") << "Tom Clancy’s The Division 2" << QStringList{"div2", "division 2"};
    QTest::newRow("no row") << "Call of Duty: Black Ops II" << QStringList{};
}

void GameSearchTest::keywordTable()
{
    QFETCH(QString, name);
    QFETCH(QStringList, keywords);
    // The size is fixed on purpose and has to change along with the table.
    QCOMPARE(gameKeywordTable().size(), 39);
    QCOMPARE(entryNamed(name).keywords, keywords);
}

// The numbers follow the order of checks in plainScore. "ffx" begins both a keyword and the
// initialism "ffxivo"; the keyword check comes earlier, so 2 is expected and not 3.
void GameSearchTest::scores_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty query matches all") << "Valorant" << "" << 0;
    QTest::newRow("blank query matches all") << "Valorant" << "  !! " << 0;
    QTest::newRow("whole name") << "Valorant" << "VALORANT" << 0;
    QTest::newRow("keyword val") << "Valorant" << "val" << 0;
    QTest::newRow("start of name") << "Valorant" << "valor" << 1;
    QTest::newRow("cs go keyword") << "Counter-Strike 2" << "CS:GO" << 0;
    QTest::newRow("cs2 keyword") << "Counter-Strike 2" << "cs2" << 0;
    QTest::newRow("token start") << "Counter-Strike 2" << "strike" << 2;
    QTest::newRow("inside the name") << "Counter-Strike 2" << "ounter" << 4;
    QTest::newRow("wz keyword") << "Call of Duty: Warzone" << "wz" << 0;
    QTest::newRow("keyword start") << "Call of Duty: Warzone" << "warz" << 2;
    QTest::newRow("teso keyword") << "The Elder Scrolls Online" << "teso" << 0;
    // The longer name has no such keyword, so "teso" is only the start of its initialism "tesol"
    // and scores 3 instead of 0.
    QTest::newRow("teso initialism without keyword") << "The Elder Scrolls Online Legacy" << "teso" << 3;
    QTest::newRow("ff14 keyword") << "FINAL FANTASY XIV Online" << "ff14" << 0;
    QTest::newRow("ff14o initialism") << "FINAL FANTASY XIV Online" << "ff14o" << 0;
    QTest::newRow("ffx keyword start") << "FINAL FANTASY XIV Online" << "ffx" << 2;
    QTest::newRow("bo3 keyword") << "Call of Duty: Black Ops III" << "bo3" << 0;
    QTest::newRow("bo2 partial initialism") << "Call of Duty: Black Ops II" << "bo2" << 5;
    QTest::newRow("boii has no digit") << "Call of Duty: Black Ops II" << "boii" << -1;
    QTest::newRow("two-character partial must be equal") << "Call of Duty: Black Ops II" << "o2" << 5;
    QTest::newRow("partial prefix") << "Call of Duty: Black Ops II Zombies" << "bo2" << 5;
    QTest::newRow("two-letter partial is no prefix") << "Grand Theft Auto 5 Mods" << "a5" << -1;
    QTest::newRow("initialism start") << "Grand Theft Auto V" << "gta" << 3;
    QTest::newRow("initialism with spaces") << "Grand Theft Auto V" << "g t a 5" << 0;
    QTest::newRow("token start needs one word") << "Grand Theft Auto V" << "theft au" << 4;
    QTest::newRow("one letter initialism is no match") << "Grand Theft Auto V" << "q" << -1;
    QTest::newRow("no match") << "Valorant" << "zelda" << -1;
}

void GameSearchTest::scores()
{
    QFETCH(QString, name);
    QFETCH(QString, query);
    QFETCH(int, expected);
    QCOMPARE(score(name, query), expected);
}

void GameSearchTest::mergedNamesAreKeywords()
{
    GameEntry entry = entryNamed(QStringLiteral("Overwatch 2"));
    // This text is already in normalised form, so it is prepared directly.
    const SearchQuery query = prepareSearchQuery(QStringLiteral("grand theft"));
    QCOMPARE(matchScore(entry, query), -1);
    // The added keyword must take effect on the existing entry without filling its keys again. The
    // same query goes from -1 to 2 as a keyword start, and the full keyword then scores 0.
    addSearchKeyword(entry, QStringLiteral("grand theft auto v"));
    QCOMPARE(matchScore(entry, query), 2);
    QCOMPARE(matchScore(entry, prepareSearchQuery(QStringLiteral("grand theft auto v"))), 0);
}

// Scores every query against every entry with both versions and stops at the first difference.
void GameSearchTest::fastScoringFollowsTheRules()
{
    QList<GameEntry> entries;
    for (const QJsonValue& row : CatalogueFixture::syntheticRows(1600))
        entries << entryNamed(row.toObject().value(QStringLiteral("name")).toString());
    // Names from the keyword table bring in entries that have keywords, so the keyword checks are
    // compared too.
    for (const QString& name : gameKeywordTable().keys())
        entries << entryNamed(name);
    // Accented and Chinese names take the comparison beyond plain ASCII, matched by queries such
    // as "pokemon l" and "原".
    entries << entryNamed(QStringLiteral("Pokémon Legends: Arceus")) << entryNamed(QStringLiteral("原神"))
            << entryNamed(QStringLiteral("Ragnarök Online 2"));
    // The queries mix single letters, pairs with a digit, initialisms, word starts and phrases
    // with a blank, so that the different checks and their length limits are reached.
    const QStringList queries{"i", "ir", "iron", "iron l", "the", "the fro", "tfh", "ih2", "ihi", "h2", "2", "xiv",
                              "14", "ff14", "cs go", "cs2", "bo3", "o3", "teso", "so", "rdr2", "gta 5", "poke",
                              "pokemon l", "原", "ragnarok 2", "ro2", "zz", "e", "ons", "ion", "lun", "lo", "q"};
    for (const QString& query : queries) {
        // The query is prepared once and reused for all entries. plainScore receives the text held
        // in it, so both versions work from the same normalised string.
        const SearchQuery prepared = prepareSearchQuery(normalizeSearchText(query));
        for (const GameEntry& entry : entries) {
            // A plain condition instead of QCOMPARE lets the failure name the entry and the query,
            // and builds that message only on a mismatch.
            if (matchScore(entry, prepared) != plainScore(entry, prepared.text))
                QFAIL(qPrintable(QStringLiteral("%1 / %2").arg(entry.name, query)));
        }
    }
}

QTEST_GUILESS_MAIN(GameSearchTest)
#include "tst_gamesearch.moc"

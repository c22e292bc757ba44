/*
 * Checks a table of game regions from four sides: its contents, the translated labels, the text
 * folding used for matching, and the lookup that turns a city and a country into a region key.
 * Each slot ending in _data fills rows that Qt Test then passes, one at a time, to the slot of the
 * same name without the suffix. The lookup rows rest on the folding rows: a city or country is
 * matched without regard to accents, case or extra blanks. The lookup takes its region list as an
 * argument, so it is tried on the full table, on the table with rows removed and on a small list
 * made up here. The one state shared between tests is the language in use, which stays as the last
 * test left it.
 */
#include "ShippedLanguage.h"
#include "gameserver/GameRegions.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class GameRegionsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the tests through the meta-object, so they have to be private slots, and a
    // _data slot has to match its test's name exactly or the test runs without its rows.
    void keysAndLabels_data();
    void keysAndLabels();
    void endpoints();
    void normalize_data();
    void normalize();
    void keyFor_data();
    void keyFor();
    void keyForMatchesUntranslatedLabels();
    void keyForReadsTheGivenList_data();
    void keyForReadsTheGivenList();

private:
    // Shared by the two tests that read translated labels. Both choose a language before they call
    // gameRegionLabel, so neither depends on the order in which tests run.
    ShippedLanguage m_language;
};

void GameRegionsTest::keysAndLabels_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("key");
    // The Portuguese text has two uses: it must equal the label stored in the table and also the
    // label shown when the language is pt.
    QTest::addColumn<QString>("pt");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("es");

    // In the table's order: the row's position is part of what is checked.
    QTest::newRow("sao") << 0 << "sao" << QStringLiteral("Brasil · São Paulo")
                         << QStringLiteral("Brazil · São Paulo") << QStringLiteral("Brasil · São Paulo");
    QTest::newRow("scl") << 1 << "scl" << QStringLiteral("Chile · Santiago") << QStringLiteral("Chile · Santiago")
                         << QStringLiteral("Chile · Santiago");
    QTest::newRow("mex") << 2 << "mex" << QStringLiteral("México · Cidade do México")
                         << QStringLiteral("Mexico · Mexico City") << QStringLiteral("México · Ciudad de México");
    QTest::newRow("mia") << 3 << "mia" << QStringLiteral("EUA · Miami") << QStringLiteral("USA · Miami")
                         << QStringLiteral("EE. UU. · Miami");
    QTest::newRow("iad") << 4 << "iad" << QStringLiteral("EUA Leste · Virgínia") << QStringLiteral("USA East · Virginia")
                         << QStringLiteral("EE. UU. Este · Virginia");
    QTest::newRow("chi") << 5 << "chi" << QStringLiteral("EUA Central · Chicago")
                         << QStringLiteral("USA Central · Chicago") << QStringLiteral("EE. UU. Central · Chicago");
    QTest::newRow("dal") << 6 << "dal" << QStringLiteral("EUA Central · Dallas") << QStringLiteral("USA Central · Dallas")
                         << QStringLiteral("EE. UU. Central · Dallas");
    QTest::newRow("lax") << 7 << "lax" << QStringLiteral("EUA Oeste · Los Angeles")
                         << QStringLiteral("USA West · Los Angeles") << QStringLiteral("EE. UU. Oeste · Los Ángeles");
    QTest::newRow("sea") << 8 << "sea" << QStringLiteral("EUA Oeste · Seattle") << QStringLiteral("USA West · Seattle")
                         << QStringLiteral("EE. UU. Oeste · Seattle");
    QTest::newRow("lon") << 9 << "lon" << QStringLiteral("Europa · Londres") << QStringLiteral("Europe · London")
                         << QStringLiteral("Europa · Londres");
    QTest::newRow("par") << 10 << "par" << QStringLiteral("Europa · Paris") << QStringLiteral("Europe · Paris")
                         << QStringLiteral("Europa · París");
    QTest::newRow("fra") << 11 << "fra" << QStringLiteral("Europa · Frankfurt") << QStringLiteral("Europe · Frankfurt")
                         << QStringLiteral("Europa · Fráncfort");
    QTest::newRow("ams") << 12 << "ams" << QStringLiteral("Europa · Amsterdã") << QStringLiteral("Europe · Amsterdam")
                         << QStringLiteral("Europa · Ámsterdam");
    QTest::newRow("mad") << 13 << "mad" << QStringLiteral("Europa · Madri") << QStringLiteral("Europe · Madrid")
                         << QStringLiteral("Europa · Madrid");
    QTest::newRow("tyo") << 14 << "tyo" << QStringLiteral("Ásia · Tóquio") << QStringLiteral("Asia · Tokyo")
                         << QStringLiteral("Asia · Tokio");
    QTest::newRow("sel") << 15 << "sel" << QStringLiteral("Ásia · Seul") << QStringLiteral("Asia · Seoul")
                         << QStringLiteral("Asia · Seúl");
    QTest::newRow("sgp") << 16 << "sgp" << QStringLiteral("Ásia · Singapura") << QStringLiteral("Asia · Singapore")
                         << QStringLiteral("Asia · Singapur");
    QTest::newRow("syd") << 17 << "syd" << QStringLiteral("Oceania · Sydney") << QStringLiteral("Oceania · Sydney")
                         << QStringLiteral("Oceanía · Sídney");
}

void GameRegionsTest::keysAndLabels()
{
    QFETCH(int, row);
    QFETCH(QString, key);
    QFETCH(QString, pt);
    QFETCH(QString, en);
    QFETCH(QString, es);

    const QList<GameRegion>& regions = gameRegions();
    // Checked before at(row), because a failed QCOMPARE leaves the function and so a shorter table
    // is reported here instead of being indexed past its end. A region added to the table needs a
    // new row above and a new count here.
    QCOMPARE(regions.size(), 18);
    const GameRegion& region = regions.at(row);
    QCOMPARE(region.key, key);
    // The stored label is compared before any language is chosen for this row. From the second row
    // on, es is still in use from the previous one, so this also shows that the stored text does
    // not follow the language.
    QCOMPARE(region.label, pt);
    const QList<QPair<QString, QString>> shown = {{"pt", pt}, {"en", en}, {"es", es}};
    for (const auto& [language, expected] : shown) {
        // The switch has to succeed before the label is read, otherwise the comparison would run
        // against the previous language. Every row goes through pt, en and es, so going back from
        // es to pt is covered as well.
        QVERIFY(m_language.use(language));
        QCOMPARE(gameRegionLabel(region), expected);
    }
}

void GameRegionsTest::endpoints()
{
    // Accepts lower-case letters, digits and hyphens in at least two parts joined by dots.
    // "lisbon.example" passes, while a bare "localhost", a scheme, a path or a ":443" suffix
    // fails.
    const QRegularExpression hostName(QStringLiteral("^[a-z0-9-]+(\\.[a-z0-9-]+)+$"));
    QSet<QString> seen;
    for (const GameRegion& region : gameRegions()) {
        QVERIFY2(hostName.match(region.pingEndpoint).hasMatch(), qPrintable(region.pingEndpoint));
        // Looked up before the insert below; the other way round, every endpoint would find itself
        // and fail. The endpoint is given as the message so that a failure names the offending
        // row.
        QVERIFY2(!seen.contains(region.pingEndpoint), qPrintable(region.pingEndpoint));
        seen.insert(region.pingEndpoint);
        QCOMPARE(region.port, 443);
    }
}

// Each row isolates one rule of the folding. In the first, "  São   Paulo " loses its outer
// blanks, its three inner blanks become one, the tilde goes and the capitals are lowered, which
// leaves "sao paulo".
void GameRegionsTest::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("accents, case, blanks around and between")
        << QStringLiteral("  São   Paulo ") << QStringLiteral("sao paulo");
    QTest::newRow("tilde") << QStringLiteral("Amsterdã") << QStringLiteral("amsterda");
    QTest::newRow("accented capitals") << QStringLiteral("CIDADE DO MÉXICO") << QStringLiteral("cidade do mexico");
    // A run of different blanks counts as one: the line feed, carriage return and space between
    // the words become a single space.
    QTest::newRow("tabs and line breaks") << QStringLiteral("\tnova\n\r iorque\t") << QStringLiteral("nova iorque");
    QTest::newRow("no-break space") << QStringLiteral("Los\u00a0Angeles") << QStringLiteral("los angeles");
    // Here the accent is already a separate character after the a, so removing marks must not
    // depend on the input being composed.
    QTest::newRow("already decomposed") << QStringLiteral("Bogota\u0301") << QStringLiteral("bogota");
    // This combining mark takes two UTF-16 units. Code that tests one QChar at a time would see
    // two surrogates and no mark, and would leave them in the text.
    QTest::newRow("mark outside the basic plane")
        << QString::fromUcs4(U"Seu\U0001D167l") << QStringLiteral("seul");
    QTest::newRow("cedilla and tilde on n") << QStringLiteral("Ñuñoa Açaí") << QStringLiteral("nunoa acai");
    QTest::newRow("dotted capital I") << QStringLiteral("İstanbul") << QStringLiteral("istanbul");
    QTest::newRow("punctuation stays") << QStringLiteral("U.S.A.") << QStringLiteral("u.s.a.");
    QTest::newRow("hyphen stays") << QStringLiteral("Saint-Denis") << QStringLiteral("saint-denis");
    QTest::newRow("middle dot stays") << QStringLiteral("Europa · Londres") << QStringLiteral("europa · londres");
    // Folding removes marks but does not transliterate: ß and ø have no canonical decomposition,
    // so they stay, and Ø is only lowered.
    QTest::newRow("letter without a decomposition") << QStringLiteral("Straße Øster") << QStringLiteral("straße øster");
    // QString comparison treats null and empty as equal, so these last two rows accept either as
    // the result.
    QTest::newRow("only blanks") << QStringLiteral(" \t ") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void GameRegionsTest::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(normalizeRegionText(text), expected);
}

void GameRegionsTest::keyFor_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QStringList>("without"); // keys dropped from the table
    QTest::addColumn<QString>("expected");

    // An empty list drops nothing, so rows that use it search the full table.
    const QStringList all;
    // Every label's city in its Portuguese spelling, written as people do.
    QTest::newRow("label sao paulo") << QStringLiteral("São Paulo") << QStringLiteral("JP") << all << "sao";
    QTest::newRow("label santiago") << QStringLiteral("SANTIAGO") << QString() << all << "scl";
    QTest::newRow("label cidade do mexico") << QStringLiteral("cidade do mexico") << QString() << all << "mex";
    QTest::newRow("label miami") << QStringLiteral("Miami") << QString() << all << "mia";
    QTest::newRow("label virginia, no accent") << QStringLiteral("Virginia") << QString() << all << "iad";
    QTest::newRow("label chicago") << QStringLiteral("Chicago") << QString() << all << "chi";
    // The country is given to show that it is not consulted once the city matches: BR alone would
    // lead to sao.
    QTest::newRow("label dallas") << QStringLiteral("Dallas") << QStringLiteral("BR") << all << "dal";
    QTest::newRow("label los angeles, blanks") << QStringLiteral(" Los  Angeles ") << QString() << all << "lax";
    QTest::newRow("label seattle") << QStringLiteral("seattle") << QString() << all << "sea";
    QTest::newRow("label londres") << QStringLiteral("Londres") << QString() << all << "lon";
    QTest::newRow("label paris") << QStringLiteral("Paris") << QString() << all << "par";
    QTest::newRow("label frankfurt") << QStringLiteral("Frankfurt") << QString() << all << "fra";
    QTest::newRow("label amsterda") << QStringLiteral("amsterdã") << QString() << all << "ams";
    QTest::newRow("label madri") << QStringLiteral("Madri") << QString() << all << "mad";
    QTest::newRow("label toquio") << QStringLiteral("Toquio") << QString() << all << "tyo";
    QTest::newRow("label seul") << QStringLiteral("Seul") << QString() << all << "sel";
    QTest::newRow("label singapura") << QStringLiteral("Singapura") << QString() << all << "sgp";
    QTest::newRow("label sydney") << QStringLiteral("Sydney") << QString() << all << "syd";

    // City aliases, which win over the country.
    QTest::newRow("bogota, CO") << QStringLiteral("Bogotá") << QStringLiteral("CO") << all << "mia";
    QTest::newRow("toronto, in another country") << QStringLiteral("Toronto") << QStringLiteral("CA") << all
                                                 << "iad";
    // "New York" is in no label, yet it is settled before the country is looked at; otherwise
    // Brasil would give sao.
    QTest::newRow("new york over a country") << QStringLiteral("New York") << QStringLiteral("Brasil") << all
                                             << "iad";
    QTest::newRow("nova york") << QStringLiteral("Nova  York") << QString() << all << "iad";
    QTest::newRow("nova iorque") << QStringLiteral("NOVA IORQUE") << QString() << all << "iad";
    QTest::newRow("buenos aires") << QStringLiteral("Buenos Aires") << QStringLiteral("AR") << all << "scl";
    QTest::newRow("lima") << QStringLiteral("Lima") << QStringLiteral("PE") << all << "scl";
    QTest::newRow("city wins over country") << QStringLiteral("Santiago") << QStringLiteral("US") << all
                                            << "scl";

    // Cities that match nothing fall through to the country.
    QTest::newRow("london, GB") << QStringLiteral("London") << QStringLiteral("GB") << all << "lon";
    // London is neither a label's city, since the table says Londres, nor an alias. The row above
    // gets lon from GB alone, and without a country nothing is left to match.
    QTest::newRow("london alone") << QStringLiteral("London") << QString() << all << QString();
    // Only the part of a label after its separator is compared, so neither the area in front nor
    // the label as a whole finds a region.
    QTest::newRow("an area is no city") << QStringLiteral("Europa") << QString() << all << QString();
    QTest::newRow("a whole label is no city") << QStringLiteral("Europa · Paris") << QString() << all << QString();
    QTest::newRow("campinas, Brazil") << QStringLiteral("Campinas") << QStringLiteral("Brazil") << all << "sao";
    // The country is matched against a fixed set of keywords, not against every spelling: Germany
    // finds nothing, while DE in the next row gives fra.
    QTest::newRow("berlin, Germany") << QStringLiteral("Berlin") << QStringLiteral("Germany") << all << QString();
    QTest::newRow("berlin, DE") << QStringLiteral("Berlin") << QStringLiteral("DE") << all << "fra";

    // Country keywords.
    QTest::newRow("empty city, Argentina") << QString() << QStringLiteral("Argentina") << all << "scl";
    QTest::newRow("blank city, padded country") << QStringLiteral("   ") << QStringLiteral(" Brasil ") << all
                                                << "sao";
    QTest::newRow("country with accent") << QString() << QStringLiteral("México") << all << "mex";
    QTest::newRow("estados unidos, blanks") << QString() << QStringLiteral("Estados   Unidos") << all << "iad";
    QTest::newRow("united states") << QString() << QStringLiteral("United States") << all << "iad";
    QTest::newRow("eua") << QString() << QStringLiteral("EUA") << all << "iad";
    QTest::newRow("uk") << QString() << QStringLiteral("UK") << all << "lon";
    QTest::newRow("fr") << QString() << QStringLiteral("fr") << all << "par";
    QTest::newRow("nl") << QString() << QStringLiteral("NL") << all << "ams";
    QTest::newRow("es") << QString() << QStringLiteral("ES") << all << "mad";
    QTest::newRow("jp") << QString() << QStringLiteral("JP") << all << "tyo";
    QTest::newRow("kr") << QString() << QStringLiteral("KR") << all << "sel";
    QTest::newRow("sg") << QString() << QStringLiteral("SG") << all << "sgp";
    QTest::newRow("au") << QString() << QStringLiteral("AU") << all << "syd";
    QTest::newRow("mx") << QString() << QStringLiteral("MX") << all << "mex";
    QTest::newRow("cl") << QString() << QStringLiteral("CL") << all << "scl";
    // Folding keeps the dots, so this becomes "u.s.a." and equals no keyword.
    QTest::newRow("punctuation is no blank") << QString() << QStringLiteral("U.S.A.") << all << QString();
    QTest::newRow("country name only in keywords' other language") << QString() << QStringLiteral("Japão")
                                                                   << all << QString();
    QTest::newRow("nothing at all") << QString() << QString() << all << QString();

    // The answer must be a key of the list given.
    QTest::newRow("us without iad") << QString() << QStringLiteral("us") << QStringList{"iad"} << QString();
    QTest::newRow("toronto without iad") << QStringLiteral("Toronto") << QStringLiteral("CA")
                                         << QStringList{"iad"} << QString();
    QTest::newRow("sao paulo without sao") << QStringLiteral("São Paulo") << QStringLiteral("BR")
                                           << QStringList{"sao"} << QString();
    QTest::newRow("other rows stay") << QString() << QStringLiteral("us") << QStringList{"sao", "mia"} << "iad";
}

void GameRegionsTest::keyFor()
{
    QFETCH(QString, city);
    QFETCH(QString, country);
    QFETCH(QStringList, without);
    QFETCH(QString, expected);

    // Works on its own copy, so removing rows here leaves the table seen by the other tests whole.
    QList<GameRegion> regions = gameRegions();
    regions.removeIf([&without](const GameRegion& region) { return without.contains(region.key); });
    QCOMPARE(regionKeyFor(regions, city, country), expected);
}

// Shows that matching uses the stored Portuguese labels even while English ones are on display, so
// the same input gives the same key in every language.
void GameRegionsTest::keyForMatchesUntranslatedLabels()
{
    QVERIFY(m_language.use(QStringLiteral("en")));
    // Proves that English is really in effect for the lon row. Without this, the checks below
    // would also pass if the translation had never loaded.
    QCOMPARE(gameRegionLabel(gameRegions().at(9)), QStringLiteral("Europe · London"));
    QCOMPARE(regionKeyFor(gameRegions(), QStringLiteral("London"), QString()), QString());
    QCOMPARE(regionKeyFor(gameRegions(), QStringLiteral("Londres"), QString()), QStringLiteral("lon"));
    QCOMPARE(regionKeyFor(gameRegions(), QStringLiteral("Tokyo"), QString()), QString());
}

void GameRegionsTest::keyForReadsTheGivenList_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("expected");

    QTest::newRow("city of a label of the list") << QStringLiteral("Lisboa") << QString() << "lis";
    QTest::newRow("label without a separator") << QStringLiteral("Porto") << QString() << "opo";
    // This label has two separators, "Ásia · Japão · Osaka", and only the text after the last one
    // is the city. The next row tries what a split at the first separator would leave, and must
    // find nothing.
    QTest::newRow("city after the last dot") << QStringLiteral("Osaka") << QString() << "osa";
    QTest::newRow("not after an inner dot") << QStringLiteral("Japão · Osaka") << QString() << QString();
    // Both stg and scl end in Santiago, and stg comes first in the list, so list order decides
    // between equal cities.
    QTest::newRow("first equal label wins") << QStringLiteral("Santiago") << QString() << "stg";
    QTest::newRow("a built-in label is not in the list") << QStringLiteral("Londres") << QString() << QString();
    // The sao entry below has an unrelated label, so this match can only come from the keyword's
    // link to the key.
    QTest::newRow("keyword of a key the list holds") << QString() << QStringLiteral("br") << "sao";
    // The keyword leads to tyo, which this list does not hold. The osa entry mentions Japão in its
    // label, but that does not make it a substitute.
    QTest::newRow("keyword of a key the list lacks") << QString() << QStringLiteral("jp") << QString();
}

void GameRegionsTest::keyForReadsTheGivenList()
{
    QFETCH(QString, city);
    QFETCH(QString, country);
    QFETCH(QString, expected);

    // The order and the odd labels matter to the rows above: stg must stay ahead of scl, and sao
    // must keep a label that matches none of the cities tried.
    const QList<GameRegion> regions = {
        {"lis", QStringLiteral("Portugal · Lisboa"), "lisbon.example", 443},
        {"opo", QStringLiteral("Porto"), "porto.example", 443},
        {"osa", QStringLiteral("Ásia · Japão · Osaka"), "osaka.example", 443},
        {"stg", QStringLiteral("Espanha · Santiago"), "compostela.example", 443},
        {"scl", QStringLiteral("Chile · Santiago"), "santiago.example", 443},
        {"sao", QStringLiteral("Outro · Lugar"), "elsewhere.example", 443},
    };
    QCOMPARE(regionKeyFor(regions, city, country), expected);
    // With no regions the answer is empty for every row, including those that match above, so
    // neither aliases nor keywords can produce a key on their own.
    QCOMPARE(regionKeyFor({}, city, country), QString());
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// after the class because Q_OBJECT is used in a source file, and the generated code needs the full
// class definition.
QTEST_GUILESS_MAIN(GameRegionsTest)
#include "tst_gameregions.moc"

/*
 * Feeds normalizeSearchText() a table of titles and compares each result with its expected form:
 * lower case, without accents, and with every run of other characters between letters and numbers
 * reduced to one blank. A second test takes the same table and normalizes each result again, which
 * must change nothing. A row added to normalizes_data() is therefore checked both ways.
 */
#include "games/SearchText.h"

#include <QtTest>

class SearchTextTest : public QObject {
    Q_OBJECT

private slots:
    void normalizes_data();
    void normalizes();
    void isIdempotent_data();
    void isIdempotent();
};

void SearchTextTest::normalizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("accents, dash and bangs") << QStringLiteral("  Pokémon: Legends—Arceus!!  ")
                                             << QStringLiteral("pokemon legends arceus");
    QTest::newRow("typographic apostrophe") << QStringLiteral("Tom Clancy’s") << QStringLiteral("tom clancy s");
    QTest::newRow("underscore") << QStringLiteral("cs_go") << QStringLiteral("cs go");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only punctuation") << QStringLiteral(" -_:!? ") << QString();
    QTest::newRow("digits stay, umlaut goes") << QStringLiteral("Ragnarök 2") << QStringLiteral("ragnarok 2");
    QTest::newRow("inner runs collapse") << QStringLiteral("Dota \t\n  2") << QStringLiteral("dota 2");
    QTest::newRow("upper case with cedilla") << QStringLiteral("FRANÇA") << QStringLiteral("franca");
    QTest::newRow("tilde") << QStringLiteral("São Tomé e Príncipe") << QStringLiteral("sao tome e principe");
    QTest::newRow("symbols and controls") << QStringLiteral("a\u0001b©c™d") << QStringLiteral("a b c d");
    QTest::newRow("precomposed ligature kept as letter") << QStringLiteral("æon") << QStringLiteral("æon");
    QTest::newRow("non-latin letters") << QStringLiteral("Игра 2") << QStringLiteral("игра 2");
    QTest::newRow("cjk") << QStringLiteral("原神") << QStringLiteral("原神");
    // This letter takes two UTF-16 units, and neither is a letter on its own, so the text has to
    // be read by code points.
    QTest::newRow("letter outside the basic plane") << QStringLiteral("x\U0001D400y") << QStringLiteral("x\U0001D400y");
    QTest::newRow("emoji is a blank") << QStringLiteral("go\U0001F3AEgo") << QStringLiteral("go go");
    // Put together from a QChar because a string literal cannot name a lone surrogate.
    QTest::newRow("lone surrogate is a blank") << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"))
                                               << QStringLiteral("a b");
    // Compatibility decomposition would turn this into a plain "2"; this row and the ligature's
    // pin down that such characters keep their form.
    QTest::newRow("superscript digit is a number, kept as written") << QStringLiteral("x²") << QStringLiteral("x²");
}

void SearchTextTest::normalizes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(normalizeSearchText(text), expected);
}

void SearchTextTest::isIdempotent_data()
{
    normalizes_data();
}

// Callers may pass text that is already normalized, such as a stored key, and get the same key
// back.
void SearchTextTest::isIdempotent()
{
    QFETCH(QString, text);
    const QString once = normalizeSearchText(text);
    QCOMPARE(normalizeSearchText(once), once);
}

QTEST_GUILESS_MAIN(SearchTextTest)
#include "tst_searchtext.moc"

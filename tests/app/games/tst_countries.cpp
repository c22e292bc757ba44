/*
 * Checks the lookups that turn free text into a country code and a region code into a label.
 * Country rows feed countryCode() with codes and names in several spellings, and a sweep over
 * countryCodes() then confirms that the table agrees with itself. Region rows first switch the
 * shipped language and then ask for the label, because the answer depends on the language in use.
 */
#include "ShippedLanguage.h"
#include "games/Countries.h"
#include "games/SearchText.h"

#include <QCoreApplication>
#include <QtTest>

class CountriesTest : public QObject {
    Q_OBJECT

private slots:
    void countryCodeFor_data();
    void countryCodeFor();
    void everyCodeIsItsOwnAnswer();
    void regionLabels_data();
    void regionLabels();

private:
    // Shared by the region rows. Each row selects its own language before the lookup, so the rows
    // do not depend on their order.
    ShippedLanguage m_language;
};

void CountriesTest::countryCodeFor_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("expected");

    QTest::newRow("upper-case code") << QStringLiteral("BR") << QStringLiteral("br");
    QTest::newRow("code with blanks") << QStringLiteral("  br ") << QStringLiteral("br");
    QTest::newRow("portuguese name") << QStringLiteral("Brasil") << QStringLiteral("br");
    QTest::newRow("english name") << QStringLiteral("Brazil") << QStringLiteral("br");
    QTest::newRow("accents and case") << QStringLiteral("Estados Unidos da América") << QStringLiteral("us");
    // Two letters are not simply passed through as a code: "UK" has to resolve as a name, to "gb".
    QTest::newRow("two letters that are a name") << QStringLiteral("UK") << QStringLiteral("gb");
    QTest::newRow("punctuation as blanks") << QStringLiteral("Guinea-Bissau") << QStringLiteral("gw");
    QTest::newRow("apostrophe") << QStringLiteral("Cote d'Ivoire Ivory Coast") << QStringLiteral("ci");
    QTest::newRow("extra code eu") << QStringLiteral("EU") << QStringLiteral("eu");
    QTest::newRow("extra code xk") << QStringLiteral("Kosovo") << QStringLiteral("xk");
    // The expected answer is an empty string, the same as for an unknown name, so callers have one
    // "no country" value to test for.
    QTest::newRow("united nations") << QStringLiteral("Nações Unidas") << QString();
    QTest::newRow("unknown name") << QStringLiteral("Atlantis") << QString();
    QTest::newRow("unknown two letters") << QStringLiteral("zz") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blank") << QStringLiteral("   ") << QString();
}

void CountriesTest::countryCodeFor()
{
    QFETCH(QString, country);
    QFETCH(QString, expected);
    QCOMPARE(countryCode(country), expected);
}

void CountriesTest::everyCodeIsItsOwnAnswer()
{
    // The flag test in tst_gameassets.cpp counts the same 252, one picture per code, so a new code
    // needs its flag and both counts changed.
    QCOMPARE(countryCodes().size(), 252);
    for (const QString& code : countryCodes()) {
        // Codes are stored in the form that search text is reduced to. If one were not, a
        // comparison with normalized input would miss it.
        QCOMPARE(code, normalizeSearchText(code));
        // Catches a code that a name hides: were "BR" also an alias of another country, the answer
        // would differ from "br".
        QCOMPARE(countryCode(code.toUpper()), code);
    }
}

void CountriesTest::regionLabels_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("expected");

    // The blanks and capitals are deliberate: "  SA " must find the same region as "sa".
    QTest::newRow("pt sa") << "pt" << "  SA " << QStringLiteral("América do Sul");
    QTest::newRow("en sa") << "en" << "  SA " << QStringLiteral("South America");
    QTest::newRow("es sa") << "es" << "  SA " << QStringLiteral("Sudamérica");
    QTest::newRow("pt me") << "pt" << "me" << QStringLiteral("Oriente Médio");
    QTest::newRow("en me") << "en" << "me" << QStringLiteral("Middle East");
    QTest::newRow("es me") << "es" << "me" << QStringLiteral("Oriente Medio");
    QTest::newRow("pt as") << "pt" << "as" << QStringLiteral("Ásia");
    QTest::newRow("en as") << "en" << "As" << QStringLiteral("Asia");
    QTest::newRow("es oc") << "es" << "OC" << QStringLiteral("Oceanía");
    QTest::newRow("en af") << "en" << "af" << QStringLiteral("Africa");
    QTest::newRow("es ca") << "es" << "ca" << QStringLiteral("Centroamérica");
    QTest::newRow("en na") << "en" << "na" << QStringLiteral("North America");
    QTest::newRow("en eu") << "en" << "eu" << QStringLiteral("Europe");
    QTest::newRow("unknown stays") << "en" << "xx" << QStringLiteral("xx");
    // An unknown region is shown as it was given, without its outer blanks: "  Xy " gives "Xy",
    // not "xy".
    QTest::newRow("unknown keeps its case, trimmed") << "es" << "  Xy " << QStringLiteral("Xy");
    QTest::newRow("empty") << "pt" << "" << QString();
}

void CountriesTest::regionLabels()
{
    QFETCH(QString, language);
    QFETCH(QString, region);
    QFETCH(QString, expected);
    QVERIFY(m_language.use(language));
    QCOMPARE(regionLabelFor(region), expected);
}

QTEST_GUILESS_MAIN(CountriesTest)
#include "tst_countries.moc"

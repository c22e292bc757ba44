// Integrity of the shipped games-catalog.json. The catalogue code is tested on
// fixtures; this test guards the data itself, so that a hand edit that breaks
// the format, repeats a game or bends an image address fails the build.
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

#include <cmath>

namespace {

const QString CoverPattern = QStringLiteral("https://cdn.cloudflare.steamstatic.com/steam/apps/%1/library_600x900.jpg");
const QString HeroPattern = QStringLiteral("https://cdn.cloudflare.steamstatic.com/steam/apps/%1/library_hero.jpg");

// Steam application ids are positive and far below 2^31.
constexpr double MaxAppId = 2147483647.0;

QString rowLabel(int index, const QJsonObject &row)
{
    return QStringLiteral("row %1 (%2)").arg(index).arg(row.value(QStringLiteral("name")).toString());
}

} // namespace

class TestCatalogFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void isUtf8();
    void isNonEmptyArrayOfObjects();
    void rowMemberTypes_data();
    void rowMemberTypes();
    void appIdsArePositiveWholeAndUnique();
    void namesArePlainTrimmedAndUnique();
    void imageAddressesFollowThePattern();
    void holdsNoMobileOnlyTitle();

private:
    QByteArray m_bytes;
    QJsonArray m_rows;
};

void TestCatalogFile::initTestCase()
{
    QFile file(QStringLiteral(QUORVEL_CATALOG_FILE));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    m_bytes = file.readAll();

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(m_bytes, &error);
    QVERIFY2(error.error == QJsonParseError::NoError,
             qPrintable(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset)));
    QVERIFY(document.isArray());
    m_rows = document.array();
}

void TestCatalogFile::isUtf8()
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(m_bytes);
    QVERIFY(!decoder.hasError());
    QVERIFY(!m_bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
}

void TestCatalogFile::isNonEmptyArrayOfObjects()
{
    QVERIFY(!m_rows.isEmpty());
    for (int i = 0; i < m_rows.size(); ++i)
        QVERIFY2(m_rows.at(i).isObject(), qPrintable(QStringLiteral("row %1").arg(i)));
}

void TestCatalogFile::rowMemberTypes_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("type");

    QTest::newRow("appid") << QStringLiteral("appid") << int(QJsonValue::Double);
    QTest::newRow("name") << QStringLiteral("name") << int(QJsonValue::String);
    QTest::newRow("cover") << QStringLiteral("cover") << int(QJsonValue::String);
    QTest::newRow("hero") << QStringLiteral("hero") << int(QJsonValue::String);
}

void TestCatalogFile::rowMemberTypes()
{
    QFETCH(QString, member);
    QFETCH(int, type);

    for (int i = 0; i < m_rows.size(); ++i) {
        const QJsonObject row = m_rows.at(i).toObject();
        QVERIFY2(row.value(member).type() == QJsonValue::Type(type),
                 qPrintable(rowLabel(i, row) + QStringLiteral(": member ") + member));
    }
}

void TestCatalogFile::appIdsArePositiveWholeAndUnique()
{
    QHash<qint64, int> seen;
    for (int i = 0; i < m_rows.size(); ++i) {
        const QJsonObject row = m_rows.at(i).toObject();
        const double value = row.value(QStringLiteral("appid")).toDouble();
        QVERIFY2(value > 0 && value <= MaxAppId && std::floor(value) == value, qPrintable(rowLabel(i, row)));

        const auto appId = qint64(value);
        QVERIFY2(!seen.contains(appId),
                 qPrintable(rowLabel(i, row) + QStringLiteral(" repeats the id of row %1").arg(seen.value(appId))));
        seen.insert(appId, i);
    }
}

void TestCatalogFile::namesArePlainTrimmedAndUnique()
{
    QHash<QString, int> seen;
    for (int i = 0; i < m_rows.size(); ++i) {
        const QJsonObject row = m_rows.at(i).toObject();
        const QString name = row.value(QStringLiteral("name")).toString();
        QVERIFY2(!name.isEmpty() && name == name.trimmed(), qPrintable(rowLabel(i, row)));
        // Names are shown as plain text; markup or control characters would only be data errors.
        QVERIFY2(!name.contains(QLatin1Char('<')) && !name.contains(QLatin1Char('>')), qPrintable(rowLabel(i, row)));
        for (const QChar c : name)
            QVERIFY2(c.category() != QChar::Other_Control, qPrintable(rowLabel(i, row)));

        const QString key = name.simplified().toCaseFolded();
        QVERIFY2(!seen.contains(key),
                 qPrintable(rowLabel(i, row) + QStringLiteral(" repeats the name of row %1").arg(seen.value(key))));
        seen.insert(key, i);
    }
}

void TestCatalogFile::imageAddressesFollowThePattern()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const QJsonObject row = m_rows.at(i).toObject();
        const auto appId = qint64(row.value(QStringLiteral("appid")).toDouble());
        const QString hero = row.value(QStringLiteral("hero")).toString();

        QCOMPARE(row.value(QStringLiteral("cover")).toString(), CoverPattern.arg(appId));
        QVERIFY2(hero.isEmpty() || hero == HeroPattern.arg(appId), qPrintable(rowLabel(i, row)));
    }
}

void TestCatalogFile::holdsNoMobileOnlyTitle()
{
    // The catalogue drops these anyway; a row for one of them is dead weight in the file.
    const QStringList mobileOnly = {
        QStringLiteral("Free Fire"), QStringLiteral("Free Fire MAX"), QStringLiteral("Garena Free Fire"),
        QStringLiteral("Call of Duty: Mobile"), QStringLiteral("PUBG Mobile"), QStringLiteral("PUBG: New State"),
        QStringLiteral("Mobile Legends: Bang Bang"), QStringLiteral("Clash Royale"), QStringLiteral("Clash of Clans"),
        QStringLiteral("Brawl Stars"), QStringLiteral("Arena of Valor"), QStringLiteral("Honor of Kings"),
        QStringLiteral("League of Legends: Wild Rift"), QStringLiteral("Wild Rift"), QStringLiteral("Pokemon GO"),
        QStringLiteral("Standoff 2"), QStringLiteral("Subway Surfers"), QStringLiteral("8 Ball Pool"),
    };
    QSet<QString> folded;
    for (const QString &title : mobileOnly)
        folded.insert(title.toCaseFolded());

    for (int i = 0; i < m_rows.size(); ++i) {
        const QJsonObject row = m_rows.at(i).toObject();
        QVERIFY2(!folded.contains(row.value(QStringLiteral("name")).toString().toCaseFolded()),
                 qPrintable(rowLabel(i, row)));
    }
}

QTEST_GUILESS_MAIN(TestCatalogFile)
#include "tst_catalogfile.moc"

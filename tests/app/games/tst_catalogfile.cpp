// Integrity of the shipped games-catalog.json, read from the resource the
// program reads it from. The catalogue code is tested on fixtures; this test
// guards the data itself, so that a regeneration or a hand edit that breaks
// the format, repeats a game, lets a non-game in, loses a title the program
// names itself, names it as the program does rather than as the store does,
// or bends an image address fails the build.
#include "games/CatalogueFile.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

#include <cmath>

namespace {

const QString CoverPattern = QStringLiteral("https://cdn.cloudflare.steamstatic.com/steam/apps/%1/library_600x900.jpg");
const QString HeroPattern = QStringLiteral("https://cdn.cloudflare.steamstatic.com/steam/apps/%1/library_hero.jpg");

// Steam application ids are positive and far below 2^31.
constexpr double MaxAppId = 2147483647.0;

// The catalogue's size as the program ships it.
constexpr int CatalogueRows = 4000;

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
    void isArrayOfObjects();
    void rowMemberTypes_data();
    void rowMemberTypes();
    void appIdsArePositiveWholeAndUnique();
    void namesArePlainAndTrimmed();
    void imageAddressesFollowThePattern();
    void holdsNoMobileOnlyTitle();
    void holdsTheTitlesTheProgramNames_data();
    void holdsTheTitlesTheProgramNames();
    void holdsNoNonGame_data();
    void holdsNoNonGame();

private:
    QByteArray m_bytes;
    QJsonArray m_rows;
    QHash<qint64, QString> m_nameOf;
};

void TestCatalogFile::initTestCase()
{
    Q_INIT_RESOURCE(game_assets);
    QFile file(CatalogueFile::resourcePath());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    m_bytes = file.readAll();

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(m_bytes, &error);
    QVERIFY2(error.error == QJsonParseError::NoError,
             qPrintable(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset)));
    QVERIFY(document.isArray());
    m_rows = document.array();
    for (const QJsonValue &value : std::as_const(m_rows)) {
        const QJsonObject row = value.toObject();
        m_nameOf.insert(qint64(row.value(QStringLiteral("appid")).toDouble()), row.value(QStringLiteral("name")).toString());
    }
}

void TestCatalogFile::isUtf8()
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(m_bytes);
    QVERIFY(!decoder.hasError());
    QVERIFY(!m_bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
}

void TestCatalogFile::isArrayOfObjects()
{
    QCOMPARE(m_rows.size(), CatalogueRows);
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

void TestCatalogFile::namesArePlainAndTrimmed()
{
    // Names are Steam's own, signs such as "&" or ">" included, and shown as plain
    // text; a markup tag, an undecoded entity or a control character is a data error.
    // Two ids may share a name (a game sold under two ids): the search shows both.
    const QRegularExpression markup(QStringLiteral("<[A-Za-z/!]|&(amp|lt|gt|quot|#[0-9]+);"));
    for (int i = 0; i < m_rows.size(); ++i) {
        const QJsonObject row = m_rows.at(i).toObject();
        const QString name = row.value(QStringLiteral("name")).toString();
        QVERIFY2(!name.isEmpty() && name == name.trimmed(), qPrintable(rowLabel(i, row)));
        QVERIFY2(!markup.match(name).hasMatch(), qPrintable(rowLabel(i, row)));
        for (const QChar c : name)
            QVERIFY2(c.category() != QChar::Other_Control, qPrintable(rowLabel(i, row)));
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

void TestCatalogFile::holdsTheTitlesTheProgramNames_data()
{
    QTest::addColumn<qint64>("appId");
    QTest::addColumn<QString>("name");

    // Featured entries and built-in profiles sold on Steam, under the store's
    // names as the review list spells them, never the program's own: the
    // program finds their rows by the Steam id.
    QTest::newRow("cs2") << qint64(730) << QStringLiteral("Counter-Strike: Global Offensive");
    QTest::newRow("dota 2") << qint64(570) << QStringLiteral("Dota 2");
    QTest::newRow("pubg") << qint64(578080) << QStringLiteral("PUBG: BATTLEGROUNDS");
    QTest::newRow("apex") << qint64(1172470) << QStringLiteral("Apex Legends");
    QTest::newRow("gta v") << qint64(271590) << QStringLiteral("Grand Theft Auto V");
    QTest::newRow("warzone") << qint64(1938090) << QStringLiteral("Call of Duty: Modern Warfare II");
    QTest::newRow("overwatch 2") << qint64(2357570) << QStringLiteral("Overwatch 2");
    QTest::newRow("rainbow six") << qint64(359550) << QStringLiteral("Tom Clancy's Rainbow Six Siege");
    QTest::newRow("rocket league") << qint64(252950) << QStringLiteral("Rocket League");
    QTest::newRow("rust") << qint64(252490) << QStringLiteral("Rust");
    QTest::newRow("dayz") << qint64(221100) << QStringLiteral("DayZ");
    QTest::newRow("warframe") << qint64(230410) << QStringLiteral("Warframe");
}

void TestCatalogFile::holdsTheTitlesTheProgramNames()
{
    QFETCH(qint64, appId);
    QFETCH(QString, name);

    QVERIFY2(m_nameOf.contains(appId), qPrintable(name));
    QCOMPARE(m_nameOf.value(appId), name);
}

void TestCatalogFile::holdsNoNonGame_data()
{
    QTest::addColumn<qint64>("appId");

    // Applications the source data lists beside the games, each among the most
    // reviewed: software, a tool, a demo and a test server.
    QTest::newRow("Wallpaper Engine (software)") << qint64(431960);
    QTest::newRow("Source Filmmaker (software)") << qint64(1840);
    QTest::newRow("Blender (software)") << qint64(365670);
    QTest::newRow("Godot Engine (software)") << qint64(404790);
    QTest::newRow("SteamVR (tool)") << qint64(250820);
    QTest::newRow("SteamVR Performance Test (tool)") << qint64(323910);
    QTest::newRow("Resident Evil 3: Raccoon City Demo") << qint64(1173690);
    QTest::newRow("Z1 Battle Royale: Test Server") << qint64(439700);
}

void TestCatalogFile::holdsNoNonGame()
{
    QFETCH(qint64, appId);

    QVERIFY2(!m_nameOf.contains(appId), qPrintable(m_nameOf.value(appId)));
}

QTEST_GUILESS_MAIN(TestCatalogFile)
#include "tst_catalogfile.moc"

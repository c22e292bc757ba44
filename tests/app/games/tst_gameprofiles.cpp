/*
 * Checks the built-in table of per-game port profiles and the functions that look up its rows or
 * write their ranges as text. Three tests walk the whole table, for the shape of the rows, the
 * text form and UDP port 443, while the others pin chosen rows, names and ports to exact results.
 * A lookup can return null, so its result goes through keyOf, which lets a miss be compared as
 * plain text just like a hit. The tests only read the table and keep nothing between them, so
 * their order does not matter.
 */
#include "games/GameProfiles.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Reads the text form back the way the helper does: "lo-hi" items, a bare port
// accepted too. Written here, apart from portRangesText, so the two cannot share
// a mistake.
QList<PortRange> parseRanges(const QString& text)
{
    QList<PortRange> ranges;
    // Anchored at both ends, so a blank or any other stray character makes the item fail. For
    // "7000-8000" both groups are filled; for "443" the second stays empty.
    static const QRegularExpression item(QStringLiteral("^(\\d+)(?:-(\\d+))?$"));
    // Empty text gives no parts and so an empty list, which is what a row without ranges for one
    // protocol must read back as.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // One bad item discards what was read so far and returns a single {-1, -1}. No valid row
        // holds that pair, so the comparison fails instead of passing on a partial list.
        const QRegularExpressionMatch match = item.match(part);
        if (!match.hasMatch())
            return {{-1, -1}};
        const int lo = match.captured(1).toInt();
        ranges.append({lo, match.captured(2).isEmpty() ? lo : match.captured(2).toInt()});
    }
    return ranges;
}

QString keyOf(const GameProfile* profile)
{
    return profile ? profile->key : QStringLiteral("(none)");
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestGameProfiles : public QObject {
    Q_OBJECT

private slots:
    void tableIsConsistent();
    void textFormRoundTrips();
    void textFormKeepsTableOrder_data();
    void textFormKeepsTableOrder();
    void profileForName_data();
    void profileForName();
    void profileByKeyIgnoresCase();
    void discordVoice();
    void browsersAloneCarry443();
};

void TestGameProfiles::tableIsConsistent()
{
    const QList<GameProfile>& table = builtInGameProfiles();
    // Adding or removing a profile must change this number too.
    QCOMPARE(table.size(), 21);
    // Both sets live across the whole loop, so a key or executable repeated in two different rows
    // is caught. Executables are stored in lower case, so two spellings that differ only in case
    // count as the same one.
    QSet<QString> keys;
    QSet<QString> executables;
    for (const GameProfile& profile : table) {
        QVERIFY2(!profile.key.isEmpty() && profile.key == profile.key.toLower(), qPrintable(profile.key));
        QVERIFY2(!keys.contains(profile.key), qPrintable(profile.key));
        keys.insert(profile.key);
        QVERIFY2(!profile.name.isEmpty(), qPrintable(profile.key));
        const QStringList exes = profileExecutables(profile);
        QVERIFY2(!exes.isEmpty(), qPrintable(profile.key));
        for (const QString& exe : exes) {
            QVERIFY2(exe.endsWith(QLatin1String(".exe")), qPrintable(exe));
            QVERIFY2(!executables.contains(exe.toLower()), qPrintable(exe)); // one game per executable
            executables.insert(exe.toLower());
        }
        // One protocol may be empty, as UDP is for "wow", but a row with no ranges at all fails.
        QVERIFY2(!profile.udpRanges.isEmpty() || !profile.tcpRanges.isEmpty(), qPrintable(profile.key));
        for (const QList<PortRange>* ranges : {&profile.udpRanges, &profile.tcpRanges}) {
            // Equal ends are allowed, since a single port is stored as a range such as 443 to 443.
            // Port 0 is refused.
            for (const PortRange& range : *ranges)
                QVERIFY2(1 <= range.lo && range.lo <= range.hi && range.hi <= 65535, qPrintable(profile.key));
        }
        // The name and the key find the row they belong to.
        QCOMPARE(keyOf(gameProfileFor(profile.name)), profile.key);
        // The free-text lookup has to accept the key as well, not just the display name.
        QCOMPARE(keyOf(gameProfileFor(profile.key)), profile.key);
        QCOMPARE(keyOf(profileByKey(profile.key)), profile.key);
    }
    QCOMPARE(table.first().key, QStringLiteral("valorant"));
    QCOMPARE(table.last().key, QStringLiteral("brave"));
    QVERIFY(&builtInGameProfiles() == &table); // built once
}

// Writes each list with portRangesText and reads it back with parseRanges. The lists are compared
// element by element, so a changed order fails as well as a changed number.
void TestGameProfiles::textFormRoundTrips()
{
    for (const GameProfile& profile : builtInGameProfiles()) {
        for (const QList<PortRange>* ranges : {&profile.udpRanges, &profile.tcpRanges}) {
            const QString text = portRangesText(*ranges);
            QVERIFY2(!text.contains(QLatin1Char(' ')), qPrintable(text));
            QCOMPARE(parseRanges(text), *ranges);
        }
    }
    // Exercises the bare-port branch of the reader itself, because the rows pinned below show
    // single ports written as pairs.
    QCOMPARE(parseRanges(QStringLiteral("443,80-81")), (QList<PortRange>{{443, 443}, {80, 81}}));
}

// The udp flag picks which of the two lists of a row is written out. The "r6" and "dota2" rows
// guard against sorting: 3074 must stay behind 10000-10099.
void TestGameProfiles::textFormKeepsTableOrder_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("udp");
    QTest::addColumn<QString>("text");
    QTest::newRow("valorant udp") << "valorant" << true << "7000-8000,8180-8181,8393-8400";
    QTest::newRow("wow udp, empty") << "wow" << true << "";
    QTest::newRow("wow tcp, single ports as pairs") << "wow" << false << "1119-1119,3724-3724,6012-6012,8085-8086";
    QTest::newRow("r6 udp, not ascending") << "r6" << true << "6015-6015,10000-10099,3074-3074";
    QTest::newRow("dota2 udp, not ascending") << "dota2" << true << "27000-27200,4380-4380";
    QTest::newRow("gtav tcp") << "gtav" << false << "30120-30120";
    QTest::newRow("chrome tcp") << "chrome" << false << "80-80,443-443";
}

void TestGameProfiles::textFormKeepsTableOrder()
{
    QFETCH(QString, key);
    QFETCH(bool, udp);
    QFETCH(QString, text);
    const GameProfile* profile = profileByKey(key);
    // Stops here on an unknown key, before the pointer is used in the next statement.
    QVERIFY(profile);
    QCOMPARE(portRangesText(udp ? profile->udpRanges : profile->tcpRanges), text);
}

// The rows fix how loose the name match may be. A name of several words is found inside a longer
// title, so "Counter-Strike 2 Beta" gives "cs2". A single word is not enough when other words
// follow, so "Fortnite Festival" finds nothing, yet "Fortnite: Battle Royale" matches because of
// the colon.
void TestGameProfiles::profileForName_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << "" << "(none)";
    QTest::newRow("blank") << "  \t " << "(none)";
    QTest::newRow("alias exact, upper case") << "CS:GO" << "cs2";
    QTest::newRow("alias exact, lower case") << "cs:go" << "cs2";
    QTest::newRow("name, other case") << "VALORANT" << "valorant";
    QTest::newRow("name with blanks around") << "  Rocket League  " << "rocketleague";
    QTest::newRow("key") << "r6" << "r6";
    QTest::newRow("alias as whole words") << "Counter-Strike 2 Beta" << "cs2";
    QTest::newRow("alias inside a longer title") << "Grand Theft Auto V Enhanced" << "gtav";
    QTest::newRow("one-word name before a colon") << "Fortnite: Battle Royale" << "fortnite";
    QTest::newRow("one-word name before other words") << "Fortnite Festival" << "(none)";
    QTest::newRow("one-word name with a suffix") << "Valorant Beta" << "(none)";
    QTest::newRow("alias opera gx") << "opera gx" << "opera";
    QTest::newRow("display name of an application") << "Mozilla Firefox" << "firefox";
    QTest::newRow("catalogue name with a long alias") << "gta v / fivem (gta rp)" << "gtav";
    QTest::newRow("catalogue name of the GTA row") << "GTA V / FiveM (GTA RP)" << "gtav";
    QTest::newRow("catalogue name of the Call of Duty row") << "Call of Duty: Warzone" << "cod";
    QTest::newRow("multi-word name inside a title") << "Tom Clancy's Rainbow Six Siege X" << "r6";
    QTest::newRow("accents normalised") << "Dóta 2" << "dota2";
    QTest::newRow("unknown") << "Minecraft" << "(none)";
}

void TestGameProfiles::profileForName()
{
    QFETCH(QString, game);
    QFETCH(QString, key);
    QCOMPARE(keyOf(gameProfileFor(game)), key);
}

void TestGameProfiles::profileByKeyIgnoresCase()
{
    QCOMPARE(keyOf(profileByKey(QStringLiteral("DISCORD"))), QStringLiteral("discord"));
    QCOMPARE(keyOf(profileByKey(QStringLiteral("nope"))), QStringLiteral("(none)"));
    QCOMPARE(keyOf(profileByKey(QString())), QStringLiteral("(none)"));
}

void TestGameProfiles::discordVoice()
{
    const QString discord = QStringLiteral("discord");
    // Both ends of the two ranges count as voice: 19294 to 19344 and 50000 to 65535.
    for (int port : {19294, 19300, 19344, 50000, 65535})
        QVERIFY2(isDiscordVoiceEndpoint(discord, port), qPrintable(QString::number(port)));
    // The direct neighbours of those ranges, which would reveal a bound that is off by one.
    for (int port : {19293, 19345, 49999, 443, 0})
        QVERIFY2(!isDiscordVoiceEndpoint(discord, port), qPrintable(QString::number(port)));
    QVERIFY(!isDiscordVoiceEndpoint(QStringLiteral("Discord"), 19300)); // the key test keeps case
    QVERIFY(!isDiscordVoiceEndpoint(QStringLiteral("chrome"), 443));

    // The check without a key knows only the lower range, so 50000 is voice for "discord" above
    // but not here.
    QVERIFY(isDiscordVoicePort(19294));
    QVERIFY(isDiscordVoicePort(19344));
    QVERIFY(!isDiscordVoicePort(19293));
    QVERIFY(!isDiscordVoicePort(19345));
    QVERIFY(!isDiscordVoicePort(50000));
}

void TestGameProfiles::browsersAloneCarry443()
{
    QVERIFY(!udpRangesInclude443(nullptr));
    const QSet<QString> browsers{"chrome", "firefox", "edge", "opera", "brave"};
    // Comparing with set membership works both ways: a browser lacking UDP 443 fails, and so does
    // any other profile that includes it.
    for (const GameProfile& profile : builtInGameProfiles())
        QCOMPARE(udpRangesInclude443(&profile), browsers.contains(profile.key));
}

QTEST_GUILESS_MAIN(TestGameProfiles)
#include "tst_gameprofiles.moc"

// Quick access, recent games and the usage behind them: what noting and
// forgetting a game does, the lists built from it, and the stored table,
// malformed or oversized.
#include "CatalogueFixture.h"
#include "ManualAppClock.h"
#include "SettingsSandbox.h"
#include "games/GameModel.h"
#include "settings/AppConfig.h"

#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// The tests read and write this key directly, so it must be the one under which GameModel stores
// its table.
const QString UsageKey = QStringLiteral("quickAccess/usage");
// Rows the model has without a catalogue file. Six of them are applications, which is where the "-
// 6" in the expected sizes comes from.
constexpr int FeaturedCount = 23;
// Depends on the order of the featured rows; usedApplicationOnlyThroughUsage() fails if Discord
// moves.
constexpr int DiscordRow = 17;
constexpr int IntMax = std::numeric_limits<int>::max();

// QSettings can be neither copied nor moved. Returning it by value works because the object is
// built directly in the caller's place, so the return has to stay a single expression without a
// named variable.
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, AppConfig::productName(), AppConfig::productName());
}

QVariantMap storedUsage()
{
    return store().value(UsageKey).toMap();
}

// The settings object writes its changes out when it is destroyed at the end of this function.
// Call this before model(), so that the new model finds the table.
void storeUsage(const QVariant& value)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, AppConfig::productName(), AppConfig::productName());
    settings.setValue(UsageKey, value);
}

QStringList namesOf(const QVariantList& list)
{
    QStringList names;
    for (const QVariant& item : list)
        names << item.toMap().value(QStringLiteral("name")).toString();
    return names;
}

// An entry without a "used" key counts as false, so the flags stay in step with the list.
QList<bool> usedFlags(const QVariantList& list)
{
    QList<bool> flags;
    for (const QVariant& item : list)
        flags << item.toMap().value(QStringLiteral("used")).toBool();
    return flags;
}

} // namespace

// Qt Test runs all test functions on one object, so m_clock keeps advancing from one test to the
// next. Expected times are therefore taken from the clock and never written as fixed numbers.
class QuickAccessTest : public QObject {
    Q_OBJECT

public:
    explicit QuickAccessTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void noteUsedCountsOneGameUnderAnySpelling();
    void tableKeepsSixtyAndNeverDropsTheNewest();
    void countSaturates();
    void quickAccessListsUsedThenFills();
    void usedApplicationOnlyThroughUsage();
    void namesOfOneRowListItOnce();
    void forgetRemovesEveryNameOfTheRow();
    void forgetUnknownDoesNothing();
    void recentNewestFirstAndOnlyCatalogued();
    void loadSkipsMalformedValues();
    void loadSurvivesOtherShapes_data();
    void loadSurvivesOtherShapes();
    void largerStoredTableIsTrimmed();

private:
    std::unique_ptr<GameModel> model();

    const SettingsSandbox& m_sandbox;
    CatalogueFixture m_files;
    ManualAppClock m_clock;
};

// Builds a fresh model over whatever usage is stored at that moment. Of the three rows in the
// file, "Grand Theft Auto V" joins the featured GTA V / FiveM row, so the file adds only "Some
// Game" and "Other Game" to the catalogue.
std::unique_ptr<GameModel> QuickAccessTest::model()
{
    auto games = std::make_unique<GameModel>(nullptr, m_clock);
    games->setCatalogueFile(m_files.write(QJsonArray{
        CatalogueFixture::row(271590, QStringLiteral("Grand Theft Auto V")),
        CatalogueFixture::row(20, QStringLiteral("Some Game")),
        CatalogueFixture::row(21, QStringLiteral("Other Game")),
    }));
    games->reload();
    return games;
}

// Runs before each test function and each data row, so usage stored by one does not reach the
// next.
void QuickAccessTest::init()
{
    // The key is removed through QSettings because QSettings caches contents within the process.
    // The file is cleared as well because one that Qt cannot parse, as in
    // loadSurvivesOtherShapes(), would not be rewritten by removing a key.
    store().remove(UsageKey);
    SettingsSandbox::clear(m_sandbox.userSettingsFile());
}

// Both spellings reduce to the key "counter strike 2". " !! " reduces to nothing and is ignored,
// so three calls give two signals and a revision of 2.
void QuickAccessTest::noteUsedCountsOneGameUnderAnySpelling()
{
    auto games = model();
    QSignalSpy changed(games.get(), &GameModel::quickAccessChanged);
    games->noteUsed(QStringLiteral("  Counter-Strike 2 "));
    // Sets the two notes a second apart, so the stored time shows that the later note replaced the
    // earlier one.
    m_clock.advanceMs(1000);
    games->noteUsed(QStringLiteral("counter strike 2"));
    games->noteUsed(QStringLiteral(" !! "));

    QCOMPARE(changed.size(), 2);
    QCOMPARE(games->quickRevision(), 2);
    // A stored value is "count|last use", with the time in whole seconds.
    QCOMPARE(storedUsage(),
             (QVariantMap{{"counter strike 2", QStringLiteral("2|%1").arg(m_clock.wallSeconds())}}));
}

// The table holds 60 games. When one more comes in, the least used goes, and among equals the one
// used longest ago; the game just noted is exempt.
void QuickAccessTest::tableKeepsSixtyAndNeverDropsTheNewest()
{
    auto games = model();
    // Games 0 to 60 are 61 names with one use each, so only the time can decide, and game 0 is the
    // oldest. The clock moves by a full second because smaller steps would not show in the stored
    // times.
    for (int i = 0; i < 61; ++i) {
        m_clock.advanceMs(1000);
        games->noteUsed(QStringLiteral("Game %1").arg(i));
    }
    QVariantMap usage = storedUsage();
    QCOMPARE(usage.size(), 60);
    QVERIFY(!usage.contains(QStringLiteral("game 0")));
    QVERIFY(usage.contains(QStringLiteral("game 60")));

    // Once every other game was played twice, the newest one is the least
    // used, yet it stays: the oldest of the rest goes.
    for (int i = 1; i < 61; ++i) {
        m_clock.advanceMs(1000);
        games->noteUsed(QStringLiteral("Game %1").arg(i));
    }
    // Games 1 to 60 now have two uses each and the newcomer will have one. By count alone the
    // newcomer would go at once, and no new game could ever enter a full table.
    m_clock.advanceMs(1000);
    games->noteUsed(QStringLiteral("Newcomer"));
    usage = storedUsage();
    QCOMPARE(usage.size(), 60);
    QVERIFY(usage.contains(QStringLiteral("newcomer")));
    QVERIFY(!usage.contains(QStringLiteral("game 1")));
}

void QuickAccessTest::countSaturates()
{
    // Both GTA names start at 2147483647. One more use must leave that count as it is, and the sum
    // for the row, 4294967294, would become -2 in a 32-bit int and fall behind Valorant's 5.
    storeUsage(QVariantMap{{"gta 5", QStringLiteral("%1|100").arg(IntMax)},
                           {"grand theft auto v", QStringLiteral("%1|50").arg(IntMax)},
                           {"valorant", QStringLiteral("5|10")}});
    auto games = model();
    games->noteUsed(QStringLiteral("GTA 5"));
    // The count stays at its maximum, while the time of last use still moves on.
    QCOMPARE(storedUsage().value(QStringLiteral("gta 5")).toString(),
             QStringLiteral("%1|%2").arg(IntMax).arg(m_clock.wallSeconds()));
    // Two names of one game add up without wrapping round below the others.
    QCOMPARE(namesOf(games->quickAccess(2)), (QStringList{"GTA V / FiveM (GTA RP)", "Valorant"}));
}

// Used games come first, ordered by count: Rust with three uses stands before Some Game with one.
// Unused games then fill the rest in catalogue order.
void QuickAccessTest::quickAccessListsUsedThenFills()
{
    auto games = model();
    games->noteUsed(QStringLiteral("Some Game"));
    for (int i = 0; i < 3; ++i) {
        m_clock.advanceMs(1000);
        games->noteUsed(QStringLiteral("Rust"));
    }
    // 60 is more than the catalogue holds, so this returns everything that can be listed: 23 - 6 +
    // 2 = 19 rows.
    const QVariantList list = games->quickAccess(60);
    // Every row that is no application: the featured games and the file's two.
    QCOMPARE(list.size(), FeaturedCount - 6 + 2);
    // The tail is taken from the model's own row order, so a new featured game does not need to be
    // added here by hand.
    QStringList expected{"Rust", "Some Game"};
    for (int row = 0; row < games->count(); ++row) {
        const QVariantMap game = games->get(row);
        const QString name = game.value(QStringLiteral("name")).toString();
        if (!game.value(QStringLiteral("isApp")).toBool() && !expected.contains(name))
            expected << name;
    }
    QCOMPARE(namesOf(list), expected);
    QCOMPARE(usedFlags(list).mid(0, 3), (QList<bool>{true, true, false}));
    QVERIFY(!usedFlags(list).mid(2).contains(true));
    // The limit also cuts the used games, and zero means an empty list, not an unlimited one.
    QCOMPARE(namesOf(games->quickAccess(1)), QStringList{"Rust"});
    QVERIFY(games->quickAccess(0).isEmpty());
}

// Applications are left out of the filling rows and of popular(). One that has been used does
// appear in quick access, while Brave, an application nobody used here, does not.
void QuickAccessTest::usedApplicationOnlyThroughUsage()
{
    auto games = model();
    games->noteUsed(QStringLiteral("Discord"));
    const QVariantList list = games->quickAccess(60);
    QCOMPARE(namesOf(list).first(), QStringLiteral("Discord"));
    QCOMPARE(namesOf(list).count(QStringLiteral("Discord")), 1);
    QVERIFY(!namesOf(list).contains(QStringLiteral("Brave")));
    QVERIFY(!namesOf(games->popular(100)).contains(QStringLiteral("Discord")));
    // 25 rows less the six applications; using Discord does not bring it in here.
    QCOMPARE(games->popular(100).size(), games->count() - 6);
    QCOMPARE(namesOf(games->popular(2)), (QStringList{"Valorant", "League of Legends"}));
    QVERIFY(games->get(DiscordRow).value(QStringLiteral("isApp")).toBool());
}

void QuickAccessTest::namesOfOneRowListItOnce()
{
    auto games = model();
    games->noteUsed(QStringLiteral("GTA 5"));
    games->noteUsed(QStringLiteral("GTA 5"));
    games->noteUsed(QStringLiteral("Some Game"));
    games->noteUsed(QStringLiteral("Some Game"));
    games->noteUsed(QStringLiteral("Some Game"));
    // Only the last two GTA notes are later than Some Game. The row must take its time from the
    // newest of its names: going by "gta 5" alone, it would tie with Some Game in recent().
    m_clock.advanceMs(1000);
    games->noteUsed(QStringLiteral("Grand Theft Auto V"));
    games->noteUsed(QStringLiteral("GTA V / FiveM"));

    // Four notes of the same game under three names outrank three of another.
    const QString gta = QStringLiteral("GTA V / FiveM (GTA RP)");
    const QVariantList quick = games->quickAccess(60);
    QCOMPARE(namesOf(quick).mid(0, 2), (QStringList{gta, "Some Game"}));
    QCOMPARE(namesOf(quick).count(gta), 1);
    QCOMPARE(namesOf(games->recent(30)), (QStringList{gta, "Some Game"}));
}

// Forgetting by the displayed name removes the entries of every name that leads to the same row,
// here three. A title without a row can still be forgotten by its own name.
void QuickAccessTest::forgetRemovesEveryNameOfTheRow()
{
    auto games = model();
    games->noteUsed(QStringLiteral("GTA 5"));
    games->noteUsed(QStringLiteral("Grand Theft Auto V"));
    games->noteUsed(QStringLiteral("FiveM"));
    games->noteUsed(QStringLiteral("Some Game"));
    games->noteUsed(QStringLiteral("Not In The Catalogue"));
    // Connected after the notes, so it counts only what forget() emits.
    QSignalSpy changed(games.get(), &GameModel::quickAccessChanged);

    games->forget(QStringLiteral("GTA V / FiveM (GTA RP)"));
    QCOMPARE(changed.size(), 1);
    // QVariantMap sorts its keys, so the order of this list is fixed.
    QCOMPARE(storedUsage().keys(), (QStringList{"not in the catalogue", "some game"}));
    QCOMPARE(namesOf(games->recent(30)), QStringList{"Some Game"});

    games->forget(QStringLiteral("not in the catalogue"));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(storedUsage().keys(), QStringList{"some game"});
}

// Three ways to have nothing to forget: a catalogued game that was never used, a title neither
// catalogued nor used, and an empty name. None may emit a signal or raise the revision.
void QuickAccessTest::forgetUnknownDoesNothing()
{
    auto games = model();
    games->noteUsed(QStringLiteral("Some Game"));
    const int revision = games->quickRevision();
    QSignalSpy changed(games.get(), &GameModel::quickAccessChanged);
    games->forget(QStringLiteral("Other Game"));
    games->forget(QStringLiteral("Never Heard Of It"));
    games->forget(QString());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(games->quickRevision(), revision);
}

// "Unknown Title" is stored like the others but has no row to show, so recent() passes over it.
void QuickAccessTest::recentNewestFirstAndOnlyCatalogued()
{
    auto games = model();
    const QStringList order{"Some Game", "Unknown Title", "Valorant", "Other Game"};
    for (const QString& name : order) {
        m_clock.advanceMs(1000);
        games->noteUsed(name);
    }
    QCOMPARE(namesOf(games->recent(30)), (QStringList{"Other Game", "Valorant", "Some Game"}));
    QCOMPARE(namesOf(games->recent(2)), (QStringList{"Other Game", "Valorant"}));
    // Entries of recent() carry no "used" flag, unlike those of quickAccess().
    QVERIFY(games->recent(30).first().toMap().value(QStringLiteral("used")).isNull());
    QVERIFY(storedUsage().contains(QStringLiteral("unknown title")));
}

void QuickAccessTest::loadSkipsMalformedValues()
{
    // A value loads only as two parts with a count from 1 up to the largest int; a time that is no
    // number costs only the time. Upper case sorts before lower case, so "Valorant" is read before
    // "valorant".
    storeUsage(QVariantMap{
        {"Some Game", QStringLiteral("3|100")},
        {"Valorant", QStringLiteral("1|100")},
        {"valorant", QStringLiteral("2|300")}, // same game, later in key order: wins
        {"Other Game", QStringLiteral("4|abc")}, // lastUsed reads as 0
        {"Rust", QStringLiteral("7")},
        {"Dota 2", QStringLiteral("0|100")},
        {"PUBG", QStringLiteral("-2|100")},
        {"Roblox", QStringLiteral("1|2|3")},
        {"Fortnite", QStringLiteral("x|5")},
        {"Apex Legends", QStringLiteral("99999999999|5")},
        {"DayZ", QVariantList{1, 2}},
        {"!!", QStringLiteral("9|9")},
    });
    auto games = model();
    // What is left is Valorant 2|300, Some Game 3|100 and Other Game 4|0. By time that gives 300,
    // 100, 0, and by count 4, 3, 2. Valorant has 2 and not 3 because the later entry replaces the
    // earlier one and is not added to it.
    QCOMPARE(namesOf(games->recent(30)), (QStringList{"Valorant", "Some Game", "Other Game"}));
    QCOMPARE(namesOf(games->quickAccess(3)), (QStringList{"Other Game", "Some Game", "Valorant"}));
}

void QuickAccessTest::loadSurvivesOtherShapes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("isWritable");
    QTest::newRow("text") << QByteArray("[quickAccess]\nusage=valorant\n") << true;
    QTest::newRow("number") << QByteArray("[quickAccess]\nusage=42\n") << true;
    QTest::newRow("broken variant") << QByteArray("[quickAccess]\nusage=@Variant(\\0\\0\\0\\b\\xff)\n") << true;
    // The length is given because the text contains a zero byte, at which QByteArray would
    // otherwise stop.
    QTest::newRow("unreadable file") << QByteArray("[ui]\ntheme=dark\n[broken\n\x01\x02\x00\xff=\n", 30) << false;
}

void QuickAccessTest::loadSurvivesOtherShapes()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, isWritable);
    // Written as raw bytes and before the model exists, since QSettings itself would not produce
    // such contents.
    QVERIFY(SettingsSandbox::writeFile(m_sandbox.userSettingsFile(), file));
    auto games = model();
    QVERIFY(games->recent(30).isEmpty());
    QCOMPARE(games->quickAccess(3).size(), 3);
    // A new note has to count in the running model even in the last row, where the file cannot be
    // updated.
    games->noteUsed(QStringLiteral("Some Game"));
    QCOMPARE(namesOf(games->recent(30)), QStringList{"Some Game"});
    // A file Qt cannot fully read keeps the user's other settings: it is not rewritten.
    QCOMPARE(SettingsSandbox::readFile(m_sandbox.userSettingsFile()) == file, !isWritable);
}

// Of the 75 stored games, 0 to 14 have one use and 15 to 74 have two, so trimming to 60 removes
// exactly the first fifteen.
void QuickAccessTest::largerStoredTableIsTrimmed()
{
    QVariantMap stored;
    for (int i = 0; i < 75; ++i)
        stored.insert(QStringLiteral("game %1").arg(i), QStringLiteral("%1|%2").arg(i < 15 ? 1 : 2).arg(1000 + i));
    storeUsage(stored);
    auto games = model();
    // Nothing was noted since the load, so the smaller table read here was written back by the
    // load itself.
    const QVariantMap usage = storedUsage();
    QCOMPARE(usage.size(), 60);
    for (int i = 0; i < 15; ++i)
        QVERIFY(!usage.contains(QStringLiteral("game %1").arg(i)));
    // Trimming while loading does not count as a change: the revision still starts at zero.
    QCOMPARE(games->quickRevision(), 0);
}

QUORVEL_SANDBOXED_TEST_MAIN(QuickAccessTest, QGuiApplication)
#include "tst_quickaccess.moc"

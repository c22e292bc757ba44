// The catalogue: assembly from the featured entries, the catalogue file and
// the service's list, merging, the lookups, and every bad input the sources
// can hand it.
#include "CatalogueFixture.h"
#include "ManualAppClock.h"
#include "ServiceRig.h"
#include "SettingsSandbox.h"
#include "games/CatalogueFile.h"
#include "games/FeaturedGames.h"
#include "games/GameModel.h"
#include "games/SearchText.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Built-in entries fill rows 0 to 22, so index FeaturedCount is the first row that came from the
// catalogue file.
constexpr int FeaturedCount = 23;
// These are positions in the built-in list. Reordering that list moves them, and the tests using
// them would then look at another game.
constexpr int GtaRow = 4;
constexpr int CodRow = 7;
constexpr int OverwatchRow = 9;
constexpr int PubgRow = 12;

// Thirteen entries that yield four new rows. Five merge into built-in games, Free Fire and the
// name made of dashes are dropped, 42 is no object, and SOME GAME joins the earlier Some Game.
// Left over are Some Game, Another Game and the two without a usable id.
QJsonArray localRows()
{
    return QJsonArray{
        CatalogueFixture::row(10, QStringLiteral("Overwatch")),
        CatalogueFixture::row(271590, QStringLiteral("Grand Theft Auto V"), QStringLiteral("https://heroes.example/gta.jpg")),
        CatalogueFixture::row(3240220, QStringLiteral("Grand Theft Auto V Enhanced")),
        CatalogueFixture::row(730, QStringLiteral("Counter-Strike 2")),
        CatalogueFixture::row(578080, QStringLiteral("PUBG: BATTLEGROUNDS")),
        CatalogueFixture::row(1, QStringLiteral("Free Fire")),
        CatalogueFixture::row(2, QStringLiteral("  -- ")),
        CatalogueFixture::row(20, QStringLiteral("Some Game")),
        CatalogueFixture::row(20, QStringLiteral("Another Game")),
        42,
        QJsonObject{{QStringLiteral("name"), QStringLiteral("No Id Game")}},
        QJsonObject{{QStringLiteral("appid"), 12.5}, {QStringLiteral("name"), QStringLiteral("Fraction Id Game")}},
        CatalogueFixture::row(30, QStringLiteral("SOME GAME")),
    };
}

QStringList names(const GameModel& model)
{
    QStringList list;
    for (int row = 0; row < model.count(); ++row)
        list << model.get(row).value(QStringLiteral("name")).toString();
    return list;
}

} // namespace

// Each case makes its own model, sets up its sources and spies, and then calls reload(). Cases
// with a ServiceRig also let the reply arrive before they check the merged result.
class GameModelTest : public QObject {
    Q_OBJECT

public:
    explicit GameModelTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void localSourcesComeFirst();
    void rowsAndRoles();
    void badCatalogueFile_data();
    void badCatalogueFile();
    void serviceListMerges();
    void badServiceReply_data();
    void badServiceReply();
    void wrongTypedServiceMembers();
    void hugeServiceList();
    void modelGoneBeforeReply();
    void otherNamesLeadToTheirRow_data();
    void otherNamesLeadToTheirRow();
    void namesStayPlainText();
    void storeNamesMergeBySteamId_data();
    void storeNamesMergeBySteamId();
    void shippedCatalogueFindsEveryFeaturedGame();

private:
    std::unique_ptr<GameModel> localModel(const QJsonArray& rows = localRows(), ApiClient* api = nullptr);

    const SettingsSandbox& m_sandbox;
    CatalogueFixture m_files;
    ManualAppClock m_clock;
};

// Returns the model before its first reload(), so a case can attach spies and testers and see the
// very first signals. The model is built on this object's clock and must not outlive it.
std::unique_ptr<GameModel> GameModelTest::localModel(const QJsonArray& rows, ApiClient* api)
{
    auto model = std::make_unique<GameModel>(api, m_clock);
    model->setCatalogueFile(m_files.write(rows));
    return model;
}

void GameModelTest::localSourcesComeFirst()
{
    auto model = localModel();
    QSignalSpy refreshed(model.get(), &GameModel::refreshed);
    QSignalSpy loaded(model.get(), &GameModel::loadedChanged);
    QVERIFY(!model->isLoaded());
    model->reload();

    QVERIFY(model->isLoaded());
    // Without a client the whole load happens inside reload(): the signals are counted right after
    // it, with no event loop in between.
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(loaded.size(), 1);
    const QStringList rows = names(*model);
    // 23 built-in rows and the four survivors of localRows() make 27.
    QCOMPARE(rows.size(), FeaturedCount + 4);
    QCOMPARE(rows.first(), QStringLiteral("Valorant"));
    QCOMPARE(rows.at(FeaturedCount - 1), QStringLiteral("Brave"));
    QCOMPARE(rows.mid(FeaturedCount), (QStringList{"Some Game", "Another Game", "No Id Game", "Fraction Id Game"}));
    for (int row = 0; row < FeaturedCount; ++row)
        QVERIFY(model->get(row).value(QStringLiteral("featured")).toBool());

    // Other names merge into the featured row and stay searchable.
    const GameEntry* overwatch = model->entryAt(OverwatchRow);
    QCOMPARE(overwatch->name, QStringLiteral("Overwatch 2"));
    // The file's name Overwatch differs from the row's name, yet its Steam id ends up on the
    // built-in row.
    QCOMPARE(overwatch->appIds, QList<int>{10});
    QVERIFY(overwatch->keywords.contains(QStringLiteral("overwatch")));
    QCOMPARE(model->entryAt(PubgRow)->appId, 578080);
    const GameEntry* gta = model->entryAt(GtaRow);
    // Two file rows were absorbed by one built-in row, and their ids are kept in file order.
    QCOMPARE(gta->appIds, (QList<int>{271590, 3240220}));
    // The file fills in the hero image, while the built-in cover stays in place.
    QCOMPARE(gta->hero, QStringLiteral("https://heroes.example/gta.jpg"));
    QCOMPARE(gta->cover, QStringLiteral("qrc:/qt/qml/Quorvel/assets/covers/gta-v-fivem.jpg"));
    // Looking up an absorbed name, in any case, gives all ids of the row and not just the one that
    // came with that name.
    QCOMPARE(model->appIdsFor(QStringLiteral("grand theft auto v enhanced")), (QList<int>{271590, 3240220}));

    // The first row that brought a Steam id keeps it.
    QCOMPARE(model->nameForAppId(20), QStringLiteral("Some Game"));
    // SOME GAME differs from Some Game only in case, so its id 30 is added to the same row.
    QCOMPARE(model->appIdsFor(QStringLiteral("Some Game")), (QList<int>{20, 30}));
    // A repeated id does not merge rows with different names: both carry 20, but the reverse
    // lookup above answers with the first.
    QCOMPARE(model->appIdsFor(QStringLiteral("Another Game")), QList<int>{20});
    // This is Fraction Id Game. 12.5 is no whole number, so the row stays but its id reads as 0.
    QCOMPARE(model->entryAt(FeaturedCount + 3)->appId, 0);
    // 0 stands for no id. Two rows here have none, and looking up 0 must not return either of
    // them.
    QCOMPARE(model->nameForAppId(0), QString());

    QVERIFY(model->find(QStringLiteral("Free Fire")).isEmpty());
    // This id is the one the service gives, apart from the Steam id, and stays 0 until a service
    // list is merged.
    QCOMPARE(model->idFor(QStringLiteral("Some Game")), 0);
}

void GameModelTest::rowsAndRoles()
{
    auto model = localModel();
    // Attached while the model is still empty, so the tester also checks the signals of the first
    // load.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->reload();

    const QModelIndex discord = model->index(17);
    QCOMPARE(discord.data(GameModel::NameRole).toString(), QStringLiteral("Discord"));
    QCOMPARE(discord.data(GameModel::SlugRole).toString(), QStringLiteral("discord"));
    QVERIFY(discord.data(GameModel::AppRole).toBool());
    QVERIFY(discord.data(GameModel::HasProfileRole).toBool());
    QVERIFY(discord.data(GameModel::FeaturedRole).toBool());
    QCOMPARE(discord.data(GameModel::IdRole).toInt(), 0);
    // The first file row, Some Game with Steam id 20; the cover expected below is the one the
    // fixture gave it.
    const QModelIndex plain = model->index(FeaturedCount);
    QVERIFY(!plain.data(GameModel::HasProfileRole).toBool());
    QVERIFY(!plain.data(GameModel::FeaturedRole).toBool());
    QCOMPARE(plain.data(GameModel::CoverRole).toString(), QStringLiteral("https://covers.example/20/library_600x900.jpg"));

    QCOMPARE(model->roleNames().value(GameModel::IdRole), QByteArray("gameId"));
    // Qt::UserRole is 256, so the model's roles run from 257 to 264. Pinning both ends catches a
    // role inserted in between, and 265 must already be unknown.
    QCOMPARE(int(GameModel::IdRole), 257);
    QCOMPARE(int(GameModel::AppRole), 264);
    QVERIFY(!discord.data(265).isValid());
    QVERIFY(!model->data(QModelIndex(), GameModel::NameRole).isValid());
    // The list is flat: a row used as a parent has no children.
    QCOMPARE(model->rowCount(discord), 0);

    // A row below zero or just past the end gives an empty map, so callers need no range check of
    // their own.
    QVERIFY(model->get(-1).isEmpty());
    QVERIFY(model->get(model->count()).isEmpty());
    const QVariantMap info = model->get(0);
    // QVariantMap returns its keys sorted, hence the alphabetical list. The key here is id, while
    // the role is called gameId.
    QCOMPARE(info.keys(), (QStringList{"cover", "featured", "hasProfile", "hero", "id", "isApp", "name", "slug"}));
}

void GameModelTest::badCatalogueFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << m_files.missing();
    QTest::newRow("empty") << m_files.write(QByteArray());
    // The text ends inside a string, so the parser rejects the whole file, including the entry
    // that had begun.
    QTest::newRow("corrupt") << m_files.write(QByteArray("[{\"appid\": 5, \"name\": \"Cut Off"));
    // Valid JSON with the right members, but the top level must be a list.
    QTest::newRow("object") << m_files.write(QByteArray("{\"appid\": 5, \"name\": \"Not A List\"}"));
    QTest::newRow("string") << m_files.write(QByteArray("\"Some Game\""));
    // A valid list without a single object in it, so each member has to be skipped.
    QTest::newRow("members of other types") << m_files.write(QByteArray("[1, \"Game\", null, [], true]"));
    // The length is given because the data contains zero bytes. Without it QByteArray would stop
    // at the first one and keep 8 of the 11 bytes.
    QTest::newRow("binary") << m_files.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11));
}

void GameModelTest::badCatalogueFile()
{
    QFETCH(QString, path);
    GameModel model(nullptr, m_clock);
    model.setCatalogueFile(path);
    QSignalSpy refreshed(&model, &GameModel::refreshed);
    model.reload();
    QVERIFY(model.isLoaded());
    // An unreadable file still ends in a finished load, so a page waiting for the signal does not
    // wait forever.
    QCOMPARE(refreshed.size(), 1);
    // Only the built-in rows are left; nothing is taken from the broken file.
    QCOMPARE(model.count(), FeaturedCount);
}

void GameModelTest::serviceListMerges()
{
    ServiceRig rig(m_sandbox);
    rig.games().setGames(QJsonArray{
        GamesEndpoints::game(7, QStringLiteral("  Valorant  "), QStringLiteral("/media/v.jpg")),
        GamesEndpoints::game(12, QStringLiteral("Grand Theft Auto V")),
        GamesEndpoints::game(13, QStringLiteral("Ftp Game"), QStringLiteral("ftp://files.example/c.jpg")),
        GamesEndpoints::game(14, QStringLiteral("Relative Game"), QStringLiteral("/media/c.jpg")),
        GamesEndpoints::game(15, QStringLiteral("Absolute Game"), QStringLiteral("HTTPS://cdn.example/a.jpg")),
        GamesEndpoints::game(16, QStringLiteral("Script Game"), QStringLiteral("javascript:alert(1)")),
        GamesEndpoints::game(17, QStringLiteral("Free Fire MAX")),
        GamesEndpoints::game(20, QStringLiteral("Some Game"), QStringLiteral("/media/some.jpg")),
    });
    auto model = localModel(localRows(), &rig.client());
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy refreshed(model.get(), &GameModel::refreshed);
    model->reload();
    // The local rows are announced inside reload(), before any reply. The wait() on the next line
    // is for the second signal, after the service's list is merged.
    QCOMPARE(refreshed.size(), 1);
    QVERIFY(refreshed.wait());
    QCOMPARE(rig.server().requestsTo("GET", QStringLiteral("/api/games")).size(), 1);

    const QVariantMap valorant = model->find(QStringLiteral("VALORANT"));
    // The service sent the name with spaces around it and the lookup uses capitals; both still
    // reach the built-in row, which takes the service's id.
    QCOMPARE(valorant.value(QStringLiteral("id")).toInt(), 7);
    // The service's cover does not replace the one that ships with a built-in game.
    QCOMPARE(valorant.value(QStringLiteral("cover")).toString(), QStringLiteral("qrc:/qt/qml/Quorvel/assets/covers/valorant.jpg"));
    QCOMPARE(model->idFor(QStringLiteral("valorant")), 7);

    const QVariantMap gta = model->find(QStringLiteral("Grand Theft Auto V"));
    // The row keeps its own name, and the service's name becomes one more search word, in lower
    // case.
    QCOMPARE(gta.value(QStringLiteral("name")).toString(), QStringLiteral("GTA V / FiveM (GTA RP)"));
    QCOMPARE(gta.value(QStringLiteral("id")).toInt(), 12);
    QVERIFY(model->entryAt(GtaRow)->keywords.contains(QStringLiteral("grand theft auto v")));

    const QString base = rig.client().baseUrl();
    // Covers with a scheme other than the web's are dropped, here ftp and further down javascript.
    // The game itself stays, with an empty cover.
    QCOMPARE(model->find(QStringLiteral("Ftp Game")).value(QStringLiteral("cover")).toString(), QString());
    // A path without a host is completed with the client's base URL.
    QCOMPARE(model->find(QStringLiteral("Relative Game")).value(QStringLiteral("cover")).toString(), base + "/media/c.jpg");
    // The scheme is recognised in any case, and the address is kept exactly as it was sent.
    QCOMPARE(model->find(QStringLiteral("Absolute Game")).value(QStringLiteral("cover")).toString(),
             QStringLiteral("HTTPS://cdn.example/a.jpg"));
    QCOMPARE(model->find(QStringLiteral("Script Game")).value(QStringLiteral("cover")).toString(), QString());
    // This name is dropped from the service's list, as Free Fire is from the file.
    QVERIFY(model->find(QStringLiteral("Free Fire MAX")).isEmpty());
    // A file row keeps its own cover; the service gives it its id.
    const QVariantMap some = model->find(QStringLiteral("Some Game"));
    QCOMPARE(some.value(QStringLiteral("id")).toInt(), 20);
    QCOMPARE(some.value(QStringLiteral("cover")).toString(), QStringLiteral("https://covers.example/20/library_600x900.jpg"));
    // Service ids and Steam ids are separate numbers with separate lookups, even though both are
    // 20 for this game.
    QCOMPARE(model->nameForId(20), QStringLiteral("Some Game"));
    QCOMPARE(model->nameForId(0), QString());
    // Of the eight service games, three merge and one is dropped. The Ftp, Relative, Absolute and
    // Script games are new, so 23 + 4 + 4 = 31.
    QCOMPARE(model->count(), FeaturedCount + 4 + 4);
}

void GameModelTest::badServiceReply_data()
{
    QTest::addColumn<GamesEndpoints::Fault>("fault");
    QTest::newRow("server error") << GamesEndpoints::Fault::ServerError;
    // An empty list is treated like an error: it must not wipe the service's games from a
    // catalogue that has them.
    QTest::newRow("empty list") << GamesEndpoints::Fault::EmptyList;
    QTest::newRow("not a list") << GamesEndpoints::Fault::NotAList;
    QTest::newRow("not json") << GamesEndpoints::Fault::NotJson;
}

void GameModelTest::badServiceReply()
{
    QFETCH(GamesEndpoints::Fault, fault);
    ServiceRig rig(m_sandbox);
    auto model = localModel(localRows(), &rig.client());
    // The first load succeeds, so there is a full catalogue for the failed one to damage.
    model->reload();
    QVERIFY(rig.settle());
    const QStringList before = names(*model);
    // Three of the sample games add no row of their own, hence the minus 3.
    QCOMPARE(before.size(), FeaturedCount + 4 + GamesEndpoints::sampleGames().size() - 3);

    rig.games().failNext(fault);
    // The spies start after the good load and so see the second reload alone.
    QSignalSpy refreshed(model.get(), &GameModel::refreshed);
    QSignalSpy count(model.get(), &GameModel::countChanged);
    QSignalSpy reset(model.get(), &GameModel::modelReset);
    model->reload();
    QVERIFY(rig.settle());
    // On a second reload not even the local rows are announced again. The old catalogue stays as
    // it is until a usable reply arrives, so a view is not reset for nothing.
    QCOMPARE(refreshed.size(), 0);
    QCOMPARE(count.size(), 0);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(names(*model), before);
}

void GameModelTest::wrongTypedServiceMembers()
{
    ServiceRig rig(m_sandbox);
    // Set before the first reload, so this reply is the first one the model gets.
    rig.games().failNext(GamesEndpoints::Fault::WrongTypes);
    auto model = localModel(localRows(), &rig.client());
    QSignalSpy refreshed(model.get(), &GameModel::refreshed);
    model->reload();
    QVERIFY(rig.settle());
    // Still a list, so the catalogue is assembled again: members without a
    // usable name drop out, and unusable ids and covers read as none.
    QCOMPARE(refreshed.size(), 2);
    // Of the whole reply just Odd Id Game has a usable name: 23 + 4 + 1 = 28.
    QCOMPARE(model->count(), FeaturedCount + 4 + 1);
    const QVariantMap odd = model->find(QStringLiteral("Odd Id Game"));
    QCOMPARE(odd.value(QStringLiteral("id")).toInt(), 0);
    QCOMPARE(odd.value(QStringLiteral("cover")).toString(), QString());
}

void GameModelTest::hugeServiceList()
{
    ServiceRig rig(m_sandbox);
    // Large enough that handling each row against all others, or resetting the view per row, would
    // show in the run time or the signal count.
    const int many = 40000;
    rig.games().setGames(GamesEndpoints::manyGames(many));
    auto model = localModel(localRows(), &rig.client());
    QSignalSpy refreshed(model.get(), &GameModel::refreshed);
    model->reload();
    QVERIFY(rig.settle());
    // One signal for the local rows and one for the whole service list, however long it is.
    QCOMPARE(refreshed.size(), 2);
    QCOMPARE(model->count(), FeaturedCount + 4 + many);
    // The generated games are numbered by name and id alike, so the last one has id 140000.
    // Finding it shows that the list was not cut short.
    QCOMPARE(model->idFor(QStringLiteral("Service Game 40000")), 100000 + many);
}

void GameModelTest::modelGoneBeforeReply()
{
    ServiceRig rig(m_sandbox);
    auto model = localModel(localRows(), &rig.client());
    model->reload();
    // The model goes while its request is still open. settle() then lets the reply arrive, and the
    // case passes if nothing touches the deleted model.
    model.reset();
    QVERIFY(rig.settle());
}

void GameModelTest::otherNamesLeadToTheirRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    // The names the built-in profiles give, which no source brings here.
    QTest::newRow("profile name of gta") << "GTA V / FiveM" << GtaRow;
    QTest::newRow("profile name of cod") << "Call of Duty" << CodRow;
    QTest::newRow("short alias") << "fivem" << GtaRow;
    QTest::newRow("warzone") << "Warzone" << CodRow;
    // Row 21 is Opera: the applications begin with Discord at row 17.
    QTest::newRow("browser alias") << "Opera GX" << 21;
    QTest::newRow("own name") << "Call of Duty: Warzone" << CodRow;
}

void GameModelTest::otherNamesLeadToTheirRow()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    ServiceRig rig(m_sandbox);
    // Gives the three rows under test a service id. Without it idFor() would return 0 for found
    // and unknown names alike, and the comparison would prove little.
    rig.games().setGames(QJsonArray{GamesEndpoints::game(12, QStringLiteral("GTA V / FiveM (GTA RP)")),
                                    GamesEndpoints::game(31, QStringLiteral("Call of Duty: Warzone")),
                                    GamesEndpoints::game(41, QStringLiteral("Opera"))});
    auto model = localModel(localRows(), &rig.client());
    model->reload();
    QVERIFY(rig.settle());
    // The row is the reference: each lookup by another name must give the same name, id and Steam
    // ids as reading the row directly.
    const QString rowName = model->get(row).value(QStringLiteral("name")).toString();
    QCOMPARE(model->find(name).value(QStringLiteral("name")).toString(), rowName);
    QCOMPARE(model->catalogueNameFor(name), rowName);
    QCOMPARE(model->idFor(name), model->get(row).value(QStringLiteral("id")).toInt());
    QVERIFY(model->idFor(name) > 0);
    QCOMPARE(model->appIdsFor(name), model->entryAt(row)->appIds);
}

void GameModelTest::namesStayPlainText()
{
    ServiceRig rig(m_sandbox);
    // Holds tags and an entity, so both stripping and decoding would change the text.
    const QString markup = QStringLiteral("<b>Bold</b> &amp; <img src=x onerror=y>");
    rig.games().setGames(QJsonArray{GamesEndpoints::game(50, markup)});
    const QString fileMarkup = QStringLiteral("<font color=red>Red</font> Game");
    auto model = localModel(QJsonArray{CatalogueFixture::row(60, fileMarkup)}, &rig.client());
    model->reload();
    QVERIFY(rig.settle());
    // The name comes back character for character, &amp; included.
    QCOMPARE(model->nameForId(50), markup);
    QCOMPARE(model->nameForAppId(60), fileMarkup);
    // The same holds for the text a view gets through the role; row FeaturedCount is the single
    // file row.
    QCOMPARE(model->index(FeaturedCount).data(GameModel::NameRole).toString(), fileMarkup);
}

void GameModelTest::storeNamesMergeBySteamId_data()
{
    QTest::addColumn<int>("appId");
    QTest::addColumn<QString>("storeName");
    QTest::addColumn<QString>("featured"); // empty: a row of its own

    // 730 is the Steam id of the built-in Counter-Strike 2, so the row merges although the names
    // differ.
    QTest::newRow("a name of the past") << 730 << "Counter-Strike: Global Offensive" << "Counter-Strike 2";
    QTest::newRow("the launcher's name") << 1938090 << "Call of Duty: Modern Warfare II" << "Call of Duty: Warzone";
    QTest::newRow("the publisher in front") << 359550 << "Tom Clancy's Rainbow Six Siege" << "Rainbow Six Siege";
    // The same name as in the first case, but with an id no built-in game has. It gets its own
    // row, which shows that the id made the match there and not the name.
    QTest::newRow("another game's id") << 10 << "Counter-Strike: Global Offensive" << "";
}

// The catalogue carries the store's names; the featured game finds its row by
// the Steam id, and the store's name then leads to it too.
void GameModelTest::storeNamesMergeBySteamId()
{
    QFETCH(int, appId);
    QFETCH(QString, storeName);
    QFETCH(QString, featured);
    auto model = localModel(QJsonArray{CatalogueFixture::row(appId, storeName)});
    model->reload();

    const QString shown = featured.isEmpty() ? storeName : featured;
    // A merged row leaves the count at 23, a separate one makes it 24.
    QCOMPARE(model->count(), FeaturedCount + (featured.isEmpty() ? 1 : 0));
    QCOMPARE(model->nameForAppId(appId), shown);
    QCOMPARE(model->find(storeName).value(QStringLiteral("name")).toString(), shown);
    QCOMPARE(model->appIdsFor(shown), QList<int>{appId});
    // Search words are stored normalized, so the store's name has to go through the same function
    // before the comparison.
    if (!featured.isEmpty())
        QVERIFY(model->entryAt(names(*model).indexOf(featured))->keywords.contains(normalizeSearchText(storeName)));
}

// Every featured game Steam sells finds the shipped catalogue's row of its id:
// one row on the games page, found by the store's name and by detection.
void GameModelTest::shippedCatalogueFindsEveryFeaturedGame()
{
    // Resources in a static library are not registered unless something refers to them, so this
    // must run before the catalogue path is opened.
    Q_INIT_RESOURCE(game_assets);
    auto model = std::make_unique<GameModel>(nullptr, m_clock);
    model->setCatalogueFile(CatalogueFile::resourcePath());
    model->reload();
    // Maps each Steam id to the store's name, read straight from the file and so independent of
    // the model's merging.
    QHash<int, QString> storeNames;
    for (const CatalogueFileRow& row : *CatalogueFile::rows(CatalogueFile::resourcePath()))
        storeNames.insert(row.appId, row.name);

    for (const FeaturedGame& game : featuredGames()) {
        // 0 marks a built-in game without a Steam id, which has no row to find.
        if (game.steamAppId == 0)
            continue;
        const QString name = QString::fromUtf8(game.name);
        // The second argument puts the game's name in the failure message, since the loop would
        // otherwise not tell which entry failed.
        QVERIFY2(storeNames.contains(game.steamAppId), game.name);
        QCOMPARE(model->nameForAppId(game.steamAppId), name);
        // Starts from the store's name, which may differ from the built-in one, and must still
        // arrive at the built-in row.
        QCOMPARE(model->find(storeNames.value(game.steamAppId)).value(QStringLiteral("name")).toString(), name);
        QVERIFY2(model->appIdsFor(name).contains(game.steamAppId), game.name);
    }
}

QUORVEL_SANDBOXED_TEST_MAIN(GameModelTest, QGuiApplication)
#include "tst_gamemodel.moc"

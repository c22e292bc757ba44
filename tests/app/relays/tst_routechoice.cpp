// The selected route: the global choice in AppConfig and each game's own in
// the settings, automatic or fixed, a fixed route that left the list, what a
// fresh settings store reads back, and `changed` only when the selection or
// the automatic flag moved (or a new relay list arrived).
#include "RouteListRig.h"
#include "SettingsSandbox.h"
#include "relays/RouteChoice.h"
#include "settings/AppConfig.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Relay = TunnelEndpoints::Relay;

// The settings entry for the choices per game: a map from game key to text such as "manual|3". The
// tests read and write it directly, beside RouteChoice, so both must agree on the key and the
// form.
const QString PerGameKey = QStringLiteral("routeChoice/perGame");

QSettings freshSettings()
{
    // QSettings cannot be copied; the object is built straight in the caller's place. Format,
    // scope and names must lead to the store RouteChoice writes, or the checks would look
    // elsewhere.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, AppConfig::productName(),
                     AppConfig::productName());
}

QVariantMap storedPerGame()
{
    return freshSettings().value(PerGameKey).toMap();
}

// An empty map removes the key rather than storing an empty map, which gives init() a store
// without any entry per game.
void storePerGame(const QVariantMap& entries)
{
    QSettings settings = freshSettings();
    if (entries.isEmpty())
        settings.remove(PerGameKey);
    else
        settings.setValue(PerGameKey, entries);
}

// Ids start at 1 and rows at 0, so a mix-up of selectedId() and selectedRow() shows in the
// comparisons.
QList<Relay> threeRelays()
{
    return {RouteListRig::relay(1, QStringLiteral("São Paulo"), QStringLiteral("BR")),
            RouteListRig::relay(2, QStringLiteral("Miami"), QStringLiteral("US")),
            RouteListRig::relay(3, QStringLiteral("Santiago"), QStringLiteral("CL"))};
}

} // namespace

class RouteChoiceTest : public QObject {
    Q_OBJECT

public:
    explicit RouteChoiceTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void cleanup();
    void noRelaysSelectNothingUntilTheFirstList();
    void effectiveChoice_data();
    void effectiveChoice();
    void chooseWithoutGameFixesTheGlobalRoute();
    void chooseForGameWritesOnlyItsEntry();
    void automaticForGameRemovesOnlyItsEntry();
    void switchingToManualFixesTheShownRouteWhenTheStoredOneIsGone_data();
    void switchingToManualFixesTheShownRouteWhenTheStoredOneIsGone();
    void changedOnlyWhenTheSelectionMoves();
    void currentRouteIdFollowsTheMeasurements();

private:
    // Relays 1..3 with pings 50, 20 and 30: relay 2 is the best.
    void loadMeasuredRelays();
    // Drops the current choice, so makeChoice() has to follow before m_choice is used again.
    void makeConfig(bool autoRoute, int manualId);
    void makeChoice();

    const SettingsSandbox& m_sandbox;
    // The choice is given pointers to the rig's model and to the config. Declared last, it is also
    // destroyed first.
    std::unique_ptr<RouteListRig> m_rig;
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<RouteChoice> m_choice;
};

// The settings store outlasts a single test, so the entries per game are cleared and the global
// choice is written back to automatic with no fixed route.
void RouteChoiceTest::init()
{
    storePerGame({});
    m_rig = std::make_unique<RouteListRig>(m_sandbox);
    makeConfig(true, -1);
}

void RouteChoiceTest::cleanup()
{
    m_choice.reset();
    m_config.reset();
    m_rig.reset();
}

// The tests call this before makeChoice(), so the signals of loading and measuring do not count as
// changes of the choice. No legs are set, so the ranking goes by ping alone: 2, 3, 1.
void RouteChoiceTest::loadMeasuredRelays()
{
    QVERIFY(m_rig->load(threeRelays()));
    m_rig->model().setPing(1, 50);
    m_rig->model().setPing(2, 20);
    m_rig->model().setPing(3, 30);
}

void RouteChoiceTest::makeConfig(bool autoRoute, int manualId)
{
    // The choice points at the config that is about to be replaced, so it has to go first.
    m_choice.reset();
    m_config = std::make_unique<AppConfig>(m_sandbox.path(QStringLiteral("autostart")));
    m_config->setAutoRoute(autoRoute);
    m_config->setManualRouteId(manualId);
}

void RouteChoiceTest::makeChoice()
{
    // When a choice already exists, the new one is built before the old one is destroyed, so both
    // share the model and the config for a moment.
    m_choice = std::make_unique<RouteChoice>(&m_rig->model(), m_config.get());
}

void RouteChoiceTest::noRelaysSelectNothingUntilTheFirstList()
{
    makeChoice();
    QCOMPARE(m_choice->selectedId(), -1);
    QCOMPARE(m_choice->selectedRow(), -1);
    QCOMPARE(m_choice->currentRouteId(), -1);

    QSignalSpy changed(m_choice.get(), &RouteChoice::changed);
    QVERIFY(m_rig->load(threeRelays()));
    // A load raises several model signals, so the test asks for at least one change and leaves the
    // number open.
    QVERIFY(changed.size() >= 1);
    // Nothing measured yet: the first relay stands in.
    QCOMPARE(m_choice->selectedId(), 1);
    QCOMPARE(m_choice->selectedRow(), 0);

    // The same list again still republishes, so the pages read it again.
    changed.clear();
    QVERIFY(m_rig->load(threeRelays()));
    QVERIFY(changed.size() >= 1);
    QCOMPARE(m_choice->selectedId(), 1);
}

// With relay 2 the best and relays 1 to 3 listed, a selected 2 means automatic or a fallback, and
// id 9 stands for a route that left the list. The automatic column tells the two apart: a missing
// fixed route shows the best relay but stays manual.
void RouteChoiceTest::effectiveChoice_data()
{
    QTest::addColumn<bool>("globalAuto");
    QTest::addColumn<int>("globalManual");
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<QString>("storedEntry");
    QTest::addColumn<QString>("game");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("selected");

    const QString none;
    QTest::newRow("no game, automatic") << true << 3 << none << none << none << true << 2;
    QTest::newRow("no game, fixed") << false << 3 << none << none << none << false << 3;
    QTest::newRow("no game, fixed route gone") << false << 9 << none << none << none << false << 2;
    // If the global choice reached the game, this row would give manual and relay 3.
    QTest::newRow("game without entry ignores the global fixed route")
        << false << 3 << none << none << QStringLiteral("Valorant") << true << 2;
    QTest::newRow("game fixed while global automatic")
        << true << -1 << QStringLiteral("valorant") << QStringLiteral("manual|3") << QStringLiteral("Valorant")
        << false << 3;
    QTest::newRow("game fixed route gone")
        << true << -1 << QStringLiteral("valorant") << QStringLiteral("manual|9") << QStringLiteral("Valorant")
        << false << 2;
    // The "manual|" prefix is enough to make the game manual. Without a readable number there is
    // no relay to fix, so the best one is shown.
    QTest::newRow("game entry without a number")
        << true << -1 << QStringLiteral("valorant") << QStringLiteral("manual|x") << QStringLiteral("Valorant")
        << false << 2;
    // Three outcomes can be told apart here: 1 if the entry were obeyed, 3 if the global route
    // were used, and 2 for automatic.
    QTest::newRow("game entry of another form counts as automatic")
        << false << 3 << QStringLiteral("valorant") << QStringLiteral("fixed|1") << QStringLiteral("Valorant")
        << true << 2;
    // Outer blanks go, inner runs of blanks and tabs become one space, and the case is lowered,
    // which gives the stored key "counter strike 2".
    QTest::newRow("game name with other case and blanks")
        << true << -1 << QStringLiteral("counter strike 2") << QStringLiteral("manual|1")
        << QStringLiteral("  Counter \t Strike   2 ") << false << 1;
}

void RouteChoiceTest::effectiveChoice()
{
    QFETCH(bool, globalAuto);
    QFETCH(int, globalManual);
    QFETCH(QString, storedKey);
    QFETCH(QString, storedEntry);
    QFETCH(QString, game);
    QFETCH(bool, automatic);
    QFETCH(int, selected);

    loadMeasuredRelays();
    // The entry is in the store before the choice is built, as it would be at the start of another
    // run.
    if (!storedKey.isEmpty())
        storePerGame({{storedKey, storedEntry}});
    makeConfig(globalAuto, globalManual);
    makeChoice();
    m_choice->setGame(game);

    QCOMPARE(m_choice->automatic(), automatic);
    QCOMPARE(m_choice->selectedId(), selected);
    QCOMPARE(m_choice->selectedRow(), m_rig->model().rowOf(selected));
    QCOMPARE(m_choice->currentRouteId(), selected);
    // Reading a choice writes nothing.
    QCOMPARE(m_config->autoRoute(), globalAuto);
    // In the row with the missing route the config still holds 9 although relay 2 is shown: the
    // fallback is not written back.
    QCOMPARE(m_config->manualRouteId(), globalManual);
}

void RouteChoiceTest::chooseWithoutGameFixesTheGlobalRoute()
{
    loadMeasuredRelays();
    makeChoice();
    QSignalSpy changed(m_choice.get(), &RouteChoice::changed);

    // The start is automatic with relay 2, so choosing 3 has to set the fixed id and also turn the
    // automatic flag off.
    m_choice->choose(3);
    QCOMPARE(m_config->manualRouteId(), 3);
    QVERIFY(!m_config->autoRoute());
    QVERIFY(changed.size() >= 1);
    QCOMPARE(m_choice->selectedId(), 3);
    QCOMPARE(m_choice->selectedRow(), 2);
    QVERIFY(storedPerGame().isEmpty());

    // An unlisted id and the same id again change nothing.
    changed.clear();
    // Relay 9 is not among the loaded ids 1 to 3, so the call must not replace the stored 3.
    m_choice->choose(9);
    m_choice->choose(3);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(m_config->manualRouteId(), 3);

    // Another run reads the fixed route back.
    m_choice.reset();
    // Built directly and not through makeConfig(), whose setters would overwrite the stored values
    // this step wants to read back.
    m_config = std::make_unique<AppConfig>(m_sandbox.path(QStringLiteral("autostart")));
    makeChoice();
    QVERIFY(!m_choice->automatic());
    QCOMPARE(m_choice->selectedId(), 3);
}

void RouteChoiceTest::chooseForGameWritesOnlyItsEntry()
{
    loadMeasuredRelays();
    makeChoice();
    m_choice->setGame(QStringLiteral("Valorant"));
    QSignalSpy changed(m_choice.get(), &RouteChoice::changed);

    m_choice->choose(1);
    // The relay moves from 2 to 1 and the flag from automatic to manual, yet both are announced by
    // a single signal.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_choice->selectedId(), 1);
    QVERIFY(!m_choice->automatic());
    // Comparing the whole map checks the lowered key, the text form and that no other entry was
    // written.
    QCOMPARE(storedPerGame(), (QVariantMap{{QStringLiteral("valorant"), QStringLiteral("manual|1")}}));
    QVERIFY(m_config->autoRoute());
    QCOMPARE(m_config->manualRouteId(), -1);

    // No game: the global choice again.
    m_choice->setGame(QString());
    QVERIFY(m_choice->automatic());
    QCOMPARE(m_choice->selectedId(), 2);

    // Another run reads the game's fixed route from the settings.
    makeChoice();
    // A third spelling of the name leads to the same stored key.
    m_choice->setGame(QStringLiteral("VALORANT"));
    QCOMPARE(m_choice->selectedId(), 1);
    QVERIFY(!m_choice->automatic());
}

void RouteChoiceTest::automaticForGameRemovesOnlyItsEntry()
{
    loadMeasuredRelays();
    // The second game's entry is there to show that removing one leaves the other alone.
    storePerGame({{QStringLiteral("apex"), QStringLiteral("manual|1")}, {QStringLiteral("dota"), QStringLiteral("manual|3")}});
    makeChoice();
    m_choice->setGame(QStringLiteral("Dota"));
    QCOMPARE(m_choice->selectedId(), 3);

    m_choice->setAutomatic(true);
    QVERIFY(m_choice->automatic());
    QCOMPARE(m_choice->selectedId(), 2);
    // Automatic is stored as the absence of an entry, so "dota" disappears instead of getting
    // another value.
    QCOMPARE(storedPerGame(), (QVariantMap{{QStringLiteral("apex"), QStringLiteral("manual|1")}}));

    // The game's fixed route is kept while it stays selected: back to it.
    m_choice->setAutomatic(false);
    // The entry is already gone from the store, so the 3 comes from what the choice object
    // remembers. Fixing the relay shown would have given 2.
    QCOMPARE(m_choice->selectedId(), 3);
    QCOMPARE(storedPerGame().value(QStringLiteral("dota")).toString(), QStringLiteral("manual|3"));
}

void RouteChoiceTest::switchingToManualFixesTheShownRouteWhenTheStoredOneIsGone_data()
{
    QTest::addColumn<QString>("game");
    QTest::newRow("global") << QString();
    QTest::newRow("per game") << QStringLiteral("Apex");
}

void RouteChoiceTest::switchingToManualFixesTheShownRouteWhenTheStoredOneIsGone()
{
    QFETCH(QString, game);
    loadMeasuredRelays();
    if (!game.isEmpty())
        storePerGame({{RouteChoice::gameKey(game), QStringLiteral("manual|9")}});
    // The row without a game starts with the global route fixed at 9. The row with a game keeps
    // the global side automatic, so the missing route comes from the game's entry.
    makeConfig(game.isEmpty() ? false : true, 9);
    makeChoice();
    m_choice->setGame(game);
    QCOMPARE(m_choice->selectedId(), 2);

    m_choice->setAutomatic(true);
    // Created after the switch to automatic, so it counts just the switch back.
    QSignalSpy changed(m_choice.get(), &RouteChoice::changed);
    m_choice->setAutomatic(false);
    QVERIFY(changed.size() >= 1);
    QVERIFY(!m_choice->automatic());
    QCOMPARE(m_choice->selectedId(), 2);

    // The relay shown became the fixed one: a better measurement elsewhere no longer moves it.
    m_rig->model().setPing(3, 5);
    // Relay 3 now has 5 ms against 20 for relay 2. An automatic choice, or one still falling back
    // from 9, would have moved to 3.
    QCOMPARE(m_choice->selectedId(), 2);
    if (game.isEmpty())
        QCOMPARE(m_config->manualRouteId(), 2);
    else
        QCOMPARE(storedPerGame().value(QStringLiteral("apex")).toString(), QStringLiteral("manual|2"));
}

void RouteChoiceTest::changedOnlyWhenTheSelectionMoves()
{
    loadMeasuredRelays();
    makeChoice();
    QSignalSpy changed(m_choice.get(), &RouteChoice::changed);

    // Still relay 2 at its best.
    m_rig->model().setPing(1, 40);
    // The pings are now 40, 15 and 30, so relay 2 leads as before and neither update is announced.
    m_rig->model().setPing(2, 15);
    QCOMPARE(changed.size(), 0);

    // 10 beats the 15 of relay 2, so the automatic selection moves.
    m_rig->model().setPing(3, 10);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_choice->selectedId(), 3);

    // The same game under another spelling is no new game.
    m_choice->setGame(QStringLiteral("Apex Legends"));
    // The new game has no entry and stays automatic on relay 3, yet the signal comes: a change of
    // game is announced even when route and flag stay the same.
    QCOMPARE(changed.size(), 2);
    m_choice->setGame(QStringLiteral(" apex  LEGENDS"));
    QCOMPARE(changed.size(), 2);

    // A fixed route ignores measurements.
    m_choice->choose(1);
    QCOMPARE(changed.size(), 3);
    m_rig->model().setPing(2, 1);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(m_choice->selectedId(), 1);

    // Fixing the global route does not touch the game's choice.
    m_config->setManualRouteId(3);
    m_config->setAutoRoute(false);
    // A game is set and has its own fixed route, so neither of the two global changes reaches the
    // selection.
    QCOMPARE(changed.size(), 3);
}

void RouteChoiceTest::currentRouteIdFollowsTheMeasurements()
{
    loadMeasuredRelays();
    makeChoice();
    QCOMPARE(m_choice->currentRouteId(), 2);
    // Legs rank by total: 50+5 beats 20+60 and 30+70.
    m_rig->model().setLegs({{1, 5}, {2, 60}, {3, 70}});
    QCOMPARE(m_choice->currentRouteId(), 1);
    // The totals are 55, 80 and 100, so the relay with the slowest ping becomes the automatic
    // selection too.
    QCOMPARE(m_choice->selectedId(), 1);
}

QUORVEL_SANDBOXED_TEST_MAIN(RouteChoiceTest, QCoreApplication)
#include "tst_routechoice.moc"

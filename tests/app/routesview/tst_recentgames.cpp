// The recent-games column of the routes page: each row's status (live before
// open before automatic before manual), and the model keeping its rows in
// place while only their statuses change, so the column neither scrolls back
// nor rebuilds the row under a click.
#include "RoutesFactsBuilder.h"
#include "routesview/RecentGamesModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Checks how a recent game's name, the page's facts and the per-game switch become a row's status,
// then how the model reacts when a whole new list of rows is handed to it. The status tests build
// single rows; the model tests fill a model, attach signal spies and set further lists, counting
// resets, data changes and count changes. The spies come after the first fill so that its signals
// are not counted. Their counts are never cleared, so later expectations are running totals.
const QString Apex = QStringLiteral("Apex");
const QString Dota = QStringLiteral("Dota 2");

using Facts = RoutesFactsBuilder;

// Both values are taken as QVariant so that a test can pass a number or nothing at all where text
// is usual.
QVariantMap entry(const QVariant& name, const QVariant& cover = QString())
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("cover"), cover}};
}

// Rows keep the order of the names and share one set of facts, so a name's position in the list is
// its row in the model.
QList<RecentGameRow> rowsFor(const QStringList& names, const RoutesFacts& facts, bool gameAuto = true)
{
    QList<RecentGameRow> rows;
    for (const QString& name : names)
        rows.append(RecentGameRow::from(entry(name), facts, gameAuto));
    return rows;
}

} // namespace

class RecentGamesTest : public QObject {
    Q_OBJECT

private slots:
    void rowStatus_data();
    void rowStatus();
    void rowOfAnOddEntry();
    void statusesChangeInPlace();
    void anotherListReplacesTheRows();
};

void RecentGamesTest::rowStatus_data()
{
    QTest::addColumn<RoutesFacts>("facts");
    QTest::addColumn<bool>("gameAuto");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("live");

    // A function that returns a function: the inner one copies the name, because it is run after
    // this call has returned.
    const auto running = [](const QString& name) { return [=](RoutesFacts& f) { f.runningGame = name; }; };
    const auto globalOff = [](RoutesFacts& f) { f.autoEnabled = false; };
    // The builder is converted explicitly because the column holds RoutesFacts. The route is on
    // for the game with no relay entry, which is enough to be live.
    QTest::newRow("live") << RoutesFacts(Facts().routeOn(Apex, std::nullopt)) << true << "live" << "Conectado" << true;
    // The tunnel's state changes the text alone; status and live flag stay as in the row before.
    QTest::newRow("live, its tunnel not up yet")
        << RoutesFacts(Facts().routeOn(Apex, std::nullopt).starting()) << true << "live" << "Ligando o túnel..." << true;
    QTest::newRow("live without a tunnel")
        << RoutesFacts(Facts().routeOn(Apex, std::nullopt).withoutTunnel(QStringLiteral("x"))) << true << "live"
        << "Sem túnel" << true;
    QTest::newRow("open") << RoutesFacts(Facts().with(running(Apex))) << true << "open" << "Jogo aberto" << false;
    // Both conditions hold here, so this row fixes their order.
    QTest::newRow("live wins over open") << RoutesFacts(Facts().routeOn(Apex, std::nullopt).with(running(Apex))) << true
                                         << "live" << "Conectado" << true;
    // The running game is compared by name: Dota 2 running leaves Apex waiting for its own start.
    QTest::newRow("another game runs") << RoutesFacts(Facts().with(running(Dota))) << true << "auto"
                                       << "Conecta ao abrir" << false;
    QTest::newRow("auto") << RoutesFacts(Facts()) << true << "auto" << "Conecta ao abrir" << false;
    // The game's own switch is on, yet automatic connection needs the global one too, so the row
    // reads manual.
    QTest::newRow("auto but global off") << RoutesFacts(Facts().with(globalOff)) << true << "manual"
                                         << "Conexão manual" << false;
    QTest::newRow("manual") << RoutesFacts(Facts()) << false << "manual" << "Conexão manual" << false;
}

void RecentGamesTest::rowStatus()
{
    QFETCH(RoutesFacts, facts);
    QFETCH(bool, gameAuto);
    QFETCH(QString, status);
    QFETCH(QString, text);
    QFETCH(bool, live);

    const RecentGameRow row = RecentGameRow::from(entry(Apex), facts, gameAuto);
    QCOMPARE(row.statusWord(), status);
    QCOMPARE(row.statusText(), text);
    QCOMPARE(row.live, live);
    // The row keeps the game's own switch as given, even where the global one being off makes its
    // status manual.
    QCOMPARE(row.gameAuto, gameAuto);
    QCOMPARE(row.current, false);
    // The same entry becomes current once the facts name it as the page's game, whatever its
    // status.
    QCOMPARE(RecentGameRow::from(entry(Apex), Facts().game(Apex), gameAuto).current, true);
}

void RecentGamesTest::rowOfAnOddEntry()
{
    // A numeric name is shown as text and an invalid cover reads as empty.
    const RecentGameRow number = RecentGameRow::from(entry(42, QVariant()), Facts().game(Apex), true);
    QCOMPARE(number.name, QStringLiteral("42"));
    QCOMPARE(number.cover, QString());
    // An entry without a name still yields a row, with an empty name.
    QCOMPARE(RecentGameRow::from(entry(QVariant()), Facts().game(Apex), true).name, QString());
}

void RecentGamesTest::statusesChangeInPlace()
{
    RecentGamesModel model;
    // Qt's tester follows the model's signals and reports a broken model contract as a failure of
    // this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(rowsFor({Apex, Dota}, Facts()));
    QCOMPARE(model.count(), 2);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy counts(&model, &RecentGamesModel::countChanged);
    // Dota starts running: only its row changes.
    model.setRows(rowsFor({Apex, Dota}, Facts().with([](RoutesFacts& f) { f.runningGame = Dota; })));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changes.count(), 1);
    // The first argument of dataChanged is the top-left index; row 1 is Dota 2, so Apex at row 0
    // was left alone.
    QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
    const QModelIndex dota = model.index(1);
    QCOMPARE(dota.data(RecentGamesModel::StatusRole).toString(), QStringLiteral("open"));
    QCOMPARE(dota.data(RecentGamesModel::StatusTextRole).toString(), QStringLiteral("Jogo aberto"));
    // The same again: nothing.
    model.setRows(rowsFor({Apex, Dota}, Facts().with([](RoutesFacts& f) { f.runningGame = Dota; })));
    // Still the one change from before: setting equal rows emits nothing.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(counts.count(), 0);
}

void RecentGamesTest::anotherListReplacesTheRows()
{
    RecentGamesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(rowsFor({Apex, Dota}, Facts()));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counts(&model, &RecentGamesModel::countChanged);

    // A game used again moves to the top.
    model.setRows(rowsFor({Dota, Apex}, Facts()));
    // The same two names in another order count as another list and reset the model, but the size
    // stays 2, so no count change is announced.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(counts.count(), 0);
    QCOMPARE(model.index(0).data(RecentGamesModel::NameRole).toString(), Dota);
    // A forgotten game leaves it.
    model.setRows(rowsFor({Dota}, Facts()));
    // This second reset takes the list from two rows to one, which is also the first change of the
    // count.
    QCOMPARE(resets.count(), 2);
    QCOMPARE(counts.count(), 1);
    // Role names are what a QML delegate binds to, so renaming one breaks the view without a
    // compile error.
    QCOMPARE(model.roleNames().value(RecentGamesModel::GameAutoRole), QByteArray("gameAuto"));
}

QTEST_GUILESS_MAIN(RecentGamesTest)
#include "tst_recentgames.moc"

// The games page's view: paging, the switches, ordering by score and how it
// follows a reassembled catalogue.
#include "CatalogueFixture.h"
#include "ManualAppClock.h"
#include "ServiceRig.h"
#include "SettingsSandbox.h"
#include "games/GameFilter.h"
#include "games/GameModel.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Rows 0 to 22 of the model are the built-in entries and file rows follow them, so the totals
// below are 23 plus what a case adds. Adding or removing a built-in game means changing this
// number, and its twin in tst_gamemodel.cpp.
constexpr int FeaturedCount = 23;
// With the 23 built-in rows this gives 123, which has to stay at least two full pages, or the
// checks for 2 * Page fail.
constexpr int SyntheticRows = 100;
constexpr int Page = GameFilter::PageSize;

// Reads through the filter's own rowCount() and data(), as a view would, so the list shows both
// the order and the paging.
QStringList shownNames(const GameFilter& filter)
{
    QStringList names;
    for (int row = 0; row < filter.rowCount(); ++row)
        names << filter.index(row, 0).data(GameModel::NameRole).toString();
    return names;
}

} // namespace

// Each case calls buildModel() for a fresh model and filter, then checks the filter against the
// model or against fixed names. The members stay alive between cases until init() drops them.
class GameFilterTest : public QObject {
    Q_OBJECT

public:
    explicit GameFilterTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void emptySearchShowsTheFirstPage();
    void loadMoreUntilEverythingShows();
    void searchChangesReturnToTheFirstPage();
    void noMatch();
    void ordersByScoreThenCatalogue();
    void switches_data();
    void switches();
    void reassemblyKeepsThePages();
    void withoutCatalogue();

private:
    void buildModel(const QJsonArray& rows, ApiClient* api = nullptr);

    const SettingsSandbox& m_sandbox;
    CatalogueFixture m_files;
    ManualAppClock m_clock;
    std::unique_ptr<GameModel> m_games;
    std::unique_ptr<GameFilter> m_filter;
    // Members are destroyed from the bottom up, so the tester goes before the filter it watches,
    // the filter before its source model, and the model before the clock and files it was set up
    // with.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// QtTest runs this before every case and every data row. The order goes from the watcher to the
// watched, so nothing is left pointing at a deleted model.
void GameFilterTest::init()
{
    m_tester.reset();
    m_filter.reset();
    m_games.reset();
}

// The testers watch both models from before the first row arrives.
void GameFilterTest::buildModel(const QJsonArray& rows, ApiClient* api)
{
    m_games = std::make_unique<GameModel>(api, m_clock);
    m_games->setCatalogueFile(m_files.write(rows));
    m_filter = std::make_unique<GameFilter>(m_games.get());
    // The tester is attached to the filter. In QtTest mode a broken row signal or index fails the
    // running case instead of only being logged.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_filter.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Loading comes last, so the rows reach the filter through the model's signals and not through
    // its constructor.
    m_games->reload();
}

void GameFilterTest::emptySearchShowsTheFirstPage()
{
    buildModel(CatalogueFixture::syntheticRows(SyntheticRows));
    QCOMPARE(m_filter->count(), Page);
    // total() counts every match, 23 + 100 = 123, while count() stops at the rows shown so far.
    QCOMPARE(m_filter->total(), FeaturedCount + SyntheticRows);
    QVERIFY(m_filter->hasMore());
    QStringList expected;
    // Without a search the filter must keep the model's own order, so the expected names come
    // straight from the model's first rows.
    for (int row = 0; row < Page; ++row)
        expected << m_games->get(row).value(QStringLiteral("name")).toString();
    QCOMPARE(shownNames(*m_filter), expected);
}

void GameFilterTest::loadMoreUntilEverythingShows()
{
    buildModel(CatalogueFixture::syntheticRows(SyntheticRows));
    QSignalSpy counted(m_filter.get(), &GameFilter::countChanged);
    m_filter->loadMore();
    QCOMPARE(m_filter->count(), 2 * Page);
    QVERIFY(counted.size() >= 1);
    // The first row of the second page is the model's row at the same position, so loading more
    // appends and does not reorder.
    QCOMPARE(shownNames(*m_filter).at(Page), m_games->get(Page).value(QStringLiteral("name")).toString());
    while (m_filter->hasMore())
        m_filter->loadMore();
    QCOMPARE(m_filter->count(), m_filter->total());
    counted.clear();
    // Once everything shows, another call must change nothing and stay silent.
    m_filter->loadMore();
    QCOMPARE(counted.size(), 0);
    QCOMPARE(m_filter->count(), FeaturedCount + SyntheticRows);
}

void GameFilterTest::searchChangesReturnToTheFirstPage()
{
    buildModel(CatalogueFixture::syntheticRows(SyntheticRows));
    // Opens a second page first, so that the later return to one page is a real change.
    m_filter->loadMore();
    QSignalSpy searched(m_filter.get(), &GameFilter::searchChanged);
    QSignalSpy counted(m_filter.get(), &GameFilter::countChanged);
    QStringList order;
    // The connections end with the case, ahead of the locals they write into.
    const QObject caseScope;
    connect(m_filter.get(), &GameFilter::countChanged, &caseScope, [&order] { order << "count"; });
    connect(m_filter.get(), &GameFilter::searchChanged, &caseScope, [&order] { order << "search"; });

    m_filter->setSearch(QStringLiteral("iron"));
    QCOMPARE(searched.size(), 1);
    // The last signal has to be searchChanged: a handler that reads the count on it then sees the
    // new result.
    QCOMPARE(order.last(), QStringLiteral("search"));
    QVERIFY(order.contains(QStringLiteral("count")));
    QCOMPARE(m_filter->total(), 3); // Iron Legion, Iron Harbor and Iron Frontier among the first 100
    QVERIFY(!m_filter->hasMore());

    // Setting the same text again is no change and sends no second signal.
    m_filter->setSearch(QStringLiteral("iron"));
    QCOMPARE(searched.size(), 1);
    counted.clear();
    m_filter->setSearch(QString());
    // Clearing the search goes back to one page, not to the two that were open before it.
    QCOMPARE(m_filter->count(), Page);
    QVERIFY(counted.size() >= 1);
}

void GameFilterTest::noMatch()
{
    buildModel(CatalogueFixture::syntheticRows(SyntheticRows));
    m_filter->setSearch(QStringLiteral("zzzz"));
    QCOMPARE(m_filter->count(), 0);
    QCOMPARE(m_filter->total(), 0);
    QVERIFY(!m_filter->hasMore());
}

void GameFilterTest::ordersByScoreThenCatalogue()
{
    buildModel(QJsonArray{
        CatalogueFixture::row(1, QStringLiteral("Crusty Pirates")), // inside the name: 4
        CatalogueFixture::row(2, QStringLiteral("Trusty Rusty")), // a word starts with it: 2
        CatalogueFixture::row(3, QStringLiteral("Rusty Lake")), // the name starts with it: 1
        CatalogueFixture::row(4, QStringLiteral("Rust Valley")), // 1, later in the catalogue than row 3
        CatalogueFixture::row(5, QStringLiteral("Rust")), // merges into the featured row: 0
    });
    // The capitals check that case is ignored. Rusty Lake and Rust Valley both score 1, so their
    // catalogue order decides between them.
    m_filter->setSearch(QStringLiteral("RUST"));
    QCOMPARE(shownNames(*m_filter), (QStringList{"Rust", "Rusty Lake", "Rust Valley", "Trusty Rusty", "Crusty Pirates"}));

    // Neither part of this text occurs in the name shown, so the row is found through its other
    // search words.
    m_filter->setSearch(QStringLiteral("cs go"));
    QCOMPARE(shownNames(*m_filter), QStringList{"Counter-Strike 2"});
}

void GameFilterTest::switches_data()
{
    QTest::addColumn<bool>("appsOnly");
    QTest::addColumn<bool>("profilesOnly");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");

    const QStringList apps{"Discord", "Google Chrome", "Mozilla Firefox", "Microsoft Edge", "Opera", "Brave"};
    QTest::newRow("applications") << true << false << QString() << apps;
    // Both switches together give the same six rows, since each of these applications also has a
    // profile.
    QTest::newRow("applications and profiles") << true << true << QString() << apps;
    QTest::newRow("applications matching") << true << false << QStringLiteral("edge") << QStringList{"Microsoft Edge"};
    // League of Legends starts with the text, two names have a word that does, and Google has it
    // inside. Legends of Nowhere, the file row added by the test, would match as well but has no
    // profile.
    QTest::newRow("profiles matching") << false << true << QStringLiteral("le")
                                       << QStringList{"League of Legends", "Apex Legends", "Rocket League", "Google Chrome"};
}

void GameFilterTest::switches()
{
    QFETCH(bool, appsOnly);
    QFETCH(bool, profilesOnly);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    buildModel(QJsonArray{CatalogueFixture::row(1, QStringLiteral("Legends of Nowhere"))});
    QSignalSpy apps(m_filter.get(), &GameFilter::appsOnlyChanged);
    QSignalSpy profiles(m_filter.get(), &GameFilter::profilesOnlyChanged);
    m_filter->setAppsOnly(appsOnly);
    m_filter->setProfilesOnly(profilesOnly);
    m_filter->setSearch(search);
    QCOMPARE(shownNames(*m_filter), expected);
    // Both switches start off, so setting false sends nothing.
    QCOMPARE(apps.size(), appsOnly ? 1 : 0);
    QCOMPARE(profiles.size(), profilesOnly ? 1 : 0);
    m_filter->setAppsOnly(appsOnly);
    QCOMPARE(apps.size(), appsOnly ? 1 : 0);
}

void GameFilterTest::reassemblyKeepsThePages()
{
    ServiceRig rig(m_sandbox);
    buildModel(CatalogueFixture::syntheticRows(SyntheticRows), &rig.client());
    QVERIFY(rig.settle());
    m_filter->loadMore();
    QCOMPARE(m_filter->count(), 2 * Page);

    // The next reply brings ten other games, which forces a reassembly while two pages are open.
    rig.games().setGames(GamesEndpoints::manyGames(10));
    QSignalSpy counted(m_filter.get(), &GameFilter::countChanged);
    m_games->reload();
    QVERIFY(rig.settle());
    QVERIFY(counted.size() >= 1);
    // A reassembly keeps the number of open pages, unlike a new search, so the user's list does
    // not shrink during a refresh.
    QCOMPARE(m_filter->count(), 2 * Page);
    QCOMPARE(m_filter->total(), m_games->count());

    m_filter->setSearch(QStringLiteral("service game"));
    QCOMPARE(m_filter->total(), 10);
    QCOMPARE(m_filter->count(), 10);
}

void GameFilterTest::withoutCatalogue()
{
    // A filter without a source model must answer as an empty list and accept every call.
    GameFilter filter(nullptr);
    QCOMPARE(filter.count(), 0);
    QCOMPARE(filter.total(), 0);
    QVERIFY(!filter.hasMore());
    filter.setSearch(QStringLiteral("rust"));
    filter.loadMore();
    QVERIFY(filter.popular(8).isEmpty());

    buildModel(QJsonArray{});
    QCOMPARE(m_filter->popular(3), m_games->popular(3));
}

QUORVEL_SANDBOXED_TEST_MAIN(GameFilterTest, QGuiApplication)
#include "tst_gamefilter.moc"

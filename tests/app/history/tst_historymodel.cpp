// The history of past route sessions, from the service stand-in's record
// through the real REST client, always under the item model tester: rows and
// their texts under a fixed locale and time zone, odd and wrong-typed records,
// failed fetches that keep the rows, game names from the catalogue, and the
// summary.
#include "CatalogueFixture.h"
#include "GamesEndpoints.h"
#include "HistoryEndpoints.h"
#include "ManualAppClock.h"
#include "SettingsSandbox.h"
#include "TicketRig.h"
#include "games/GameModel.h"
#include "history/HistoryModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QJsonArray>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <climits>

#include <memory>

// Lets a ScriptedReply be stored in a QVariant, which is how QTest carries the "reply" columns
// from the data functions to QFETCH.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

const QString ConnectionsPath = QStringLiteral("/api/connections");

// Three hours behind UTC all year, so the local texts are known.
constexpr char FixedZone[] = "QVT3";

// Builds one record as the service would send it. Region, country, jitter and loss come from
// HistoryEndpoints::record(), and the tests count on its values "sa-east", "BR", 2.5 and 0.5. Game
// id 0 is no game of the catalogue, so such a record gets an empty name.
QJsonObject session(int id, const QString& started, const QString& ended, double ping = 30, int gameId = 0)
{
    return HistoryEndpoints::record(id, started, ended, ping, gameId);
}

// A session starting at 12:00:00 UTC on 2026-03-15 that lasted `seconds`.
QJsonObject lasting(int id, int seconds, int gameId = 0, double ping = 30)
{
    const QDateTime start(QDate(2026, 3, 15), QTime(12, 0), Qt::UTC);
    return session(id, start.toString(Qt::ISODate), start.addSecs(seconds).toString(Qt::ISODate), ping, gameId);
}

} // namespace

class HistoryModelTest : public QObject {
    Q_OBJECT

public:
    explicit HistoryModelTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsCarryTheRecordsInOrder();
    void oddRecordsGiveDefaults_data();
    void oddRecordsGiveDefaults();
    void failedFetchKeepsTheRows_data();
    void failedFetchKeepsTheRows();
    void goodReplyWithoutListEmptiesIt_data();
    void goodReplyWithoutListEmptiesIt();
    void gameNamesNeedTheCatalogue();
    void summary_data();
    void summary();
    void datesFollowTheLocale();
    void outsideRowsAndRolesAreInvalid();

private:
    // Runs one reload to its end. The result tells only that the rig settled, not that the service
    // agreed: a reply of 500 or a dropped connection still gives true, so callers must check the
    // rows themselves.
    bool fetch();

    // Held by reference, so the sandbox must outlive the test object.
    const SettingsSandbox& m_sandbox;
    CatalogueFixture m_files;
    ManualAppClock m_clock;
    // Declared ahead of the games and the model because both use its client: members are destroyed
    // in reverse, so the client goes last even when cleanup() has not run.
    std::unique_ptr<TicketRig> m_rig;
    // Borrowed and set anew by each init(), together with the rig whose server it was installed
    // on. It is of no use once cleanup() has dropped that rig.
    HistoryEndpoints* m_history = nullptr;
    std::unique_ptr<GameModel> m_games;
    std::unique_ptr<HistoryModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// POSIX counts a positive TZ offset as west of UTC, so 14:05Z reads as 11:05 local. The Brazilian
// locale then gives dates the form 15/03/2026 11:05, which the expected texts spell out.
void HistoryModelTest::initTestCase()
{
    qputenv("TZ", FixedZone);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Gives each test, and each data row, a fresh service, client, catalogue and model, so no records,
// scripted replies or rows leak from one to the next. The catalogue is loaded before the model
// exists, since the model copies game names when its reply arrives.
void HistoryModelTest::init()
{
    m_rig = std::make_unique<TicketRig>(m_sandbox);
    m_history = HistoryEndpoints::install(m_rig->server());
    GamesEndpoints* games = GamesEndpoints::install(m_rig->server());
    // Games 21 and 22 differ only in letter case, which one row of summary_data() needs. Ids 0 and
    // 99, also used there, are left out on purpose to be nameless.
    games->setGames(QJsonArray{GamesEndpoints::game(20, QStringLiteral("Valorant")),
                               GamesEndpoints::game(21, QStringLiteral("Apex Legends")),
                               GamesEndpoints::game(22, QStringLiteral("apex legends"))});
    m_games = std::make_unique<GameModel>(&m_rig->client(), m_clock);
    // The catalogue file holds an empty list, so the names have to come from the service through
    // reload().
    m_games->setCatalogueFile(m_files.write(QJsonArray()));
    m_games->reload();
    QVERIFY(m_rig->settle());
    // Checks the precondition of the name tests here, so a catalogue that did not load is not
    // mistaken for a fault in the history model.
    QCOMPARE(m_games->nameForId(21), QStringLiteral("Apex Legends"));

    m_model = std::make_unique<HistoryModel>(&m_rig->client(), m_games.get());
    // Watches the model's signals and answers for the whole test and reports a breach of the item
    // model rules as a test failure, including in tests that look only at the summary.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// Takes things down against the order of init(): the tester before the model it watches, and the
// rig last, as its client serves the others. The locale is set back here because
// datesFollowTheLocale() may stop at a failed check while Spanish is still the default.
void HistoryModelTest::cleanup()
{
    m_tester.reset();
    m_model.reset();
    m_games.reset();
    m_rig.reset();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

bool HistoryModelTest::fetch()
{
    m_model->reload();
    return m_rig->settle();
}

void HistoryModelTest::rowsCarryTheRecordsInOrder()
{
    // From 14:05:09 to 15:35:10 is 1 h 30 min 1 s, the 5401 seconds checked below. The displayed
    // times lose the seconds, so the duration must be computed from the dates and not from the
    // texts.
    QJsonObject first = session(41, QStringLiteral("2026-03-15T14:05:09Z"), QStringLiteral("2026-03-15T15:35:10Z"),
                                42.5, 21);
    // Markup in a region must come through as plain characters, neither stripped nor escaped by
    // the model.
    first.insert(QStringLiteral("region"), QStringLiteral("<b>sa</b>"));
    m_history->setRecords(QJsonArray{first, session(42, QStringLiteral("2026-03-16T01:00:00.250Z"),
                                                    QStringLiteral("2026-03-16T01:00:01.900Z"))});
    QSignalSpy counted(m_model.get(), &HistoryModel::countChanged);
    QSignalSpy reset(m_model.get(), &HistoryModel::modelReset);
    QVERIFY(fetch());
    // One reply means one reset and one count change, however many records it carries.
    QCOMPARE(counted.size(), 1);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(m_model->count(), 2);

    const QModelIndex row = m_model->index(0);
    QCOMPARE(row.data(HistoryModel::IdRole), QVariant(41));
    QCOMPARE(row.data(HistoryModel::RegionRole).toString(), QStringLiteral("<b>sa</b>"));
    QCOMPARE(row.data(HistoryModel::CountryRole).toString(), QStringLiteral("BR"));
    QCOMPARE(row.data(HistoryModel::StartedRole).toString(), QStringLiteral("15/03/2026 11:05"));
    QCOMPARE(row.data(HistoryModel::EndedRole).toString(), QStringLiteral("15/03/2026 12:35"));
    QCOMPARE(row.data(HistoryModel::AvgPingRole).toDouble(), 42.5);
    QCOMPARE(row.data(HistoryModel::JitterRole).toDouble(), 2.5);
    QCOMPARE(row.data(HistoryModel::LossRole).toDouble(), 0.5);
    QCOMPARE(row.data(HistoryModel::GameRole).toString(), QStringLiteral("Apex Legends"));
    QCOMPARE(row.data(HistoryModel::FailedRole).toBool(), false);
    QCOMPARE(m_model->entries().at(0).durationSecs, 5401);
    // Milliseconds and a local day before the UTC one; 1.65 s counts whole seconds.
    QCOMPARE(m_model->index(1).data(HistoryModel::StartedRole).toString(), QStringLiteral("15/03/2026 22:00"));
    QCOMPARE(m_model->entries().at(1).durationSecs, 1);

    QCOMPARE(m_model->roleNames().value(HistoryModel::IdRole), QByteArray("sessionId"));
    QCOMPARE(m_model->roleNames().value(HistoryModel::GameRole), QByteArray("game"));
    QCOMPARE(m_model->roleNames().value(HistoryModel::FailedRole), QByteArray("failed"));
    // The exact size makes a role added or dropped without a look at this test show up.
    QCOMPARE(m_model->roleNames().size(), 10);
}

void HistoryModelTest::oddRecordsGiveDefaults_data()
{
    QTest::addColumn<QJsonValue>("record");
    QTest::addColumn<QVariantList>("row"); // id, region, started, ended, ping, jitter, loss, game
    QTest::addColumn<qint64>("duration");

    // What a record without usable values gives. The three figures use -1 for "not measured",
    // because 0 is a valid reading.
    const QVariantList defaults{0, QString(), QString(), QString(), -1.0, -1.0, -1.0, QString()};
    QTest::newRow("not an object") << QJsonValue(QStringLiteral("session")) << defaults << qint64(0);
    QTest::newRow("null") << QJsonValue() << defaults << qint64(0);
    QTest::newRow("empty object") << QJsonValue(QJsonObject()) << defaults << qint64(0);
    QTest::newRow("nulls")
        << QJsonValue(QJsonObject{{QStringLiteral("id"), QJsonValue()},
                                  {QStringLiteral("region"), QJsonValue()},
                                  {QStringLiteral("avg_ping_ms"), QJsonValue()},
                                  {QStringLiteral("jitter_ms"), QJsonValue()},
                                  {QStringLiteral("packet_loss_pct"), QJsonValue()},
                                  {QStringLiteral("game_id"), QJsonValue()}})
        << defaults << qint64(0);
    // A present figure of the wrong type reads as 0.0, while a null or absent one reads as -1.
    // Text is not parsed either: "41" gives id 0, and "21" does not find Apex Legends.
    QTest::newRow("wrong types")
        << QJsonValue(QJsonObject{{QStringLiteral("id"), QStringLiteral("41")},
                                  {QStringLiteral("region"), 7},
                                  {QStringLiteral("started_at"), 1700000000},
                                  {QStringLiteral("ended_at"), true},
                                  {QStringLiteral("avg_ping_ms"), QStringLiteral("30")},
                                  {QStringLiteral("jitter_ms"), true},
                                  {QStringLiteral("packet_loss_pct"), QJsonArray{1}},
                                  {QStringLiteral("game_id"), QStringLiteral("21")}})
        << QVariantList{0, QString(), QString(), QString(), 0.0, 0.0, 0.0, QString()} << qint64(0);
    // Fractions are not cut to whole numbers: 21.5 taken as 21 would put "Apex Legends" in the
    // row.
    QTest::newRow("fractional id and game")
        << QJsonValue(QJsonObject{{QStringLiteral("id"), 4.5}, {QStringLiteral("game_id"), 21.5}})
        << defaults << qint64(0);
    QTest::newRow("zero ping counts as measured")
        << QJsonValue(QJsonObject{{QStringLiteral("avg_ping_ms"), 0}})
        << QVariantList{0, QString(), QString(), QString(), 0.0, -1.0, -1.0, QString()} << qint64(0);
    // 30 February has the shape of a date but is none, so it is shown untouched just like free
    // text. With neither end known the duration stays 0.
    QTest::newRow("dates that are no dates are shown as received")
        << QJsonValue(QJsonObject{{QStringLiteral("started_at"), QStringLiteral("ontem <i>à noite</i>")},
                                  {QStringLiteral("ended_at"), QStringLiteral("2026-02-30T10:00:00Z")}})
        << QVariantList{0, QString(), QStringLiteral("ontem <i>à noite</i>"), QStringLiteral("2026-02-30T10:00:00Z"),
                        -1.0, -1.0, -1.0, QString()}
        << qint64(0);
    // Both times are shown as sent, 09:00 and 08:00 local, but the duration stops at 0 instead of
    // becoming -3600, which would take time off the summary.
    QTest::newRow("end before start")
        << QJsonValue(session(5, QStringLiteral("2026-03-15T12:00:00Z"), QStringLiteral("2026-03-15T11:00:00Z")))
        << QVariantList{5, QStringLiteral("sa-east"), QStringLiteral("15/03/2026 09:00"),
                        QStringLiteral("15/03/2026 08:00"), 30.0, 2.5, 0.5, QString()}
        << qint64(0);
    QTest::newRow("no end")
        << QJsonValue(QJsonObject{{QStringLiteral("started_at"), QStringLiteral("2026-03-15T12:00:00Z")}})
        << QVariantList{0, QString(), QStringLiteral("15/03/2026 09:00"), QString(), -1.0, -1.0, -1.0, QString()}
        << qint64(0);
    QTest::newRow("game not in the catalogue")
        << QJsonValue(QJsonObject{{QStringLiteral("game_id"), 999}}) << defaults << qint64(0);
}

// Each odd record must still make one row, even one that is no object, so the count is checked
// before the values.
void HistoryModelTest::oddRecordsGiveDefaults()
{
    QFETCH(QJsonValue, record);
    QFETCH(QVariantList, row);
    QFETCH(qint64, duration);

    m_history->setRecords(QJsonArray{record});
    QVERIFY(fetch());
    QCOMPARE(m_model->count(), 1);
    const QModelIndex index = m_model->index(0);
    // Must keep the order of the "row" column, as the two lists are compared position by position.
    const QList<int> roles{HistoryModel::IdRole,     HistoryModel::RegionRole,  HistoryModel::StartedRole,
                           HistoryModel::EndedRole,  HistoryModel::AvgPingRole, HistoryModel::JitterRole,
                           HistoryModel::LossRole,   HistoryModel::GameRole};
    QVariantList actual;
    for (const int role : roles)
        actual << index.data(role);
    QCOMPARE(actual, row);
    QCOMPARE(m_model->entries().at(0).durationSecs, duration);
}

void HistoryModelTest::failedFetchKeepsTheRows_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::newRow("server error") << ScriptedReply::error(500, QStringLiteral("internal"));
    QTest::newRow("refused") << ScriptedReply::error(401, QStringLiteral("unauthorized"));
    QTest::newRow("connection dropped") << ScriptedReply::closeWithoutReply();
}

void HistoryModelTest::failedFetchKeepsTheRows()
{
    QFETCH(ScriptedReply, reply);
    m_history->setRecords(QJsonArray{lasting(1, 60), lasting(2, 120)});
    QVERIFY(fetch());
    QCOMPARE(m_model->count(), 2);

    // With the service's record now empty, a normal reply would clear the model. Rows that survive
    // therefore show that the failure was seen as one.
    m_history->setRecords(QJsonArray());
    // Repeated without end, so that if the client asks again after the first failure, it fails
    // again instead of getting the empty list.
    m_rig->server().script("GET", ConnectionsPath, reply, ServiceStandIn::Repeat::Always);
    // Attached after the first fetch, so only signals of the failed one are counted.
    QSignalSpy counted(m_model.get(), &HistoryModel::countChanged);
    QSignalSpy reset(m_model.get(), &HistoryModel::modelReset);
    QVERIFY(fetch());
    QCOMPARE(counted.size(), 0);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(m_model->count(), 2);
    QCOMPARE(m_model->index(1).data(HistoryModel::IdRole), QVariant(2));
}

// These replies all have status 200. Unlike a failed fetch they count as an answer, so a body
// without a usable list means no sessions and clears the rows.
void HistoryModelTest::goodReplyWithoutListEmptiesIt_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::newRow("no list") << ScriptedReply::json(200, QJsonObject{{QStringLiteral("total"), 3}});
    QTest::newRow("list of another type")
        << ScriptedReply::json(200, QJsonObject{{QStringLiteral("connections"), QStringLiteral("none")}});
    QTest::newRow("not json") << ScriptedReply::raw(200, "<html>", "text/html");
}

void HistoryModelTest::goodReplyWithoutListEmptiesIt()
{
    QFETCH(ScriptedReply, reply);
    m_history->setRecords(QJsonArray{lasting(1, 60)});
    QVERIFY(fetch());
    QCOMPARE(m_model->count(), 1);

    m_rig->server().script("GET", ConnectionsPath, reply, ServiceStandIn::Repeat::Once);
    QSignalSpy counted(m_model.get(), &HistoryModel::countChanged);
    QVERIFY(fetch());
    QCOMPARE(counted.size(), 1);
    QCOMPARE(m_model->count(), 0);
    QCOMPARE(m_model->summary().value(QStringLiteral("sessions")).toInt(), 0);
}

void HistoryModelTest::gameNamesNeedTheCatalogue()
{
    m_history->setRecords(QJsonArray{lasting(1, 60, 20)});
    // A model made without a catalogue must still load its rows and leave the game name empty.
    HistoryModel bare(&m_rig->client());
    bare.reload();
    QVERIFY(m_rig->settle());
    QCOMPARE(bare.index(0).data(HistoryModel::GameRole).toString(), QString());

    // Names are taken when a reply arrives, not when a row is read.
    QVERIFY(fetch());
    QCOMPARE(m_model->index(0).data(HistoryModel::GameRole).toString(), QStringLiteral("Valorant"));
    // The catalogue goes away before the model that was given it. The row must still read
    // "Valorant", so the name has to be stored with the entry and not looked up through the dead
    // object.
    m_games.reset();
    QCOMPARE(m_model->index(0).data(HistoryModel::GameRole).toString(), QStringLiteral("Valorant"));
}

void HistoryModelTest::summary_data()
{
    QTest::addColumn<QJsonArray>("records");
    QTest::addColumn<QVariantMap>("expected");

    // Lists each key of the summary, since summary() compares whole maps: a missing key or an
    // additional one fails every row.
    const auto summaryOf = [](int sessions, int minutes, double ping, const QString& game, int gameSessions) {
        return QVariantMap{{QStringLiteral("sessions"), sessions},
                           {QStringLiteral("minutes"), minutes},
                           {QStringLiteral("avgPing"), ping},
                           {QStringLiteral("topGame"), game},
                           {QStringLiteral("topGameSessions"), gameSessions}};
    };
    QTest::newRow("nothing") << QJsonArray() << summaryOf(0, 0, -1, QString(), 0);
    // Together 178 seconds, which is 2 whole minutes; rounding to the nearest would give 3. The
    // next row does the same for a single session, where 119 seconds stay 1.
    QTest::newRow("two of 89 seconds") << QJsonArray{lasting(1, 89), lasting(2, 89)}
                                       << summaryOf(2, 2, 30, QString(), 0);
    QTest::newRow("one of 119 seconds") << QJsonArray{lasting(1, 119)} << summaryOf(1, 1, 30, QString(), 0);
    QJsonObject unmeasured = lasting(3, 60);
    // Only the ping is removed; jitter and loss remain, so the session is not taken for a failed
    // one and still adds its minute. The average is (0 + 40) / 2 = 20, where counting the null as
    // 0 would give about 13.3.
    unmeasured.insert(QStringLiteral("avg_ping_ms"), QJsonValue());
    QTest::newRow("null ping left out, zero counted")
        << QJsonArray{lasting(1, 60, 0, 0), lasting(2, 60, 0, 40), unmeasured} << summaryOf(3, 3, 20, QString(), 0);
    // Games 20 and 21 have two sessions each, and "Apex Legends" sorts before "Valorant". Game 99
    // has no name: it counts among the 5 sessions but cannot be the top game.
    QTest::newRow("tie goes to the name that sorts first")
        << QJsonArray{lasting(1, 0, 20), lasting(2, 0, 21), lasting(3, 0, 20), lasting(4, 0, 21), lasting(5, 0, 99)}
        << summaryOf(5, 0, 30, QStringLiteral("Apex Legends"), 2);
    QTest::newRow("same tie, other order")
        << QJsonArray{lasting(1, 0, 21), lasting(2, 0, 20), lasting(3, 0, 21), lasting(4, 0, 20)}
        << summaryOf(4, 0, 30, QStringLiteral("Apex Legends"), 2);
    // Were case ignored, the two would merge into one game with 2 sessions. Apart they tie at 1,
    // and "A" sorts before "a".
    QTest::newRow("letter case makes another name, capitals first")
        << QJsonArray{lasting(1, 0, 22), lasting(2, 0, 21)} << summaryOf(2, 0, 30, QStringLiteral("Apex Legends"), 1);
    // Nearly ten thousand years are about 5.26 billion minutes, past INT_MAX (2147483647) even for
    // one session, so the sum must be held in a wider type and capped before it becomes an int.
    const QJsonObject ages = session(9, QStringLiteral("0001-01-01T00:00:00Z"), QStringLiteral("9999-12-31T23:59:59Z"));
    QTest::newRow("minutes beyond the int range stay at its top")
        << QJsonArray{ages, ages} << summaryOf(2, INT_MAX, 30, QString(), 0);
    // A session whose route never carried the game ends without any figure:
    // no session, no time and no game in the summary.
    QJsonObject failed = lasting(4, 600, 20);
    for (const char* key : {"avg_ping_ms", "jitter_ms", "packet_loss_pct"})
        failed.insert(QLatin1String(key), -1);
    // The same failure with null figures instead of -1: both forms must be read as no figure.
    QJsonObject nullFigures = lasting(5, 600, 20);
    for (const char* key : {"avg_ping_ms", "jitter_ms", "packet_loss_pct"})
        nullFigures.insert(QLatin1String(key), QJsonValue());
    // Only the first session counts: 120 seconds are 2 minutes. Each failed one would add 10
    // minutes and a session of Valorant.
    QTest::newRow("failed routes are no time through a route")
        << QJsonArray{lasting(1, 120, 21), failed, nullFigures} << summaryOf(1, 2, 30, QStringLiteral("Apex Legends"), 1);
    // Has no figures either, but also no end, and that alone keeps it from being a failure. It
    // counts as a session of its game, with 0 minutes and no average.
    QJsonObject running = nullFigures;
    running.remove(QStringLiteral("ended_at"));
    QTest::newRow("a session not ended yet is no failure")
        << QJsonArray{running} << summaryOf(1, 0, -1, QStringLiteral("Valorant"), 1);
    QTest::newRow("the most played wins")
        << QJsonArray{lasting(1, 0, 21), lasting(2, 0, 20), lasting(3, 0, 20)}
        << summaryOf(3, 0, 30, QStringLiteral("Valorant"), 2);
}

void HistoryModelTest::summary()
{
    QFETCH(QJsonArray, records);
    QFETCH(QVariantMap, expected);
    m_history->setRecords(records);
    QVERIFY(fetch());
    QCOMPARE(m_model->summary(), expected);
}

void HistoryModelTest::datesFollowTheLocale()
{
    m_history->setRecords(QJsonArray{session(1, QStringLiteral("2026-03-05T14:05:09Z"), QString())});
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QVERIFY(fetch());
    const QString spanish = m_model->index(0).data(HistoryModel::StartedRole).toString();
    // The expected text comes from QLocale itself, so the test does not depend on how this Qt
    // writes Spanish dates. 14:05Z is 11:05 in the fixed zone.
    QCOMPARE(spanish, QLocale().toString(QDateTime(QDate(2026, 3, 5), QTime(11, 5)), QLocale::ShortFormat));

    // A switch of language reads every row in the new locale at once, with
    // no reload, and tells the views so.
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The new default locale must be in place before this call, as views read the rows again on
    // the signal it sends.
    m_model->retranslate();
    QCOMPARE(changed.size(), 1);
    const QList<int> roles = changed.at(0).at(2).value<QList<int>>();
    QVERIFY(roles.contains(HistoryModel::StartedRole) && roles.contains(HistoryModel::EndedRole));
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    // The signal must reach from row 0 to the last row; with a single record here both ends are
    // row 0.
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), m_model->rowCount() - 1);
    QCOMPARE(m_model->index(0).data(HistoryModel::StartedRole).toString(), QStringLiteral("05/03/2026 11:05"));
}

void HistoryModelTest::outsideRowsAndRolesAreInvalid()
{
    m_history->setRecords(QJsonArray{lasting(1, 60)});
    QVERIFY(fetch());
    // Neither -1 nor 1 is a row when there is one record, and data() must answer with an invalid
    // QVariant instead of reading past the entries.
    QVERIFY(!m_model->data(m_model->index(-1), HistoryModel::IdRole).isValid());
    QVERIFY(!m_model->data(m_model->index(1), HistoryModel::IdRole).isValid());
    QVERIFY(!m_model->index(0).data(Qt::UserRole).isValid());
    QVERIFY(!m_model->index(0).data(Qt::DisplayRole).isValid());
    // A row has no children. Answering with the full count here would make the list look like an
    // endless tree to a view.
    QCOMPARE(m_model->rowCount(m_model->index(0)), 0);
}

// The test class needs a SettingsSandbox for its constructor, so QTEST_MAIN, which creates the
// object without arguments, would not build.
QUORVEL_SANDBOXED_TEST_MAIN(HistoryModelTest, QCoreApplication)
#include "tst_historymodel.moc"

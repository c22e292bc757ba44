// The relay list: loading it from the service (good, bad and failed replies),
// its roles and maps, the measurements and the signals each one raises, the
// ranking and the upcoming places, always under the item model tester.
#include "RouteListRig.h"
#include "SettingsSandbox.h"
#include "ShippedLanguage.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The test tables carry these types in QVariant columns, which need them known to the meta-type
// system. The macro specialises a Qt template, so it stands outside the namespaces below.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(QList<TunnelEndpoints::Relay>)

namespace {

using Relay = TunnelEndpoints::Relay;

// The model's signals in the order they came, one word each; dataChanged as
// "data first-last" followed by its roles.
class SignalLog : public QObject {
public:
    // The log is the context object of each connection, so the connections end with it. It has no
    // signals or slots of its own and therefore needs no Q_OBJECT. Model and log live on one
    // thread, so the words appear in the order of emission.
    explicit SignalLog(RouteModel& model)
    {
        connect(&model, &RouteModel::modelReset, this, [this] { m_words << QStringLiteral("reset"); });
        connect(&model, &RouteModel::countChanged, this, [this] { m_words << QStringLiteral("count"); });
        connect(&model, &RouteModel::bestChanged, this, [this] { m_words << QStringLiteral("best"); });
        connect(&model, &RouteModel::loadedChanged, this, [this] { m_words << QStringLiteral("loaded"); });
        connect(&model, &RouteModel::refreshed, this, [this] { m_words << QStringLiteral("refreshed"); });
        connect(&model, &RouteModel::timingsChanged, this, [this] { m_words << QStringLiteral("timings"); });
        connect(&model, &RouteModel::dataChanged, this,
                [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                    // A ping stored for the second row gives "data 1-1 264 266": rows first, then
                    // the role numbers in the order the model names them.
                    QString word = QStringLiteral("data %1-%2").arg(first.row()).arg(last.row());
                    for (const int role : roles)
                        word += QLatin1Char(' ') + QString::number(role);
                    m_words << word;
                });
    }

    // Hands over the words and leaves the log empty, so the next check sees just what came after
    // this one.
    QStringList take() { return std::exchange(m_words, {}); }

private:
    QStringList m_words;
};

// The role numbers joined in the order the model passes them. With the numbers rolesAndMaps()
// expects, these are "264 266" and "265 266". The total is in both, since it depends on the ping
// and on the leg.
const QString PingAndTotal = QStringLiteral("%1 %2").arg(RouteModel::PingRole).arg(RouteModel::TotalRole);
const QString LegAndTotal = QStringLiteral("%1 %2").arg(RouteModel::LegRole).arg(RouteModel::TotalRole);

// Relay 7 has city and country, 8 lacks the country and 9 lacks the city, which the label tests
// build on. The ids differ from the rows 0 to 2, so a mix-up of the two shows.
QList<Relay> threeRelays()
{
    return {
        RouteListRig::relay(7, QStringLiteral("São Paulo"), QStringLiteral("Brasil"), QStringLiteral("sa")),
        RouteListRig::relay(8, QStringLiteral("Miami"), QString(), QStringLiteral("NA")),
        RouteListRig::relay(9, QString(), QStringLiteral("CL"), QStringLiteral("sa")),
    };
}

QList<int> idsOf(const QVariantList& maps)
{
    QList<int> ids;
    for (const QVariant& map : maps)
        ids << map.toMap().value(QStringLiteral("id")).toInt();
    return ids;
}

// Reads "shownMs", which the maps of ranked() carry in addition to the members that get() and
// byId() return.
QList<int> shownOf(const QVariantList& maps)
{
    QList<int> shown;
    for (const QVariant& map : maps)
        shown << map.toMap().value(QStringLiteral("shownMs")).toInt();
    return shown;
}

// A map without the key adds an empty text, so the result keeps one entry per map and stays
// comparable by position.
QStringList valuesOf(const QVariantList& maps, const QString& key)
{
    QStringList values;
    for (const QVariant& map : maps)
        values << map.toMap().value(key).toString();
    return values;
}

} // namespace

class RouteModelTest : public QObject {
    Q_OBJECT

public:
    // Just the reference is kept, so the sandbox must outlive the test object.
    explicit RouteModelTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void cleanup();

    void emptyBeforeTheFirstReply();
    void loadingReplacesTheRows();
    void rolesAndMaps();
    void oddServerMembers_data();
    void oddServerMembers();
    void failedRepliesKeepTheList_data();
    void failedRepliesKeepTheList();
    void usableReplyWithoutListEmptiesIt();
    void modelGoneBeforeTheReply();
    void routeLabels_data();
    void routeLabels();
    void pingSignals();
    void legSignals();
    void resetPingsKeepsLegs();
    void rankingFollowsTheMeasurements();
    void duplicateIdsAnswerWithTheFirstRow();
    void upcomingPlaces_data();
    void upcomingPlaces();
    void upcomingPlacesAreTranslated_data();
    void upcomingPlacesAreTranslated();

private:
    const SettingsSandbox& m_sandbox;
    std::unique_ptr<RouteListRig> m_rig;
    // Watches the rig's model and must go before it. Its place after m_rig gives the same order on
    // destruction as cleanup() does by hand.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    ShippedLanguage m_language;
};

void RouteModelTest::init()
{
    m_rig = std::make_unique<RouteListRig>(m_sandbox);
    // Attached before the first load, so the resets and data changes of the whole test are
    // checked. A broken model rule is reported as a failure of the running test.
    m_tester = std::make_unique<QAbstractItemModelTester>(&m_rig->model(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void RouteModelTest::cleanup()
{
    // The tester refers to the model, which ends with the rig.
    m_tester.reset();
    m_rig.reset();
    // Some tests switch the language, while others expect Portuguese texts such as "América do
    // Sul", so it is set back after each test.
    QVERIFY(m_language.use(QStringLiteral("pt")));
}

void RouteModelTest::emptyBeforeTheFirstReply()
{
    RouteModel& model = m_rig->model();
    SignalLog log(model);
    QCOMPARE(model.count(), 0);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.isLoaded());
    QCOMPARE(model.bestId(), -1);
    QVERIFY(!model.isRankedByTotal());
    QCOMPARE(model.revision(), 0);
    QVERIFY(model.byId(7).isEmpty());
    QVERIFY(model.get(0).isEmpty());
    QVERIFY(model.ranked().isEmpty());
    QVERIFY(model.timings().isEmpty());
    QCOMPARE(model.rowOf(7), -1);
    QCOMPARE(model.routeLabel(7), QString());

    // With no rows none of these calls has anything to change. The reset finds no pings, and relay
    // 7 is unknown to both setters, so its values are dropped and not kept for a later load.
    model.resetPings();
    model.setPing(7, 20);
    model.setLegs({});
    model.setLegs({{7, 15}});
    QCOMPARE(log.take(), QStringList());
    // The revision moves together with the timings signal, and none was raised.
    QCOMPARE(model.revision(), 0);
}

void RouteModelTest::loadingReplacesTheRows()
{
    RouteModel& model = m_rig->model();
    SignalLog log(model);
    QVERIFY(m_rig->load(threeRelays()));

    // A fresh list has nothing measured, so the best relay stays -1.
    QCOMPARE(log.take(), (QStringList{"reset", "loaded", "count", "timings", "refreshed"}));
    QVERIFY(model.isLoaded());
    // The whole load counts as one step of the revision, although it raises several signals.
    QCOMPARE(model.revision(), 1);
    QCOMPARE(model.bestId(), -1);
    const QList<RecordedRequest> asked = m_rig->server().requestsTo("GET", RouteListRig::ServersPath);
    QCOMPARE(asked.size(), 1);
    // The rig's client is signed in, so the request for the list has to carry its token.
    QCOMPARE(asked.first().header("Authorization"), QByteArray("Bearer qv_test"));

    // Measurements, then a second good reply: every relay starts again.
    model.setPing(7, 30);
    model.setLegs({{7, 10}, {8, 5}});
    // Relay 7 has a total of 30 + 10 = 40. Relay 8 has the shorter leg but no ping, so it has no
    // total and cannot win.
    QCOMPARE(model.bestId(), 7);
    // Discards the signals of the two measurements, so the next check sees the second load alone.
    log.take();
    // Both measured relays are in the new list again, so values of -1 afterwards prove that
    // nothing is carried over by id.
    QList<Relay> two = threeRelays().mid(0, 2);
    QVERIFY(m_rig->load(two));
    // Unlike the first load this one includes "best", because the best relay falls from 7 to -1.
    // It comes after the timings and before "refreshed".
    QCOMPARE(log.take(), (QStringList{"reset", "loaded", "count", "timings", "best", "refreshed"}));
    QCOMPARE(model.bestId(), -1);
    QVERIFY(!model.isRankedByTotal());
    // One step each for the first load, the ping, the legs and the second load.
    QCOMPARE(model.revision(), 4);
    for (const RouteTiming& timing : model.timings()) {
        QCOMPARE(timing.pingMs, -1);
        QCOMPARE(timing.legMs, -1);
    }
    QCOMPARE(model.pingById(), (QHash<int, int>{}));
}

void RouteModelTest::rolesAndMaps()
{
    RouteModel& model = m_rig->model();
    QVERIFY(m_rig->load(threeRelays()));
    model.setPing(7, 20);

    const QHash<int, QByteArray> names = model.roleNames();
    // The position in this list fixes the number: the first name belongs to 257, which is
    // Qt::UserRole + 1. Inserting a role in the middle shifts those after it and fails here.
    const QList<QByteArray> expectedNames{"routeId", "city",   "country", "region", "host",  "udpPort",
                                          "httpPort", "pingMs", "legMs",   "totalMs", "flag", "regionLabel"};
    QCOMPARE(names.size(), expectedNames.size());
    for (int i = 0; i < expectedNames.size(); ++i)
        QCOMPARE(names.value(257 + i), expectedNames.at(i));

    // A plain index holds until the next reset, so the test does not load again after this line.
    const QModelIndex first = model.index(0);
    // The ports follow the rig's rule of 40000 and 42000 plus the id. The flag is derived from the
    // country name "Brasil" and the label from the region "sa". The total is -1 because the leg is
    // still missing.
    const QVariantMap expected{
        {"id", 7},           {"city", QStringLiteral("São Paulo")},
        {"country", "Brasil"}, {"region", "sa"},
        {"host", "relay7.test"}, {"udpPort", 40007},
        {"httpPort", 42007}, {"pingMs", 20},
        {"legMs", -1},       {"totalMs", -1},
        {"flag", "br"},      {"regionLabel", QStringLiteral("América do Sul")},
    };
    // The whole map is compared, so an added or a missing member fails as well.
    QCOMPARE(model.get(0), expected);
    QCOMPARE(model.byId(7), expected);
    // The roles give what the map gives, but the id goes by another name.
    for (int role = RouteModel::IdRole; role <= RouteModel::RegionLabelRole; ++role) {
        const QString key = role == RouteModel::IdRole ? QStringLiteral("id") : QString::fromLatin1(names.value(role));
        QCOMPARE(first.data(role), expected.value(key));
    }

    model.setLegs({{7, 15}});
    // 20 + 15, now that both parts are measured.
    QCOMPARE(first.data(RouteModel::TotalRole).toInt(), 35);
    QCOMPARE(model.byId(7).value(QStringLiteral("totalMs")).toInt(), 35);
    QCOMPARE(model.index(2).data(RouteModel::FlagRole).toString(), QStringLiteral("cl"));

    // The model answers to its own roles and gives an invalid value for the standard display role.
    QVERIFY(!first.data(Qt::DisplayRole).isValid());
    // Row 3 lies just past the end, the next line uses an invalid index, and the one after it asks
    // for a second column. Each must yield an invalid value.
    QVERIFY(!model.index(3).data(RouteModel::IdRole).isValid());
    QVERIFY(!model.data(QModelIndex(), RouteModel::IdRole).isValid());
    QVERIFY(!model.index(0, 1).data(RouteModel::IdRole).isValid());
    QVERIFY(model.get(-1).isEmpty());
    QVERIFY(model.get(3).isEmpty());
    // The list is flat: an entry has no children, so a valid parent gives 0 and not the number of
    // relays.
    QCOMPARE(model.rowCount(first), 0);

    QVERIFY(m_language.use(QStringLiteral("en")));
    // The label is worked out when it is read. Nothing was reloaded between the language change
    // and this line.
    QCOMPARE(first.data(RouteModel::RegionLabelRole).toString(), QStringLiteral("South America"));
}

void RouteModelTest::oddServerMembers_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QVariantMap>("expected");

    // What a relay looks like when no member can be used: 0 for numbers, empty for texts, -1 for
    // the three times.
    const QVariantMap blank{{"id", 0},        {"city", ""},    {"country", ""}, {"region", ""},
                            {"host", ""},     {"udpPort", 0},  {"httpPort", 0}, {"pingMs", -1},
                            {"legMs", -1},    {"totalMs", -1}, {"flag", ""},    {"regionLabel", ""}};
    QVariantMap named = blank;
    named.insert("id", 3);
    named.insert("host", "<b>relay</b>");
    named.insert("udpPort", 70000);

    // Even an element that is no object becomes a row, so the rows match the elements of the reply
    // one to one.
    QTest::newRow("not an object") << QByteArray("42") << blank;
    QTest::newRow("null") << QByteArray("null") << blank;
    QTest::newRow("empty object") << QByteArray("{}") << blank;
    QTest::newRow("null members")
        << QByteArray(R"({"id": null, "city": null, "country": null, "host": null, "udp_port": null})") << blank;
    // Text is not converted: "3" gives 0 and not 3.
    QTest::newRow("numbers as text")
        << QByteArray(R"({"id": "3", "udp_port": "40003", "http_port": "80"})") << blank;
    // 3.5 is not rounded, and 1e12 does not fit an int in either direction. All three give 0
    // instead of a cut value.
    QTest::newRow("fractions and overflow")
        << QByteArray(R"({"id": 3.5, "udp_port": 1e12, "http_port": -1e12})") << blank;
    QTest::newRow("text as numbers and lists")
        << QByteArray(R"({"city": 7, "country": ["BR"], "region": {"a": 1}, "host": true})") << blank;
    // Nothing is validated: what the service sends is what the pages show, as text.
    QTest::newRow("unchecked values")
        << QByteArray(R"({"id": 3, "host": "<b>relay</b>", "udp_port": 70000})") << named;
}

void RouteModelTest::oddServerMembers()
{
    QFETCH(QByteArray, item);
    QFETCH(QVariantMap, expected);

    // A good relay follows the odd element, which shows that the odd one does not end the reading
    // of the list.
    const QByteArray body = "{\"servers\": [" + item + R"(, {"id": 9, "host": "relay9.test"}]})";
    m_rig->server().script("GET", RouteListRig::ServersPath,
                           ScriptedReply::raw(200, body, "application/json"), ServiceStandIn::Repeat::Once);
    RouteModel& model = m_rig->model();
    model.reload();
    QVERIFY(m_rig->settle());
    QCOMPARE(model.count(), 2);
    QCOMPARE(model.get(0), expected);
    QCOMPARE(model.get(1).value(QStringLiteral("id")).toInt(), 9);
}

void RouteModelTest::failedRepliesKeepTheList_data()
{
    QTest::addColumn<ScriptedReply>("reply");

    QTest::newRow("server error") << ScriptedReply::error(500, QStringLiteral("internal"));
    QTest::newRow("signed out") << ScriptedReply::error(401, QStringLiteral("unauthorized"));
    // The body holds a well-formed empty list. Taking it in spite of the status would empty the
    // model.
    QTest::newRow("redirect") << ScriptedReply::json(302, QJsonObject{{"servers", QJsonArray()}});
    // Here there is no status at all, so the failure has to be seen from the connection itself.
    QTest::newRow("connection dropped") << ScriptedReply::closeWithoutReply();
}

void RouteModelTest::failedRepliesKeepTheList()
{
    QFETCH(ScriptedReply, reply);

    RouteModel& model = m_rig->model();
    QVERIFY(m_rig->load(threeRelays()));
    // A ping on record shows whether the measurements survive along with the rows.
    model.setPing(8, 12);
    const int revision = model.revision();
    SignalLog log(model);
    // The failing answer repeats, so a further request would not be given a good list.
    m_rig->server().script("GET", RouteListRig::ServersPath, reply, ServiceStandIn::Repeat::Always);
    model.reload();
    QVERIFY(m_rig->settle());

    // Not even "refreshed" is raised: a failed reply leaves no trace in the signals.
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(model.count(), 3);
    QCOMPARE(model.byId(8).value(QStringLiteral("pingMs")).toInt(), 12);
    QCOMPARE(model.revision(), revision);
}

// A reply with status 200 counts as usable whatever its body is. Without a "servers" array it
// stands for an empty list, in contrast to the failures above, which keep the old one.
void RouteModelTest::usableReplyWithoutListEmptiesIt()
{
    RouteModel& model = m_rig->model();
    QVERIFY(m_rig->load(threeRelays()));
    model.setPing(8, 12);
    SignalLog log(model);

    // In order: a member of the wrong type, a missing member, an array at the top, text that is
    // not JSON, and an empty body.
    const QList<QByteArray> bodies{R"({"servers": {"id": 7}})", R"({"relays": []})", "[1, 2]", "not json", ""};
    for (const QByteArray& body : bodies) {
        // The previous round emptied the model, so it is filled again to show that each body
        // empties it on its own.
        QVERIFY(m_rig->load(threeRelays()));
        log.take();
        m_rig->server().script("GET", RouteListRig::ServersPath, ScriptedReply::raw(200, body, "application/json"),
                               ServiceStandIn::Repeat::Once);
        model.reload();
        QVERIFY(m_rig->settle());
        QCOMPARE(model.count(), 0);
        // Loaded with no rows differs from not loaded yet, where the flag is false.
        QVERIFY(model.isLoaded());
        // There is no "best" here, because the list just loaded had no measurements and the best
        // relay was already -1.
        QCOMPARE(log.take(), (QStringList{"reset", "loaded", "count", "timings", "refreshed"}));
    }
}

void RouteModelTest::modelGoneBeforeTheReply()
{
    // This test ends the model before cleanup() runs, so the tester has to leave it earlier than
    // usual.
    m_tester.reset();
    m_rig->tunnel().setRelays(threeRelays());
    // The delay keeps the reply open until after the model is destroyed below.
    m_rig->server().script("GET", RouteListRig::ServersPath,
                           ScriptedReply::json(200, QJsonObject{{"servers", QJsonArray()}})
                               .withDelay(std::chrono::milliseconds(100)),
                           ServiceStandIn::Repeat::Once);
    m_rig->model().reload();
    // Ends the model through the rig's own pointer, which is null from here on, so model() must
    // not be called again in this test.
    m_rig->modelSlot().reset();
    // Waits until the late reply has been dealt with. It must find nothing to update and must not
    // touch the destroyed model.
    QVERIFY(m_rig->settle());
}

void RouteModelTest::routeLabels_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("label");

    // The dot stands between two parts and is left out as soon as one is missing, as the next two
    // rows show.
    QTest::newRow("city and country") << 7 << QStringLiteral("São Paulo · Brasil");
    QTest::newRow("no country") << 8 << QStringLiteral("Miami");
    QTest::newRow("no city") << 9 << QStringLiteral("CL");
    QTest::newRow("neither") << 10 << QString();
    QTest::newRow("unknown id") << 11 << QString();
}

void RouteModelTest::routeLabels()
{
    QFETCH(int, id);
    QFETCH(QString, label);

    QList<Relay> relays = threeRelays();
    // Relay 10 is listed without city or country, while 11 is not listed at all. Both give an
    // empty label, for different reasons.
    relays << RouteListRig::relay(10, QString(), QString());
    QVERIFY(m_rig->load(relays));
    QCOMPARE(m_rig->model().routeLabel(id), label);
}

void RouteModelTest::pingSignals()
{
    RouteModel& model = m_rig->model();
    QVERIFY(m_rig->load(threeRelays()));
    SignalLog log(model);

    model.setPing(8, 40);
    // Relay 8 is in row 1, and just that row is announced. The total is named too, as it is
    // computed from the ping.
    QCOMPARE(log.take(), (QStringList{"data 1-1 " + PingAndTotal, "timings", "best"}));
    QCOMPARE(model.bestId(), 8);
    // The same value again is stored and signalled, but the best stays.
    model.setPing(8, 40);
    QCOMPARE(log.take(), (QStringList{"data 1-1 " + PingAndTotal, "timings"}));
    model.setPing(9, 10);
    QCOMPARE(log.take(), (QStringList{"data 2-2 " + PingAndTotal, "timings", "best"}));
    QCOMPARE(model.bestId(), 9);
    // A failed measurement is stored as -1 as well.
    model.setPing(9, -1);
    // Relay 9 loses its 10 ms, so the best goes back to relay 8 with 40.
    QCOMPARE(log.take(), (QStringList{"data 2-2 " + PingAndTotal, "timings", "best"}));
    QCOMPARE(model.bestId(), 8);
    QCOMPARE(model.byId(9).value(QStringLiteral("pingMs")).toInt(), -1);

    model.setPing(99, 5);
    QCOMPARE(log.take(), QStringList());
    // One step for the load and one for each of the four pings to listed relays, the repeated one
    // included. The ping to 99 does not count.
    QCOMPARE(model.revision(), 5);
    // Relay 9 is left out: a failed measurement is not passed on as a time of -1.
    QCOMPARE(model.pingById(), (QHash<int, int>{{8, 40}}));
}

void RouteModelTest::legSignals()
{
    RouteModel& model = m_rig->model();
    QVERIFY(m_rig->load(threeRelays()));
    model.setPing(7, 50);
    model.setPing(8, 20);
    QCOMPARE(model.bestId(), 8);
    SignalLog log(model);

    // The first leg switches the ranking to totals: the fastest relay by ping
    // has none, so the one with a total wins.
    model.setLegs({{7, 5}});
    // One range covers all rows although a single leg came in, because the legs are replaced as a
    // set.
    QCOMPARE(log.take(), (QStringList{"data 0-2 " + LegAndTotal, "timings", "best"}));
    QVERIFY(model.isRankedByTotal());
    // Relay 7 has 50 + 5 = 55. Relay 8 has a ping of 20 but no total, and totals are what counts
    // now.
    QCOMPARE(model.bestId(), 7);

    const int revision = model.revision();
    // Relay 1234 is not listed, so the legs that matter are the same as before and nothing is
    // raised. This differs from setPing(), which announces a repeated value.
    model.setLegs({{7, 5}, {1234, 9}});
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(model.revision(), revision);

    model.setLegs({{7, 5}, {8, 10}});
    QCOMPARE(log.take(), (QStringList{"data 0-2 " + LegAndTotal, "timings", "best"}));
    // 20 + 10 = 30 now beats the 55 of relay 7.
    QCOMPARE(model.bestId(), 8);

    model.setLegs({});
    // The best relay is 8 before and after, yet "best" is raised, as the ranking went from totals
    // back to pings.
    QCOMPARE(log.take(), (QStringList{"data 0-2 " + LegAndTotal, "timings", "best"}));
    QVERIFY(!model.isRankedByTotal());
    QCOMPARE(model.bestId(), 8);
    for (const RouteTiming& timing : model.timings())
        QCOMPARE(timing.legMs, -1);
}

void RouteModelTest::resetPingsKeepsLegs()
{
    RouteModel& model = m_rig->model();
    QVERIFY(m_rig->load(threeRelays()));
    model.setPing(7, 50);
    model.setPing(9, 30);
    // Relay 7 gets a total of 55. Relay 8 has a leg without a ping and relay 9 a ping without a
    // leg, so the reset meets all three cases.
    model.setLegs({{7, 5}, {8, 6}});
    SignalLog log(model);

    model.resetPings();
    QCOMPARE(log.take(), (QStringList{"data 0-2 " + PingAndTotal, "timings", "best"}));
    QCOMPARE(model.bestId(), -1);
    // The legs remain, but without pings there is no total left to rank by.
    QVERIFY(!model.isRankedByTotal());
    QCOMPARE(model.pingById(), (QHash<int, int>{}));
    QCOMPARE(model.byId(7).value(QStringLiteral("legMs")).toInt(), 5);
    QCOMPARE(model.byId(8).value(QStringLiteral("legMs")).toInt(), 6);
    QCOMPARE(model.index(0).data(RouteModel::TotalRole).toInt(), -1);
}

void RouteModelTest::rankingFollowsTheMeasurements()
{
    RouteModel& model = m_rig->model();
    QList<Relay> relays = threeRelays();
    relays << RouteListRig::relay(10, QStringLiteral("Lima"), QStringLiteral("Peru"));
    QVERIFY(m_rig->load(relays));

    // With nothing measured the ranking keeps the order of the list.
    QCOMPARE(idsOf(model.ranked()), (QList<int>{7, 8, 9, 10}));
    QCOMPARE(shownOf(model.ranked()), (QList<int>{-1, -1, -1, -1}));

    model.setPing(9, 30);
    model.setPing(10, 20);
    QCOMPARE(idsOf(model.ranked()), (QList<int>{10, 9, 7, 8}));
    QCOMPARE(shownOf(model.ranked()), (QList<int>{20, 30, -1, -1}));

    // Totals first, then pings without a leg, then the rest in list order.
    model.setPing(8, 40);
    // Relay 8 now has 40 + 1 = 41 and relay 9 has 30 + 30 = 60. Relay 10 has a ping but no leg,
    // and relay 7 a leg but no ping.
    model.setLegs({{8, 1}, {9, 30}, {7, 2}});
    QCOMPARE(idsOf(model.ranked()), (QList<int>{8, 9, 10, 7}));
    // Once totals rank, the time shown is the total. Relay 10 therefore shows -1 and comes after
    // both totals, although its ping of 20 is the lowest.
    QCOMPARE(shownOf(model.ranked()), (QList<int>{41, 60, -1, -1}));
    const QVariantMap top = model.ranked().first().toMap();
    QCOMPARE(top.value(QStringLiteral("city")).toString(), QStringLiteral("Miami"));
    QCOMPARE(top.value(QStringLiteral("totalMs")).toInt(), 41);
    // The pings are reported without regard to the legs, and relay 7 is absent since it has none.
    QCOMPARE(model.pingById(), (QHash<int, int>{{8, 40}, {9, 30}, {10, 20}}));
}

void RouteModelTest::duplicateIdsAnswerWithTheFirstRow()
{
    RouteModel& model = m_rig->model();
    QVERIFY(m_rig->load({RouteListRig::relay(5, QStringLiteral("Lima"), QStringLiteral("Peru")),
                         RouteListRig::relay(6, QStringLiteral("Bogotá"), QStringLiteral("Colômbia")),
                         RouteListRig::relay(5, QStringLiteral("Quito"), QStringLiteral("Equador"))}));
    SignalLog log(model);

    QCOMPARE(model.rowOf(5), 0);
    QCOMPARE(model.byId(5).value(QStringLiteral("city")).toString(), QStringLiteral("Lima"));
    model.setPing(5, 9);
    // Just the first row is announced, not each row that has the id.
    QCOMPARE(log.take().first(), "data 0-0 " + PingAndTotal);
    QCOMPARE(model.index(2).data(RouteModel::PingRole).toInt(), -1);
    // The third place belongs to the row of Quito, but its map is looked up by id and so shows
    // Lima, the first row with that id.
    QCOMPARE(valuesOf(model.ranked(), QStringLiteral("city")), (QStringList{"Lima", "Bogotá", "Lima"}));
}

void RouteModelTest::upcomingPlaces_data()
{
    QTest::addColumn<QList<Relay>>("relays");
    QTest::addColumn<QStringList>("flags");

    // The order is part of the test: the translation test below relies on "us" at 0, "mx" at 5 and
    // "ae" at 16.
    const QStringList all{"us", "cl", "ar", "co", "pe", "mx", "ca", "pt", "es",
                          "de", "gb", "fr", "jp", "sg", "au", "za", "ae"};
    QStringList withoutChile = all;
    withoutChile.removeAll(QStringLiteral("cl"));
    QStringList europeServed = all;
    // The five relays below serve four of these places. Atlantis matches none, so 13 of the 17
    // remain.
    for (const char* code : {"de", "gb", "us", "ae"})
        europeServed.removeAll(QString::fromLatin1(code));

    QTest::newRow("no relays") << QList<Relay>() << all;
    // Brazil is not among the upcoming places to begin with, so just Chile drops out, recognised
    // by its name while Brazil is given as a code.
    QTest::newRow("Brazil and Chile")
        << QList<Relay>{RouteListRig::relay(1, QStringLiteral("São Paulo"), QStringLiteral("br")),
                        RouteListRig::relay(2, QStringLiteral("Santiago"), QStringLiteral("Chile"))}
        << withoutChile;
    // Codes and names in either language, any case, with or without accents.
    QTest::newRow("names and codes")
        << QList<Relay>{RouteListRig::relay(1, QString(), QStringLiteral("ALEMANHA")),
                        RouteListRig::relay(2, QString(), QStringLiteral("United Kingdom")),
                        RouteListRig::relay(3, QString(), QStringLiteral("US")),
                        RouteListRig::relay(4, QString(), QStringLiteral("emirados arabes unidos")),
                        RouteListRig::relay(5, QString(), QStringLiteral("Atlantis"))}
        << europeServed;
}

void RouteModelTest::upcomingPlaces()
{
    QFETCH(QList<Relay>, relays);
    QFETCH(QStringList, flags);

    QVERIFY(m_rig->load(relays));
    const QVariantList places = m_rig->model().upcoming();
    // Comparing the whole list checks both which places remain and that their order is kept.
    QCOMPARE(valuesOf(places, QStringLiteral("flag")), flags);
    const QVariantMap first = places.first().toMap();
    // A QVariantMap returns its keys sorted, so this is no statement about the order of insertion.
    // A place has no id, address or times, because it is not a relay yet.
    QCOMPARE(first.keys(), (QStringList{"city", "country", "flag", "regionLabel"}));
}

void RouteModelTest::upcomingPlacesAreTranslated_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("mexico");
    QTest::addColumn<QStringList>("last");

    // country, city, region label
    QTest::newRow("pt") << QStringLiteral("pt")
                        << QStringList{"Estados Unidos", "Miami", "América do Norte"}
                        << QStringList{"México", "Cidade do México", "América do Norte"}
                        << QStringList{"Emirados Árabes Unidos", "Dubai", "Oriente Médio"};
    QTest::newRow("en") << QStringLiteral("en")
                        << QStringList{"United States", "Miami", "North America"}
                        << QStringList{"Mexico", "Mexico City", "North America"}
                        << QStringList{"United Arab Emirates", "Dubai", "Middle East"};
    QTest::newRow("es") << QStringLiteral("es")
                        << QStringList{"Estados Unidos", "Miami", "Norteamérica"}
                        << QStringList{"México", "Ciudad de México", "Norteamérica"}
                        << QStringList{"Emiratos Árabes Unidos", "Dubái", "Oriente Medio"};
}

void RouteModelTest::upcomingPlacesAreTranslated()
{
    QFETCH(QString, language);
    QFETCH(QStringList, first);
    QFETCH(QStringList, mexico);
    QFETCH(QStringList, last);

    // The language has to be set first, as the names are fixed in the maps that upcoming()
    // returns. No relays are loaded, so all 17 places are there and the positions below hold.
    QVERIFY(m_language.use(language));
    const QVariantList places = m_rig->model().upcoming();
    // Puts the texts in the order the table uses: country, city, region label.
    const auto place = [&places](int row) {
        const QVariantMap map = places.at(row).toMap();
        return QStringList{map.value("country").toString(), map.value("city").toString(),
                           map.value("regionLabel").toString()};
    };
    QCOMPARE(place(0), first);
    // Mexico is checked because its country and its city are both written differently from one
    // language to another.
    QCOMPARE(place(5), mexico);
    QCOMPARE(place(16), last);
    // The flags stay the codes whatever the language.
    QCOMPARE(places.at(5).toMap().value("flag").toString(), QStringLiteral("mx"));
}

QUORVEL_SANDBOXED_TEST_MAIN(RouteModelTest, QCoreApplication)
#include "tst_routemodel.moc"

// The server the relays measure toward and their legs to it: the game's key,
// the order live, last, region, the remembered servers in the settings, every
// candidate failing, the leg cache on a clock the test moves, the hint and
// the summary texts. Relays are relay stand-ins' probe ports on loopback with
// tickets from the service stand-in; region hosts resolve from a script.
#include "TicketRig.h"

#include "ManualAppClock.h"
#include "RelayProbeServer.h"
#include "ScriptedHostResolver.h"
#include "ShippedLanguage.h"
#include "gameserver/GameRegions.h"
#include "gameserver/GameTarget.h"
#include "relays/RouteModel.h"
#include "service/DebugReporter.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <memory>

namespace {

using Relay = TunnelEndpoints::Relay;

// Handed to the target in makeTarget. It ends the probes of a relay that stays silent, so it must
// stay far below the 15000 ms that settle waits.
constexpr int ProbeLimitMs = 500;
const QString LiveServer = QStringLiteral("203.0.113.7:27015");
const QString OtherServer = QStringLiteral("203.0.113.8:27016");
// The São Paulo region's endpoint, as the script resolves it.
const QString SaoHost = QStringLiteral("sao.region.test");
// From a range reserved for documentation, which the target nevertheless takes as public; private
// answers are covered in regionsWithoutPublicAddress.
const QString SaoIp = QStringLiteral("198.51.100.20");
const QString SaoAddress = SaoIp + QStringLiteral(":443");
const QString SaoLabel = QStringLiteral("Brasil · São Paulo");
const QString UnknownGame = QStringLiteral("Minha Página Ação 2");
// Without a profile the key is the name in lower case with a dash for each blank or non-ASCII
// letter. Runs are not merged: "Ação" gives "a--o", one dash for ç and one for ã.
const QString UnknownKey = QStringLiteral("minha-p-gina-a--o-2");

// The program's regions with endpoints of the test's own, so that nothing
// resolves the real hosts.
QList<GameRegion> testRegions()
{
    QList<GameRegion> regions = gameRegions();
    // The key "sao" gives SaoHost and "scl" gives the host that nearestRelayMoves scripts. A
    // region whose name is not in the script has no address set up by these tests.
    for (GameRegion& region : regions)
        region.pingEndpoint = region.key + QStringLiteral(".region.test");
    return regions;
}

// One list per game, newest first, with entries of the form "address:port|wall clock in ms".
QString settingsKey(const QString& gameKey)
{
    return QStringLiteral("gameTarget/servers/") + gameKey;
}

// How a misbehaving relay answers.
enum class Misbehaviour { NotANumber, Negative, AboveLimit, Array, RefusedTwice, Failing, Silent };

} // namespace

// Lets QTest::addColumn and QFETCH carry the enum in a QVariant. The macro specialises a template
// of Qt's, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Misbehaviour)

class GameTargetTest : public QObject {
    Q_OBJECT

public:
    explicit GameTargetTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    // QtTest runs init and cleanup around each test function and each of its data rows, so no
    // relay, setting or cached leg carries over from one row to the next.
    void init();
    void cleanup();

    // QtTest pairs a table with its test by the _data suffix; renaming one without the other
    // leaves the test without its rows.
    void gameKeys_data();
    void gameKeys();
    void liveThenLastThenRegion();
    void rememberedServers();
    void junkRememberedServers();
    void liveServerChecks_data();
    void liveServerChecks();
    void everyCandidateFailing_data();
    void everyCandidateFailing();
    void regionsWithoutPublicAddress_data();
    void regionsWithoutPublicAddress();
    void lateLookupIsIgnored();
    void summaryWhileTheRegionIsLookedUp();
    void reprobingTheSameRegionKeepsTheLegs_data();
    void reprobingTheSameRegionKeepsTheLegs();
    void nearestRelayMoves_data();
    void nearestRelayMoves();
    void destroyedWhileProbing();
    void legCache();
    void oneProbePerLegInFlight();
    void relaysWithoutProbePort();
    void hint_data();
    void hint();
    void sessionEndClearsTheHint();
    void summaries_data();
    void summaries();
    void retranslation();

private:
    // Relays 1..count on loopback, each with its probe stand-in, the ping of
    // relay i being 10 * i; relay 1 is in São Paulo.
    void loadRelays(int count, bool withProbePorts = true);
    void makeTarget();
    // Every probe answered and the run done.
    bool settle();
    int probeCount() const;
    QList<QJsonObject> events(const QString& kind) const;
    QHash<int, int> legs() const;

    // Only a reference, so the sandbox has to outlive the test object.
    const SettingsSandbox& m_sandbox;
    ManualAppClock m_clock;
    std::unique_ptr<TicketRig> m_rig;
    std::unique_ptr<RouteModel> m_routes;
    // A std::map because its values can be move-only, and because it is keyed by relay id, so
    // tests write m_relays[1] for relay 1.
    std::map<int, std::unique_ptr<RelayProbeServer>> m_relays;
    // Shared with the resolver inside the target, so that a test can still change answers, hold
    // lookups and release them after the target has taken the resolver over.
    std::shared_ptr<ScriptedHostResolver::Script> m_lookups;
    std::unique_ptr<DebugReporter> m_reporter;
    std::unique_ptr<GameTarget> m_target;
};

// The target is not built here: a test first sets up its relays, lookups and stored settings and
// then calls makeTarget.
void GameTargetTest::init()
{
    // Remembered servers live in the settings; one left by an earlier row would turn up as a
    // "last" candidate ahead of the region.
    QSettings().clear();
    m_rig = std::make_unique<TicketRig>(m_sandbox);
    m_routes = std::make_unique<RouteModel>(&m_rig->client());
    m_lookups = std::make_shared<ScriptedHostResolver::Script>();
    m_lookups->answers.insert(SaoHost, {QHostAddress(SaoIp)});
    // The target is never given the reporter, yet its events land in this one's queue. A test can
    // therefore swap the reporter in mid-run to start from an empty queue.
    m_reporter = std::make_unique<DebugReporter>(nullptr, m_clock);
}

void GameTargetTest::cleanup()
{
    // The order matters: the target holds plain pointers to the routes and to the rig's manager,
    // and the routes hold one to the rig's client. Users go before what they use, the rig last.
    // Resetting a target that was never made does nothing.
    m_target.reset();
    m_reporter.reset();
    m_routes.reset();
    m_relays.clear();
    m_rig.reset();
}

void GameTargetTest::loadRelays(int count, bool withProbePorts)
{
    QList<Relay> table;
    for (int id = 1; id <= count; ++id) {
        auto relay = std::make_unique<RelayProbeServer>(m_rig->tunnel().mint(), quint32(4000 + id));
        const int httpPort = withProbePorts ? relay->port() : 0;
        // Country and city decide the region: relay 1 leads to "sao", the others to "scl".
        table.append({id, quint32(4000 + id), QStringLiteral("127.0.0.1"), 40000 + id, 41000 + id, httpPort,
                      QStringLiteral("sa"), id == 1 ? QStringLiteral("Brasil") : QStringLiteral("Chile"),
                      id == 1 ? QStringLiteral("São Paulo") : QStringLiteral("Santiago")});
        m_relays[id] = std::move(relay);
    }
    // The table has to be in place before the reload asks for it, and the reload finished before
    // the pings are set, as those go to routes by id. With pings 10, 20, ... relay 1 is the
    // nearest until a test changes that.
    m_rig->tunnel().setRelays(table);
    m_routes->reload();
    QVERIFY(m_rig->settle());
    QCOMPARE(m_routes->count(), count);
    for (int id = 1; id <= count; ++id)
        m_routes->setPing(id, 10 * id);
}

// Calling this again replaces the target while settings, relays and clock stay, which is how a
// test plays a second run of the program.
void GameTargetTest::makeTarget()
{
    GameTargetSeams seams;
    seams.resolver = std::make_unique<ScriptedHostResolver>(m_lookups);
    seams.probeLimitMs = ProbeLimitMs;
    m_target = std::make_unique<GameTarget>(m_routes.get(), &m_rig->manager(), m_clock, testRegions(),
                                            std::move(seams));
}

// Works only once probing has begun, since an idle target passes at once. That holds for the
// callers because setGame, setLiveServer and refreshed start the run before they return. The rig
// is waited for second, as its requests can outlast the target's run; a timeout of the first wait
// gives false without trying the second.
bool GameTargetTest::settle()
{
    return QTest::qWaitFor([this] { return !m_target->isProbing(); }, 15000) && m_rig->settle();
}

int GameTargetTest::probeCount() const
{
    // Counts what reached the relays, answered or not: a probe that got a 502 or no reply at all
    // is included, one served from the leg cache is not.
    int count = 0;
    for (const auto& [id, relay] : m_relays)
        count += int(relay->probes().size());
    return count;
}

QList<QJsonObject> GameTargetTest::events(const QString& kind) const
{
    // Keeps the order of the queue, so last() is the newest event of that kind, and returns just
    // the "data" part of each.
    QList<QJsonObject> found;
    for (const QJsonValue& event : m_reporter->queuedEvents()) {
        const QJsonObject object = event.toObject();
        if (object.value(QStringLiteral("kind")).toString() == kind)
            found.append(object.value(QStringLiteral("data")).toObject());
    }
    return found;
}

QHash<int, int> GameTargetTest::legs() const
{
    // A negative legMs means that the route has no leg. Such routes are left out, so an empty
    // result means that no relay has a measured leg.
    QHash<int, int> found;
    for (const RouteTiming& timing : m_routes->timings())
        if (timing.legMs >= 0)
            found.insert(timing.routeId, timing.legMs);
    return found;
}

void GameTargetTest::gameKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");

    QTest::newRow("no profile") << UnknownGame << UnknownKey;
    // Blanks at the ends are cut before the dashes are put in; otherwise the key would be
    // "--jogo-x--".
    QTest::newRow("blanks around") << QStringLiteral("  Jogo X  ") << QStringLiteral("jogo-x");
    // The key comes from the game's profile; the rule for unknown names would have given
    // "counter-strike-2".
    QTest::newRow("profile name") << QStringLiteral("Counter-Strike 2") << QStringLiteral("cs2");
    QTest::newRow("nothing") << QString() << QString();
}

void GameTargetTest::gameKeys()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    makeTarget();
    QSignalSpy changed(m_target.get(), &GameTarget::gameChanged);

    m_target->setGame(name);
    QCOMPARE(m_target->gameKey(), key);
    QCOMPARE(m_target->hasGame(), !key.isEmpty());
    // The target starts without a game, so setting an empty name is no change and sends no signal.
    QCOMPARE(changed.size(), key.isEmpty() ? 0 : 1);
    // The same name again must stay quiet.
    m_target->setGame(name);
    QCOMPARE(changed.size(), key.isEmpty() ? 0 : 1);
}

void GameTargetTest::liveThenLastThenRegion()
{
    loadRelays(2);
    // The times differ per target so that the legs alone tell which one was measured: 5 can only
    // be the region, 30 and 12 only the live server.
    m_relays[1]->setRtt("203.0.113.7", 27015, 30);
    m_relays[2]->setRtt("203.0.113.7", 27015, 12);
    // Relay 2 gets no time for the region and answers 502. One leg is enough for a candidate to
    // win, so the region is still taken, with relay 1 alone in the legs.
    m_relays[1]->setRtt(SaoIp.toStdString(), 443, 5);
    makeTarget();

    // Only the region, after a lookup.
    m_target->setGame(UnknownGame);
    // Probing already counts as running while the region's name is being looked up, before any
    // relay is asked.
    QVERIFY(m_target->isProbing());
    QVERIFY(settle());
    QCOMPARE(m_lookups->asked, QStringList{SaoHost});
    QCOMPARE(m_target->source(), QStringLiteral("region"));
    QCOMPARE(m_target->address(), SaoAddress);
    QCOMPARE(legs(), (QHash<int, int>{{1, 5}}));

    // The live server goes first and is remembered.
    m_target->setLiveServer(QStringLiteral(" 203.0.113.7:27015 "));
    QCOMPARE(m_target->liveServer(), LiveServer);
    QVERIFY(settle());
    QCOMPARE(m_target->source(), QStringLiteral("live"));
    QCOMPARE(m_target->address(), LiveServer);
    QCOMPARE(legs(), (QHash<int, int>{{1, 30}, {2, 12}}));
    // The manual clock has not moved since the server was set, so its present wall time is the
    // stored one.
    QCOMPARE(QSettings().value(settingsKey(UnknownKey)).toStringList(),
             QStringList{LiveServer + QStringLiteral("|") + QString::number(m_clock.wallMs())});
    // The region's run queued an event of the same kind earlier, hence last().
    const QJsonObject legsEvent = events(QStringLiteral("route.legs")).last();
    QCOMPARE(legsEvent.value(QStringLiteral("target")).toString(), LiveServer);
    QCOMPARE(legsEvent.value(QStringLiteral("source")).toString(), QStringLiteral("live"));
    QCOMPARE(legsEvent.value(QStringLiteral("asked")).toInt(), 2);
    QCOMPARE(legsEvent.value(QStringLiteral("legs")).toObject(),
             (QJsonObject{{QStringLiteral("1"), 30}, {QStringLiteral("2"), 12}}));

    // Gone live: the remembered one, without asking the relays again.
    const int probes = probeCount();
    // An empty endpoint means that the live server is gone.
    m_target->setLiveServer(QString());
    QVERIFY(settle());
    QCOMPARE(m_target->source(), QStringLiteral("last"));
    QCOMPARE(m_target->address(), LiveServer);
    QCOMPARE(m_target->summary(), QStringLiteral("Último servidor visto neste jogo: ") + LiveServer);
    // The remembered address is the one just measured and the clock stands still, so its legs come
    // from the cache.
    QCOMPARE(probeCount(), probes);

    // Another program run remembers it too.
    makeTarget();
    m_target->setGame(UnknownGame);
    QVERIFY(settle());
    QCOMPARE(m_target->source(), QStringLiteral("last"));
    QCOMPARE(m_target->recentServers().size(), 1);
}

void GameTargetTest::rememberedServers()
{
    // No relays are loaded: remembering happens inside setLiveServer and does not wait for a
    // measurement, so this test needs no settle.
    makeTarget();
    m_target->setGame(UnknownGame);
    QSignalSpy recent(m_target.get(), &GameTarget::recentChanged);
    for (int last = 1; last <= 6; ++last) {
        m_clock.advanceMs(1000);
        m_target->setLiveServer(QStringLiteral("203.0.113.%1:3074").arg(last));
    }
    QCOMPARE(recent.size(), 6);

    auto addresses = [this] {
        QStringList list;
        for (const QVariant& item : m_target->recentServers())
            list.append(item.toMap().value(QStringLiteral("address")).toString());
        return list;
    };
    QCOMPARE(addresses(), (QStringList{"203.0.113.6:3074", "203.0.113.5:3074", "203.0.113.4:3074",
                                       "203.0.113.3:3074", "203.0.113.2:3074"}));

    // A known one moves to the front with a new time; web ports are not kept.
    m_clock.advanceMs(5000);
    // From 6, 5, 4, 3, 2 the known server 3 moves up to give 3, 6, 5, 4, 2. It is not entered
    // twice, so nothing drops out.
    m_target->setLiveServer(QStringLiteral("203.0.113.3:3074"));
    m_target->setLiveServer(QStringLiteral("203.0.113.9:443"));
    m_target->setLiveServer(QStringLiteral("203.0.113.9:80"));
    // Ports 443 and 80 are kept out of the list only; such a server is still accepted as the live
    // one.
    QCOMPARE(m_target->source(), QStringLiteral("live"));
    QCOMPARE(addresses(), (QStringList{"203.0.113.3:3074", "203.0.113.6:3074", "203.0.113.5:3074",
                                       "203.0.113.4:3074", "203.0.113.2:3074"}));
    QCOMPARE(m_target->recentServers().first().toMap().value(QStringLiteral("seenAt")).toDouble(),
             double(m_clock.wallMs()));
    const QStringList stored = QSettings().value(settingsKey(UnknownKey)).toStringList();
    QCOMPARE(stored.size(), 5);
    QCOMPARE(stored.first(), QStringLiteral("203.0.113.3:3074|%1").arg(m_clock.wallMs()));

    // Without a game nothing is remembered.
    m_target->setGame(QString());
    // Made after the game is cleared, so that a signal sent by that change itself is not counted.
    QSignalSpy unkept(m_target.get(), &GameTarget::recentChanged);
    m_target->setLiveServer(QStringLiteral("203.0.113.77:3074"));
    QCOMPARE(unkept.size(), 0);
    QCOMPARE(m_target->source(), QStringLiteral("live"));
}

void GameTargetTest::junkRememberedServers()
{
    // A setting of earlier versions, dropped.
    QSettings().setValue(QStringLiteral("gameTarget/region"), QStringLiteral("sao"));
    // Five entries fall out: no address, a private address, a web port, port 0, and the last one
    // for lack of room. A time that is missing or no number does not cost the entry its place; it
    // counts as 0.
    QSettings().setValue(settingsKey(UnknownKey),
                         QStringList{"junk", "10.0.0.5:3074|5", "203.0.113.1:443|6", "203.0.113.2:3074|later",
                                     "203.0.113.3:3074", "203.0.113.4:0|7", "203.0.113.5:3074|8",
                                     "203.0.113.6:3074|9", "203.0.113.7:3074|10", "203.0.113.8:3074|11"});
    makeTarget();
    m_target->setGame(UnknownGame);

    QVariantList expected;
    const QList<std::pair<QString, double>> kept = {
        {"203.0.113.2:3074", 0}, {"203.0.113.3:3074", 0}, {"203.0.113.5:3074", 8},
        {"203.0.113.6:3074", 9}, {"203.0.113.7:3074", 10}};
    for (const auto& [address, seenAt] : kept)
        expected.append(QVariantMap{{"address", address}, {"seenAt", seenAt}});
    // The stored order is kept as it is, not sorted by time: the two entries with time 0 stay in
    // front of the one seen at 10.
    QCOMPARE(m_target->recentServers(), expected);
    QCOMPARE(m_target->source(), QStringLiteral("last"));
    // The first entry of the list is the one tried as the last server.
    QCOMPARE(m_target->address(), QStringLiteral("203.0.113.2:3074"));
    QVERIFY(!QSettings().contains(QStringLiteral("gameTarget/region")));
}

void GameTargetTest::liveServerChecks_data()
{
    QTest::addColumn<QString>("endpoint");
    // Empty means that the endpoint is refused, which leaves no live server and nothing
    // remembered.
    QTest::addColumn<QString>("live");

    QTest::newRow("private") << "10.0.0.5:3074" << "";
    QTest::newRow("loopback") << "127.0.0.1:3074" << "";
    QTest::newRow("name") << "game.example.net:3074" << "";
    QTest::newRow("port 0") << "203.0.113.7:0" << "";
    QTest::newRow("port 70000") << "203.0.113.7:70000" << "";
    QTest::newRow("no port") << "203.0.113.7" << "";
    QTest::newRow("dash") << "-" << "";
    // The address is kept in its parsed form, so two spellings of one server give one entry.
    QTest::newRow("leading zeros") << "203.0.113.007:27015" << "203.0.113.7:27015";
}

void GameTargetTest::liveServerChecks()
{
    QFETCH(QString, endpoint);
    QFETCH(QString, live);
    makeTarget();
    m_target->setGame(UnknownGame);
    m_target->setLiveServer(endpoint);
    QCOMPARE(m_target->liveServer(), live);
    // Without relays there is no nearest one and so no region to fall back on; a refused endpoint
    // leaves the source empty.
    QCOMPARE(m_target->source(), live.isEmpty() ? QString() : QStringLiteral("live"));
    QCOMPARE(m_target->recentServers().size(), live.isEmpty() ? 0 : 1);
}

void GameTargetTest::everyCandidateFailing_data()
{
    QTest::addColumn<Misbehaviour>("misbehaviour");

    QTest::newRow("not a number") << Misbehaviour::NotANumber;
    QTest::newRow("negative") << Misbehaviour::Negative;
    // The relay answers 60001, one above the highest round trip accepted.
    QTest::newRow("above 60000") << Misbehaviour::AboveLimit;
    QTest::newRow("array") << Misbehaviour::Array;
    QTest::newRow("401 twice") << Misbehaviour::RefusedTwice;
    QTest::newRow("error status") << Misbehaviour::Failing;
    QTest::newRow("never") << Misbehaviour::Silent;
}

void GameTargetTest::everyCandidateFailing()
{
    QFETCH(Misbehaviour, misbehaviour);
    loadRelays(2);
    // A leg from an earlier target, to see the legs cleared.
    m_routes->setLegs({{1, 4}});
    for (auto& [id, relay] : m_relays) {
        switch (misbehaviour) {
        case Misbehaviour::NotANumber: relay->setBody(R"({"rttMs": "12"})"); break;
        case Misbehaviour::Negative: relay->setBody(R"({"rttMs": -3})"); break;
        case Misbehaviour::AboveLimit: relay->setBody(R"({"rttMs": 60001})"); break;
        case Misbehaviour::Array: relay->setBody(R"([{"rttMs": 12}])"); break;
        // Two targets with two tries each: the region takes two refusals and the live server two.
        // The second turn of the region asks nobody, as its failure is still cached.
        case Misbehaviour::RefusedTwice: relay->refuseNext(4); break;
        case Misbehaviour::Failing: break; // targets it lacks get 502
        case Misbehaviour::Silent: relay->setSilent(true); break;
        }
    }
    makeTarget();
    m_target->setGame(UnknownGame);
    QVERIFY(settle());
    // The region has already failed once for the game alone. The fresh reporter drops that event,
    // so only the failures of the run with the live server are counted.
    m_reporter = std::make_unique<DebugReporter>(nullptr, m_clock);
    m_target->setLiveServer(LiveServer);
    QVERIFY(settle());

    const QList<QJsonObject> failures = events(QStringLiteral("route.legs_fail"));
    // One event per candidate in the order tried: the live server, then the region, whose failure
    // comes from the cache but is reported all the same.
    QCOMPARE(failures.size(), 2);
    QCOMPARE(failures[0], (QJsonObject{{"target", LiveServer}, {"source", "live"}}));
    // A region is reported by its label, not by the address it resolved to.
    QCOMPARE(failures[1], (QJsonObject{{"target", SaoLabel}, {"source", "region"}}));
    QVERIFY(events(QStringLiteral("route.legs")).isEmpty());
    QCOMPARE(m_target->source(), QString());
    QCOMPARE(m_target->address(), QString());
    QVERIFY(!m_target->isProbing());
    QVERIFY(legs().isEmpty());
    QCOMPARE(m_target->summary(),
             QStringLiteral("Os relays não conseguiram medir até a região %1. Por enquanto vale o ping até o relay.")
                 .arg(SaoLabel));
}

void GameTargetTest::regionsWithoutPublicAddress_data()
{
    QTest::addColumn<QList<QHostAddress>>("answer");

    QTest::newRow("nothing") << QList<QHostAddress>{};
    QTest::newRow("private") << QList<QHostAddress>{QHostAddress(QStringLiteral("192.168.1.9"))};
    QTest::newRow("IPv6 only") << QList<QHostAddress>{QHostAddress(QStringLiteral("2001:db8::1"))};
}

void GameTargetTest::regionsWithoutPublicAddress()
{
    QFETCH(QList<QHostAddress>, answer);
    loadRelays(1);
    // Replaces the answer that init scripted for this host.
    m_lookups->answers.insert(SaoHost, answer);
    makeTarget();
    m_target->setGame(UnknownGame);
    QVERIFY(settle());

    QCOMPARE(events(QStringLiteral("route.legs_fail")).size(), 1);
    QCOMPARE(m_target->source(), QString());
    // A region without a usable address fails before any relay is asked, and is still reported
    // like a failed measurement.
    QCOMPARE(probeCount(), 0);
}

void GameTargetTest::lateLookupIsIgnored()
{
    loadRelays(1);
    m_relays[1]->setRtt("203.0.113.7", 27015, 30);
    m_relays[1]->setRtt(SaoIp.toStdString(), 443, 5);
    // Keeps the region's lookup open, so that the live server replaces the region while its answer
    // is still due.
    m_lookups->held = true;
    makeTarget();
    m_target->setGame(UnknownGame);
    m_target->setLiveServer(LiveServer);
    QVERIFY(settle());
    m_lookups->release();
    // Delivers the late answer; the settle after it gives a probe wrongly started by it time to
    // reach the relay and be counted.
    QCoreApplication::processEvents();
    QVERIFY(m_rig->settle());

    QCOMPARE(m_target->source(), QStringLiteral("live"));
    QCOMPARE(legs(), (QHash<int, int>{{1, 30}}));
    // The one probe is the live server's. A late answer that was acted on would show as a second
    // probe and as leg 5 instead of 30.
    QCOMPARE(m_relays[1]->probes().size(), std::size_t(1));
}

// A lookup that takes its time: the summary already names the region, never
// the game not being selected, as it did before the game came.
void GameTargetTest::summaryWhileTheRegionIsLookedUp()
{
    loadRelays(1);
    m_relays[1]->setRtt(SaoIp.toStdString(), 443, 5);
    m_lookups->held = true;
    makeTarget();
    QCOMPARE(m_target->summary(), QStringLiteral("Selecione um jogo para o app medir as rotas até o servidor dele."));
    m_target->setGame(UnknownGame);
    const QString measuring =
        QStringLiteral("Servidor do jogo ainda não visto: medindo até a região do relay mais próximo (") + SaoLabel
        + QStringLiteral(").");
    QCOMPARE(m_target->summary(), measuring);
    // The source is named as soon as the region is picked, while the address stays empty until the
    // lookup is answered.
    QCOMPARE(m_target->source(), QStringLiteral("region"));
    QCOMPARE(m_target->address(), QString());
    QVERIFY(m_target->isProbing());

    m_lookups->release();
    QVERIFY(settle());
    QCOMPARE(m_target->address(), SaoAddress);
    // The text names the region by its label, so the address coming in does not change it.
    QCOMPARE(m_target->summary(), measuring);
    QCOMPARE(legs(), (QHash<int, int>{{1, 5}}));
}

void GameTargetTest::reprobingTheSameRegionKeepsTheLegs_data()
{
    QTest::addColumn<qint64>("advanceMs");

    QTest::newRow("legs still cached") << qint64(0);
    // A leg counts as too old at exactly this age, not one millisecond later; legCache checks both
    // sides of that limit.
    QTest::newRow("legs measured again") << GameTarget::GoodLegMaxAgeMs;
}

// The region's name is looked up again on every rebuild; while it is, and
// once it resolves to the same address, the relays keep their legs: the
// ranking never falls back to the relays' own pings in between.
void GameTargetTest::reprobingTheSameRegionKeepsTheLegs()
{
    QFETCH(qint64, advanceMs);
    loadRelays(1);
    m_relays[1]->setRtt(SaoIp.toStdString(), 443, 5);
    makeTarget();
    m_target->setGame(UnknownGame);
    QVERIFY(settle());
    QCOMPARE(legs(), (QHash<int, int>{{1, 5}}));

    // Stays true once set. The legs at the end would look right even if they had been lost and
    // measured again in between.
    bool legsLost = false;
    // Ends the connection when the test function returns: the routes live on until cleanup, while
    // the lambda refers to locals. It is declared after legsLost and is therefore destroyed before
    // it.
    const QObject watch;
    connect(m_routes.get(), &RouteModel::timingsChanged, &watch, [&] { legsLost = legsLost || legs().isEmpty(); });
    m_clock.advanceMs(advanceMs);
    m_lookups->held = true;
    // The target rebuilds its candidates on this signal, here without a real reload of the relays.
    Q_EMIT m_routes->refreshed();
    // Shows that the new lookup really is pending, so the check for lost legs covers that gap.
    QCOMPARE(m_target->address(), QString());
    m_lookups->release();
    QVERIFY(settle());

    QCOMPARE(m_target->address(), SaoAddress);
    QCOMPARE(legs(), (QHash<int, int>{{1, 5}}));
    QVERIFY(!legsLost);
}

void GameTargetTest::nearestRelayMoves_data()
{
    QTest::addColumn<QString>("live");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("address");

    QTest::newRow("region follows") << "" << "region" << "198.51.100.21:443";
    QTest::newRow("live stays") << LiveServer << "live" << LiveServer;
}

void GameTargetTest::nearestRelayMoves()
{
    QFETCH(QString, live);
    QFETCH(QString, source);
    QFETCH(QString, address);
    loadRelays(2);
    m_lookups->answers.insert(QStringLiteral("scl.region.test"), {QHostAddress(QStringLiteral("198.51.100.21"))});
    // Both relays can measure all three targets, so which one wins depends on the order of the
    // candidates alone and not on a failure.
    for (auto& [id, relay] : m_relays) {
        relay->setRtt(SaoIp.toStdString(), 443, 5);
        relay->setRtt("198.51.100.21", 443, 6);
        relay->setRtt("203.0.113.7", 27015, 7);
    }
    makeTarget();
    m_target->setGame(UnknownGame);
    m_target->setLiveServer(live);
    QVERIFY(settle());

    // Santiago's relay becomes the nearest.
    m_routes->setPing(1, 90);
    QVERIFY(settle());
    QCOMPARE(m_target->source(), source);
    QCOMPARE(m_target->address(), address);
}

void GameTargetTest::destroyedWhileProbing()
{
    loadRelays(2);
    makeTarget();
    m_target->setGame(UnknownGame);
    m_target->setLiveServer(LiveServer);
    // Makes sure that the target is destroyed in the middle of its work; otherwise the test would
    // pass without showing anything.
    QVERIFY(m_target->isProbing());
    m_target.reset();
    QVERIFY(m_rig->settle());
    // The tickets came for nobody: no probe leaves.
    QTest::qWait(50);
    QCOMPARE(probeCount(), 0);
}

void GameTargetTest::legCache()
{
    loadRelays(2);
    m_relays[1]->setRtt("203.0.113.7", 27015, 30);
    // Relay 2 has no leg to the live server: 502.
    makeTarget();
    m_target->setGame(UnknownGame);
    m_target->setLiveServer(LiveServer);
    QVERIFY(settle());
    QCOMPARE(probeCount(), 2);

    // The probe counts are totals since the start of the test, not the probes of one step.
    struct Step {
        qint64 advanceMs;
        int probesOfRelay1;
        int probesOfRelay2;
    };
    // Each step rebuilds the candidates after moving the clock.
    const QList<Step> steps = {
        {GameTarget::FailedLegMaxAgeMs - 1, 1, 1},
        {1, 1, 2},
        {GameTarget::GoodLegMaxAgeMs - GameTarget::FailedLegMaxAgeMs - 1, 1, 3},
        {1, 2, 3},
    };
    // With F for the failed age and G for the good one, the steps land at F-1, F, G-1 and G. At F
    // relay 2 is asked again; at G-1 its failure, renewed at F, is too old once more while relay
    // 1's leg still holds; at G relay 1 is asked. This needs G to be at least 2F+1.
    for (const Step& step : steps) {
        m_clock.advanceMs(step.advanceMs);
        Q_EMIT m_routes->refreshed();
        QVERIFY(settle());
        QCOMPARE(m_relays[1]->probes().size(), std::size_t(step.probesOfRelay1));
        QCOMPARE(m_relays[2]->probes().size(), std::size_t(step.probesOfRelay2));
        QCOMPARE(m_target->source(), QStringLiteral("live"));
        // Relay 2 failing again leaves relay 1's leg alone, and that one leg keeps the live server
        // as the target.
        QCOMPARE(legs(), (QHash<int, int>{{1, 30}}));
    }

    // refresh forgets every leg.
    m_target->refresh();
    QVERIFY(settle());
    // The first two terms are the totals after the last step, 2 for relay 1 and 3 for relay 2; the
    // refresh adds one probe for each.
    QCOMPARE(probeCount(), 2 + 3 + 2);
}

void GameTargetTest::oneProbePerLegInFlight()
{
    loadRelays(2);
    // A silent relay holds its probe open until the limit, which gives the rebuilds below
    // something to join.
    for (auto& [id, relay] : m_relays)
        relay->setSilent(true);
    makeTarget();
    m_target->setGame(UnknownGame);
    QVERIFY(settle());
    const int regionProbes = probeCount();
    QCOMPARE(regionProbes, 2);

    // Makes the region's failures too old. Otherwise the region's second turn would be served from
    // the cache and the final count would be two lower.
    m_clock.advanceMs(GameTarget::FailedLegMaxAgeMs);
    m_target->setLiveServer(LiveServer);
    // Waits until the live server's probes have reached the relays, so that the refreshes meet
    // probes in flight and not ones still waiting for their tickets.
    QVERIFY(QTest::qWaitFor([this, regionProbes] { return probeCount() == regionProbes + 2; }, 5000));
    for (int again = 0; again < 3; ++again)
        m_target->refresh();
    QVERIFY(settle());
    // The rebuilds joined the probes in flight; the region was asked again
    // only once the live server's legs had failed.
    QCOMPARE(probeCount(), regionProbes + 2 + 2);
    QCOMPARE(m_target->source(), QString());
}

void GameTargetTest::relaysWithoutProbePort()
{
    loadRelays(2, false);
    makeTarget();
    m_target->setGame(UnknownGame);
    m_target->setLiveServer(LiveServer);
    QVERIFY(settle());

    const QJsonObject legsEvent = events(QStringLiteral("route.legs")).last();
    // With nobody to ask, the live server is accepted without legs. That differs from relays that
    // were asked and failed, which would move on to the next candidate.
    QCOMPARE(legsEvent.value(QStringLiteral("asked")).toInt(), 0);
    QCOMPARE(legsEvent.value(QStringLiteral("legs")).toObject(), QJsonObject());
    QCOMPARE(m_target->address(), LiveServer);
    QVERIFY(events(QStringLiteral("route.legs_fail")).isEmpty());
    // Tickets are requested only for relays that will be probed.
    QCOMPARE(m_rig->ticketRequests().size(), 0);
}

void GameTargetTest::hint_data()
{
    QTest::addColumn<int>("bestLeg");
    QTest::addColumn<QString>("hint");

    // Relay 3: ping 30 + leg 50 = 80; relay 5: ping 50 + this leg.
    QTest::newRow("gain 11") << 19
                             << "A rota Santiago · Chile ficaria cerca de 11 ms mais rápida até este servidor. "
                                "Desconecte e conecte de novo para trocar.";
    QTest::newRow("gain 10") << 20
                             << "A rota Santiago · Chile ficaria cerca de 10 ms mais rápida até este servidor. "
                                "Desconecte e conecte de novo para trocar.";
    // Relay 5 comes to 50 + 21 = 71 against 80. A gain of 9 is below the 10 that the hint needs,
    // although relay 5 is still the best route.
    QTest::newRow("gain 9") << 21 << "";
}

void GameTargetTest::hint()
{
    QFETCH(int, bestLeg);
    QFETCH(QString, hint);
    loadRelays(5);
    m_relays[3]->setRtt("203.0.113.7", 27015, 50);
    m_relays[5]->setRtt("203.0.113.7", 27015, bestLeg);
    makeTarget();
    m_target->setGame(UnknownGame);
    // The session is set before anything is measured, so the hint has to appear when the legs
    // arrive; sessionEndClearsTheHint takes the opposite order.
    m_target->setSession(true, 3);
    m_target->setLiveServer(LiveServer);
    QVERIFY(settle());

    // Relays 1, 2 and 4 have shorter pings but no leg to this server, and a ping alone does not
    // beat a ping with its leg.
    QCOMPARE(m_routes->bestId(), 5);
    QCOMPARE(m_target->hint(), hint);
}

void GameTargetTest::sessionEndClearsTheHint()
{
    loadRelays(5);
    m_relays[3]->setRtt("203.0.113.7", 27015, 50);
    m_relays[5]->setRtt("203.0.113.7", 27015, 10);
    makeTarget();
    m_target->setGame(UnknownGame);
    m_target->setLiveServer(LiveServer);
    QVERIFY(settle());
    // Relay 5 has 60 against 80 for relay 3, but without a session there is no route to compare
    // with.
    QVERIFY(m_target->hint().isEmpty());

    QSignalSpy changed(m_target.get(), &GameTarget::hintChanged);
    // The hint is there as soon as the call returns, worked out from the legs already held.
    m_target->setSession(true, 3);
    QVERIFY(!m_target->hint().isEmpty());
    // The route ends; the relay id it had may come along unchanged.
    m_target->setSession(false, 3);
    QVERIFY(m_target->hint().isEmpty());
    // One signal for the hint appearing and one for it going away.
    QCOMPARE(changed.size(), 2);
}

void GameTargetTest::summaries_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("live");
    QTest::addColumn<bool>("liveLegs");
    // Without pings no relay is the nearest, so there is no region to try.
    QTest::addColumn<bool>("relayPings");
    QTest::addColumn<bool>("regionLegs");
    QTest::addColumn<QString>("summary");

    QTest::newRow("no game") << "" << "" << false << true << false
                             << "Selecione um jogo para o app medir as rotas até o servidor dele.";
    QTest::newRow("nothing to try")
        << UnknownGame << "" << false << false << false
        << "Servidor deste jogo ainda não visto. Conecte uma vez: o app guarda o endereço durante a partida.";
    QTest::newRow("live") << UnknownGame << LiveServer << true << true << true
                          << "Servidor do jogo detectado: " + LiveServer;
    QTest::newRow("region") << UnknownGame << "" << false << true << true
                            << "Servidor do jogo ainda não visto: medindo até a região do relay mais próximo ("
                                   + SaoLabel + ").";
    // The text names both: the server that could not be measured and the region used in its place.
    QTest::newRow("region after the live server")
        << UnknownGame << LiveServer << false << true << true
        << "Os relays não conseguiram medir até " + LiveServer
               + ": medindo até a região do relay mais próximo (" + SaoLabel + ").";
    QTest::newRow("live server failed, no region")
        << UnknownGame << LiveServer << false << false << false
        << "Os relays não conseguiram medir até " + LiveServer + ". Por enquanto vale o ping até o relay.";
    QTest::newRow("region failed") << UnknownGame << "" << false << true << false
                                   << "Os relays não conseguiram medir até a região " + SaoLabel
                                          + ". Por enquanto vale o ping até o relay.";
    // Measuring a live server does not depend on a game; only remembering it does.
    QTest::newRow("live server without a game") << "" << LiveServer << true << false << false
                                                << "Servidor do jogo detectado: " + LiveServer;
}

void GameTargetTest::summaries()
{
    QFETCH(QString, game);
    QFETCH(QString, live);
    QFETCH(bool, liveLegs);
    QFETCH(bool, relayPings);
    QFETCH(bool, regionLegs);
    QFETCH(QString, summary);

    loadRelays(1);
    // loadRelays has given the relay a ping, which has to be taken back for these rows.
    if (!relayPings)
        m_routes->resetPings();
    // A target without a time gets a 502, so leaving the call out is what makes the measurement
    // fail.
    if (liveLegs)
        m_relays[1]->setRtt("203.0.113.7", 27015, 30);
    if (regionLegs)
        m_relays[1]->setRtt(SaoIp.toStdString(), 443, 5);
    makeTarget();
    m_target->setGame(game);
    m_target->setLiveServer(live);
    QVERIFY(settle());
    QCOMPARE(m_target->summary(), summary);
}

void GameTargetTest::retranslation()
{
    loadRelays(1);
    m_relays[1]->setRtt(SaoIp.toStdString(), 443, 5);
    makeTarget();
    m_target->setGame(UnknownGame);
    QVERIFY(settle());
    QCOMPARE(m_target->source(), QStringLiteral("region"));

    ShippedLanguage language;
    QVERIFY(language.use(QStringLiteral("en")));
    // Made after the language is switched, so that only what retranslate sends is counted.
    QSignalSpy changed(m_target.get(), &GameTarget::summaryChanged);
    m_target->retranslate();
    QCOMPARE(changed.size(), 1);
    // The region's label is translated along with the sentence: "Brasil" becomes "Brazil".
    QCOMPARE(m_target->summary(),
             QStringLiteral("Game server not seen yet: measuring to the nearest relay's region (Brazil · São Paulo)."));
    // The text is the same this time, so no signal follows.
    m_target->retranslate();
    QCOMPARE(changed.size(), 1);
}

// The class with Q_OBJECT stands in a .cpp file, so moc's output for it has to be included below,
// under a name that follows this file's.
QUORVEL_SANDBOXED_TEST_MAIN(GameTargetTest, QCoreApplication)
#include "tst_gametarget.moc"

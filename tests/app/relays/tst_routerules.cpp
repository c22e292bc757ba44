// Route decision rules: best, choice, ranking, switch suggestions, direct
// against route, gain and readiness, each over tables that include pending
// (-2) and unknown (-1) values, which must never count as measurements; then
// the public IPv4 test and the live game-server text.
#include "common/Ipv4Text.h"
#include "gameserver/LiveServer.h"
#include "relays/RouteRules.h"

#include <QtTest>

using Timings = QList<RouteTiming>;
using Ids = QList<std::int32_t>;

namespace {

// Zero is a valid measurement in every rule tested here, so a missing value has to be negative and
// code must test the sign, not compare with zero.
constexpr std::int32_t Unknown = -1;
// Both markers are dangerous in plain arithmetic: a pending ping of -2 plus a leg of 10 gives 8,
// which would look like an excellent total. Many rows below are built so that such a sum would
// change the expected result.
constexpr std::int32_t Pending = -2;

} // namespace

// Qt Test finds the private slots through the meta-object and pairs them by name: the slot ending
// in _data fills the table, then its namesake runs once per row. Renaming one of a pair without
// the other breaks that link.
class RouteRulesTest : public QObject {
    Q_OBJECT

private slots:
    void bestChoiceAndRanking_data();
    void bestChoiceAndRanking();
    void manualChoice_data();
    void manualChoice();
    void switchSuggestion_data();
    void switchSuggestion();
    void directAgainstRoute_data();
    void directAgainstRoute();
    void routeSlowerThanDirect_data();
    void routeSlowerThanDirect();
    void gain_data();
    void gain();
    void choiceReadiness_data();
    void choiceReadiness();
    void publicAddresses_data();
    void publicAddresses();
    void liveServerText_data();
    void liveServerText();
};

// Each timing is a route id, a ping and a further leg; the total is their sum and exists only when
// both are measured. The best id is -1 when nothing is measured, while the automatic choice still
// names a route unless the list is empty.
void RouteRulesTest::bestChoiceAndRanking_data()
{
    QTest::addColumn<Timings>("timings");
    QTest::addColumn<bool>("usesTotals");
    QTest::addColumn<int>("best");
    QTest::addColumn<int>("automaticChoice");
    QTest::addColumn<Ids>("ranking");

    // Route 2 totals 50 + 10 = 60 and still beats the bare ping of 30, because a ping alone leaves
    // out the second leg and can't be compared with a total.
    QTest::newRow("a total outranks a lower ping")
        << Timings{{1, 30, Unknown}, {2, 50, 10}} << true << 2 << 2 << Ids{2, 1};
    QTest::newRow("pings alone") << Timings{{1, 30, Unknown}, {2, 25, Unknown}} << false << 2 << 2 << Ids{2, 1};
    // Here the two answers part: there is no best route, yet the automatic choice falls back to
    // the first in the list.
    QTest::newRow("nothing measured: the first") << Timings{{1, Unknown, Unknown}, {2, Unknown, Unknown}} << false << -1
                                                 << 1 << Ids{1, 2};
    QTest::newRow("tie on ping: the earlier")
        << Timings{{1, 40, Unknown}, {2, 40, Unknown}, {3, 41, Unknown}} << false << 1 << 1 << Ids{1, 2, 3};
    QTest::newRow("tie on total: the earlier") << Timings{{1, 20, 20}, {2, 30, 10}} << true << 1 << 1 << Ids{1, 2};
    // Totals come first in rising order (route 6 with 35, route 3 with 40), then bare pings (route
    // 5 with 20, route 2 with 50), then the rest in list order. Route 1 has only a leg, so it
    // ranks with the unmeasured.
    QTest::newRow("three groups") << Timings{{1, Unknown, 5}, {2, 50, Unknown}, {3, 10, 30},
                                             {4, Unknown, Unknown}, {5, 20, Unknown}, {6, 5, 30}}
                                  << true << 6 << 6 << Ids{6, 3, 5, 2, 1, 4};
    QTest::newRow("a zero is a measurement") << Timings{{1, 5, Unknown}, {2, 0, 0}} << true << 2 << 2 << Ids{2, 1};
    // Added blindly, route 1 would total -2 + 10 = 8 and win; it must count as unmeasured, leaving
    // route 2 with its ping of 40.
    QTest::newRow("pending ping with a leg is no total")
        << Timings{{1, Pending, 10}, {2, 40, Unknown}} << false << 2 << 2 << Ids{2, 1};
    // A pending leg takes away only the total. Route 1 still competes with its ping of 30 and
    // loses to 20.
    QTest::newRow("pending leg is no total")
        << Timings{{1, 30, Pending}, {2, 20, Unknown}} << false << 2 << 2 << Ids{2, 1};
    // Pending and unknown rank as equals, so routes 1 and 2 keep their list order behind the one
    // measured route.
    QTest::newRow("pending ping ranks with the unmeasured")
        << Timings{{1, Pending, Unknown}, {2, Unknown, Unknown}, {3, 70, Unknown}} << false << 3 << 3 << Ids{3, 1, 2};
    QTest::newRow("pending ping is not a ping while totals are in use")
        << Timings{{1, Pending, 3}, {2, 90, Unknown}, {3, 50, 50}} << true << 3 << 3 << Ids{3, 2, 1};
    QTest::newRow("all pending") << Timings{{1, Pending, Pending}, {2, Pending, Unknown}} << false << -1 << 1 << Ids{1, 2};
    QTest::newRow("empty list") << Timings{} << false << -1 << -1 << Ids{};
}

void RouteRulesTest::bestChoiceAndRanking()
{
    QFETCH(Timings, timings);
    QFETCH(bool, usesTotals);
    QFETCH(int, best);
    QFETCH(int, automaticChoice);
    QFETCH(Ids, ranking);

    QCOMPARE(hasAnyTotal(timings), usesTotals);
    QCOMPARE(bestRouteId(timings), best);
    // The manual id 1 is passed with automatic switched on, so rows that expect route 2 also show
    // that it is ignored.
    QCOMPARE(selectRouteId(timings, true, 1), automaticChoice);
    QCOMPARE(rankRoutes(timings), ranking);
    // With nothing measured the ranking still lists the routes, so its head can't be compared with
    // a best id of -1.
    if (!ranking.isEmpty() && best != -1)
        QCOMPARE(ranking.first(), best);
}

void RouteRulesTest::manualChoice_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("manualId");
    QTest::addColumn<int>("chosen");

    // Route 3 has no measurements at all; being in the list is enough for a manual choice to be
    // kept.
    QTest::newRow("manual route in the list") << false << 3 << 3;
    // Id 9 is not in the list, so the choice falls back to route 2, which has the lowest ping, 20.
    QTest::newRow("manual route gone: the best") << false << 9 << 2;
    QTest::newRow("automatic ignores the manual route") << true << 3 << 2;
}

void RouteRulesTest::manualChoice()
{
    QFETCH(bool, automatic);
    QFETCH(int, manualId);
    QFETCH(int, chosen);
    const Timings timings{{1, 80, Unknown}, {2, 20, Unknown}, {3, Unknown, Unknown}};
    QCOMPARE(selectRouteId(timings, automatic, manualId), chosen);
}

// A suggestion needs another route with a total, a current total sufficiently worse than it, and
// no direct connection that is about as good. The result is -1 when no switch is suggested.
void RouteRulesTest::switchSuggestion_data()
{
    QTest::addColumn<Timings>("timings");
    QTest::addColumn<int>("currentTotal");
    QTest::addColumn<int>("directMs");
    QTest::addColumn<int>("suggested");

    // Route 1 is the current one throughout.
    const Timings fifty{{1, 40, 40}, {2, 30, 20}};
    // Route 2 totals 30 + 20 = 50, the figure that the current total and the direct ping are held
    // against in the rows using this list.
    QTest::newRow("80 against 50, direct unknown") << fifty << 80 << Unknown << 2;
    // 52 is below 50 + 3, so direct play is as good as the switch and nothing is suggested; at 53
    // the suggestion returns.
    QTest::newRow("direct 52 is about as good") << fifty << 80 << 52 << -1;
    QTest::newRow("direct 53 is not") << fifty << 80 << 53 << 2;
    // Against a total of 50 the threshold lies between 74 and 75, and 75 itself qualifies.
    QTest::newRow("74 is not worse enough") << fifty << 74 << Unknown << -1;
    QTest::newRow("75 is") << fifty << 75 << Unknown << 2;
    // A missing current total, unknown or pending, does not hold the suggestion back: route 2 is
    // still expected.
    QTest::newRow("unknown current total counts as not worse") << fifty << Unknown << Unknown << 2;
    QTest::newRow("pending current total counts as not worse") << fifty << Pending << Unknown << 2;
    QTest::newRow("pending direct ping is not direct play") << fifty << 80 << Pending << 2;
    // Route 1 has the lowest listed total, 20, but it is the current route and must be skipped.
    // The current total of 80 comes from its own argument, not from the list.
    QTest::newRow("the current route is never suggested")
        << Timings{{1, 10, 10}, {2, 30, 20}} << 80 << Unknown << 2;
    // Totals are 60, 50, 50 and 10. Route 1 is current and drops out, and route 2 precedes route 4
    // in the list, so it wins the tie.
    QTest::newRow("the smallest total, the earlier on a tie")
        << Timings{{3, 40, 20}, {2, 30, 20}, {4, 25, 25}, {1, 5, 5}} << 90 << Unknown << 2;
    QTest::newRow("pending ping is no total")
        << Timings{{1, 40, 40}, {2, Pending, 5}, {3, 60, Pending}} << 80 << Unknown << -1;
    QTest::newRow("no other route with a total") << Timings{{1, 40, 40}, {2, 10, Unknown}} << 80 << Unknown << -1;
}

void RouteRulesTest::switchSuggestion()
{
    QFETCH(Timings, timings);
    QFETCH(int, currentTotal);
    QFETCH(int, directMs);
    QFETCH(int, suggested);
    QCOMPARE(suggestedRouteId(timings, 1, currentTotal, directMs), suggested);
}

// Direct wins when its ping is strictly below the route total plus the margin, and only when both
// values are measured.
void RouteRulesTest::directAgainstRoute_data()
{
    QTest::addColumn<int>("routeTotal");
    QTest::addColumn<int>("directMs");
    QTest::addColumn<int>("marginMs");
    QTest::addColumn<bool>("direct");

    QTest::newRow("42 below 40 + 3") << 40 << 42 << 3 << true;
    QTest::newRow("43 not below 40 + 3") << 40 << 43 << 3 << false;
    QTest::newRow("47 below 40 + 8") << 40 << 47 << 8 << true;
    QTest::newRow("direct 0 is known") << 40 << 0 << 3 << true;
    QTest::newRow("route unknown") << Unknown << 10 << 3 << false;
    QTest::newRow("direct unknown") << 40 << Unknown << 3 << false;
    // This row needs an explicit check for missing values: plain arithmetic gives 0 < -2 + 3,
    // which is true.
    QTest::newRow("route pending") << Pending << 0 << 3 << false;
    QTest::newRow("direct pending") << 40 << Pending << 3 << false;
}

void RouteRulesTest::directAgainstRoute()
{
    QFETCH(int, routeTotal);
    QFETCH(int, directMs);
    QFETCH(int, marginMs);
    QFETCH(bool, direct);
    QCOMPARE(preferDirect(routeTotal, directMs, marginMs), direct);
}

// A route counts as slower only if it is worse by more than 25 ms and also by more than a quarter
// of the direct ping. Both limits are strict.
void RouteRulesTest::routeSlowerThanDirect_data()
{
    QTest::addColumn<int>("routeMs");
    QTest::addColumn<int>("directMs");
    QTest::addColumn<bool>("slower");

    QTest::newRow("120 against 90") << 120 << 90 << true;
    QTest::newRow("60 against 30") << 60 << 30 << true;
    QTest::newRow("150 against 130: only 20") << 150 << 130 << false;
    QTest::newRow("worse by exactly 25") << 125 << 100 << false;
    QTest::newRow("worse by 26 against 100") << 126 << 100 << true;
    // A quarter of 104 is 26, so a difference of 27 passes both limits, while 26 in the next row
    // passes only the fixed one.
    QTest::newRow("27 over a quarter of 104") << 131 << 104 << true;
    QTest::newRow("26 is exactly a quarter of 104") << 130 << 104 << false;
    QTest::newRow("26 under a quarter of 105") << 131 << 105 << false;
    QTest::newRow("direct 0 is known") << 26 << 0 << true;
    QTest::newRow("direct unknown") << 300 << Unknown << false;
    // Unchecked, 30 - (-2) = 32 would pass both limits, so a pending direct ping has to be ruled
    // out first.
    QTest::newRow("direct pending") << 30 << Pending << false;
    QTest::newRow("route pending") << Pending << 10 << false;
}

void RouteRulesTest::routeSlowerThanDirect()
{
    QFETCH(int, routeMs);
    QFETCH(int, directMs);
    QFETCH(bool, slower);
    QCOMPARE(isRouteSlowerThanDirect(routeMs, directMs), slower);
}

// The gain is the total of the first route minus that of the second, never below 0, and 0 when
// either total is missing.
void RouteRulesTest::gain_data()
{
    QTest::addColumn<int>("fromId");
    QTest::addColumn<int>("toId");
    QTest::addColumn<int>("gainMs");

    QTest::newRow("to a faster route") << 1 << 2 << 30;
    QTest::newRow("to a slower route") << 2 << 1 << 0;
    QTest::newRow("the same route") << 1 << 1 << 0;
    QTest::newRow("to a route without a total") << 1 << 3 << 0;
    QTest::newRow("to a route with a pending ping") << 1 << 4 << 0;
    QTest::newRow("from a route with a pending leg") << 5 << 2 << 0;
    QTest::newRow("to a route not in the list") << 1 << 9 << 0;
    QTest::newRow("to an equal total") << 6 << 2 << 0;
}

void RouteRulesTest::gain()
{
    QFETCH(int, fromId);
    QFETCH(int, toId);
    QFETCH(int, gainMs);
    // Routes 1, 2 and 6 total 80, 50 and 50; the others have no total. Summed blindly, route 4
    // would come to 1 and promise a gain of 79, and route 5 would come to 198.
    const Timings timings{{1, 50, 30}, {2, 20, 30}, {3, 5, Unknown}, {4, Pending, 3}, {5, 200, Pending}, {6, 25, 25}};
    QCOMPARE(routeGainMs(timings, fromId, toId), gainMs);
}

// Waiting only matters for an automatic choice among several routes without a total: bare pings
// suffice after the first limit, and after the second the choice goes ahead with nothing measured.
void RouteRulesTest::choiceReadiness_data()
{
    QTest::addColumn<Timings>("timings");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<qint64>("waitedMs");
    QTest::addColumn<bool>("ready");

    const Timings pings{{1, 30, Unknown}, {2, 40, Unknown}};
    const Timings nothing{{1, Unknown, Unknown}, {2, Unknown, Unknown}};
    const Timings pending{{1, Pending, Unknown}, {2, Pending, 10}};
    // The qint64 casts are required: Qt Test compares the type of each value with its column at
    // run time and rejects a plain int.
    QTest::newRow("manual choice at once") << nothing << false << qint64(0) << true;
    QTest::newRow("one relay at once") << Timings{{1, Unknown, Unknown}} << true << qint64(0) << true;
    QTest::newRow("no relay at once") << Timings{} << true << qint64(0) << true;
    QTest::newRow("a total at once") << Timings{{1, Unknown, Unknown}, {2, 30, 10}} << true << qint64(0) << true;
    QTest::newRow("pings, waited 7999") << pings << true << qint64(7999) << false;
    QTest::newRow("pings, waited 8000") << pings << true << qint64(8000) << true;
    QTest::newRow("nothing, waited 14999") << nothing << true << qint64(14999) << false;
    QTest::newRow("nothing, waited 15000") << nothing << true << qint64(15000) << true;
    // Route 2 has a measured leg, but both pings are pending, so the first limit does not apply
    // and the wait runs on to 15000.
    QTest::newRow("pending is no ping, waited 8000") << pending << true << qint64(8000) << false;
    QTest::newRow("pending, waited 15000") << pending << true << qint64(15000) << true;
}

void RouteRulesTest::choiceReadiness()
{
    QFETCH(Timings, timings);
    QFETCH(bool, automatic);
    QFETCH(qint64, waitedMs);
    QFETCH(bool, ready);
    // The limits are arguments, 8000 for pings and 15000 for nothing measured; the rows at 7999
    // and 14999 show that each is inclusive.
    QCOMPARE(routeChoiceReady(timings, automatic, waitedMs, 8000, 15000), ready);
}

void RouteRulesTest::publicAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isPublic");

    // Public here means outside the ranges refused below, not assigned to a real host: this
    // documentation block is accepted, and the live server rows rely on such addresses too.
    QTest::newRow("documentation range") << "198.51.100.7" << true;
    QTest::newRow("just below carrier-grade") << "100.63.1.1" << true;
    QTest::newRow("carrier-grade first") << "100.64.0.1" << false;
    QTest::newRow("carrier-grade last") << "100.127.255.255" << false;
    QTest::newRow("just above carrier-grade") << "100.128.0.1" << true;
    QTest::newRow("just above 172.16/12") << "172.32.0.1" << true;
    QTest::newRow("172.16/12 last") << "172.31.0.1" << false;
    QTest::newRow("172.16/12 first") << "172.16.0.1" << false;
    QTest::newRow("just below 172.16/12") << "172.15.255.255" << true;
    QTest::newRow("multicast") << "224.0.0.1" << false;
    QTest::newRow("last unicast block") << "223.255.255.255" << true;
    QTest::newRow("broadcast") << "255.255.255.255" << false;
    QTest::newRow("this network") << "0.1.2.3" << false;
    QTest::newRow("private 10/8") << "10.200.0.1" << false;
    QTest::newRow("loopback") << "127.0.0.1" << false;
    QTest::newRow("private 192.168/16") << "192.168.1.1" << false;
    QTest::newRow("192.169 is public") << "192.169.1.1" << true;
    QTest::newRow("link-local") << "169.254.10.10" << false;
    QTest::newRow("169.253 is public") << "169.253.10.10" << true;
    QTest::newRow("three parts") << "1.2.3" << false;
    QTest::newRow("leading zeros are digits") << "01.2.3.4" << true;
    QTest::newRow("leading zeros hiding 10/8") << "010.1.2.3" << false;
    QTest::newRow("octet 256") << "1.2.3.256" << false;
    QTest::newRow("host name") << "example.net" << false;
}

void RouteRulesTest::publicAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, isPublic);
    QCOMPARE(isPublicIPv4(text), isPublic);
}

// A refused text has an empty host; its port of 0 is only a filler that is never compared.
void RouteRulesTest::liveServerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::addColumn<int>("port");

    QTest::newRow("blanks around") << " 203.0.113.9:27015 " << "203.0.113.9" << 27015;
    // The host is returned in plain decimal form, so 000 becomes 0 and 009 becomes 9.
    QTest::newRow("leading zeros leave plain") << "203.000.113.009:27015" << "203.0.113.9" << 27015;
    QTest::newRow("port 1") << "203.0.113.9:1" << "203.0.113.9" << 1;
    QTest::newRow("port 65535") << "203.0.113.9:65535" << "203.0.113.9" << 65535;
    QTest::newRow("port with a leading zero") << "203.0.113.9:080" << "203.0.113.9" << 80;
    QTest::newRow("private address") << "10.0.0.1:27015" << "" << 0;
    QTest::newRow("port 0") << "203.0.113.9:0" << "" << 0;
    QTest::newRow("port 65536") << "203.0.113.9:65536" << "" << 0;
    // 4294967297 is 2^32 + 1; cut to 32 bits it would become the valid port 1, so the range has to
    // be checked without wrapping.
    QTest::newRow("port far past 16 bits") << "203.0.113.9:4294967297" << "" << 0;
    QTest::newRow("empty port") << "203.0.113.9:" << "" << 0;
    QTest::newRow("empty host") << ":27015" << "" << 0;
    QTest::newRow("signed port") << "203.0.113.9:+27015" << "" << 0;
    // Blanks are dropped only around the whole text; one inside it makes the text invalid.
    QTest::newRow("blank before the port") << "203.0.113.9: 27015" << "" << 0;
    QTest::newRow("no colon") << "203.0.113.9" << "" << 0;
    QTest::newRow("two colons") << "203.0.113.9:1:27015" << "" << 0;
    QTest::newRow("host name") << "game.example.net:27015" << "" << 0;
    QTest::newRow("empty") << "" << "" << 0;
}

void RouteRulesTest::liveServerText()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    const auto server = parseLiveServer(text);
    QCOMPARE(server.has_value(), !host.isEmpty());
    // A failed comparison above already leaves the function, so an empty result here is an
    // expected refusal, and there is nothing to dereference.
    if (!server)
        return;
    QCOMPARE(server->host, host);
    QCOMPARE(server->port, port);
}

// The rules are plain function calls without an event loop, so no application object is created.
// The moc include after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(RouteRulesTest)
#include "tst_routerules.moc"

// The route list's rows on the routes page (the figure the ranking used, the
// split of a measured total or where the relay stands, "medindo" while a scan
// runs), the route in use's row, and the line of places that will get a
// relay; then RouteInfo maps as the service's relays and the tests' odd ones
// come in.
#include "routesview/RankedRoutes.h"
#include "routesview/RouteEntry.h"

#include <QtTest>

namespace {

// Turns route entries, measured legs, place lists and service maps into what the page shows, and
// compares the result with tables of expected values. The two row tests start from entries made by
// the helper below and read back a row's texts, while the line and map tests feed plain variants,
// odd ones included. Ping, leg and shown figure are separate arguments and nothing adds them up,
// so a case can hold a leg without a ping. A figure of -1 stands for unmeasured throughout.
RouteEntry relay(const QString& city, const QString& country, const QString& region, int ping, int leg, int shown)
{
    RouteEntry route;
    route.id = 1;
    route.city = city;
    route.country = country;
    route.regionLabel = region;
    route.pingMs = ping;
    route.legMs = leg;
    route.shownMs = shown;
    route.flag = QStringLiteral("br");
    return route;
}

// The tables spell the expected region out again, so renaming one of these fails the rows that
// fall back to the region.
const QString SaoPaulo = QStringLiteral("São Paulo");
const QString Brasil = QStringLiteral("Brasil");
const QString SouthAmerica = QStringLiteral("América do Sul");
const QString NorthAmerica = QStringLiteral("América do Norte");

} // namespace

// Test columns travel by meta-type, so both types are declared for addColumn and QFETCH. The macro
// has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(RouteEntry)
Q_DECLARE_METATYPE(RouteLegs)

class RankedRoutesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in declaration order; a slot ending in _data is no test of
    // its own but fills the table for its namesake.
    void row_data();
    void row();
    void inUseRow_data();
    void inUseRow();
    void upcomingLine_data();
    void upcomingLine();
    void entryFromMap_data();
    void entryFromMap();
};

// Values are streamed in the order of addColumn and must have the column's type. Plain literals
// become QString from UTF-8, so accented texts need no wrapper here.
void RankedRoutesTest::row_data()
{
    QTest::addColumn<RouteEntry>("route");
    QTest::addColumn<bool>("scanning");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("measured");

    // The detail splits the total into its parts: 30 + 12 = 42.
    QTest::newRow("measured total") << relay(SaoPaulo, Brasil, SouthAmerica, 30, 12, 42) << false << SaoPaulo
                                    << "relay 30 ms + jogo 12 ms" << "42 ms" << true;
    // With no total (-1) the value falls back to the ping, 110, and with no leg there is nothing
    // to split, so the detail gives the region.
    QTest::newRow("ping without leg while totals rank")
        << relay(QStringLiteral("Miami"), QStringLiteral("Estados Unidos"), NorthAmerica, 110, -1, -1) << false
        << "Miami" << "América do Norte" << "110 ms" << true;
    // A leg of 12 without a ping is no figure to show, so the row counts as unmeasured.
    QTest::newRow("leg kept, ping cleared by a rescan") << relay(SaoPaulo, Brasil, SouthAmerica, -1, 12, -1) << false
                                                        << SaoPaulo << "América do Sul" << "--" << false;
    QTest::newRow("same while the scan runs") << relay(SaoPaulo, Brasil, SouthAmerica, -1, 12, -1) << true << SaoPaulo
                                              << "América do Sul" << "medindo" << false;
    // Unmeasured is -1, not zero: a check for a truthy figure would turn this row into "--".
    QTest::newRow("a zero is a figure") << relay(SaoPaulo, Brasil, SouthAmerica, 0, 0, 0) << false << SaoPaulo
                                        << "relay 0 ms + jogo 0 ms" << "0 ms" << true;
    // The name falls back from city to country, while the detail keeps the region.
    QTest::newRow("no city") << relay({}, QStringLiteral("Chile"), SouthAmerica, -1, -1, -1) << false << "Chile"
                             << "América do Sul" << "--" << false;
    // Here the fallback runs the other way: without a region the country fills the detail.
    QTest::newRow("no region") << relay(QStringLiteral("Miami"), QStringLiteral("Estados Unidos"), {}, 110, -1, -1)
                               << false << "Miami" << "Estados Unidos" << "110 ms" << true;
    QTest::newRow("nothing known") << relay({}, {}, {}, -1, -1, -1) << false << "" << "" << "--" << false;
}

void RankedRoutesTest::row()
{
    QFETCH(RouteEntry, route);
    QFETCH(bool, scanning);
    QFETCH(QString, name);
    QFETCH(QString, detail);
    QFETCH(QString, value);
    QFETCH(bool, measured);

    // Reading through the map puts the key names under test too: a renamed key yields an invalid
    // QVariant, which fails the rows that expect text.
    const QVariantMap row = RankedRoutes::row(route, scanning).toMap();
    QCOMPARE(row.value(QStringLiteral("id")).toInt(), route.id);
    QCOMPARE(row.value(QStringLiteral("flag")).toString(), route.flag);
    QCOMPARE(row.value(QStringLiteral("name")).toString(), name);
    QCOMPARE(row.value(QStringLiteral("detail")).toString(), detail);
    QCOMPARE(row.value(QStringLiteral("value")).toString(), value);
    QCOMPARE(row.value(QStringLiteral("measured")).toBool(), measured);
}

// The route in use shows the path's measured legs and their total, never its
// stale scan.
void RankedRoutesTest::inUseRow_data()
{
    QTest::addColumn<RouteLegs>("legs");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("value");

    // The value is the legs' own total, 2 + 9 = 11.
    QTest::newRow("both legs measured") << RouteLegs{2, 9, false, 11} << "relay 2 ms + jogo 9 ms" << "11 ms";
    // Without a second leg there is no total, so the relay's 25 becomes the value and the detail
    // goes back to the region.
    QTest::newRow("the relay's leg alone") << RouteLegs{25, -1, false, -1} << "América do Sul"
                                           << "25 ms";
    QTest::newRow("nothing measured") << RouteLegs{} << "América do Sul" << "--";
}

void RankedRoutesTest::inUseRow()
{
    QFETCH(RouteLegs, legs);
    QFETCH(QString, detail);
    QFETCH(QString, value);

    // The entry carries a full scan of 30, 12 and 42, none of which the table expects, so a row
    // that read the scan instead of the legs would fail.
    const RankedRoutes::Row row = RankedRoutes::inUseRow(relay(SaoPaulo, Brasil, SouthAmerica, 30, 12, 42), legs);
    QCOMPARE(row.detail, detail);
    QCOMPARE(row.value, value);
    QVERIFY(row.inUse);
}

void RankedRoutesTest::upcomingLine_data()
{
    QTest::addColumn<QVariantList>("places");
    QTest::addColumn<QString>("line");

    const auto place = [](const QString& city, const QString& country) {
        return QVariantMap{{QStringLiteral("city"), city}, {QStringLiteral("country"), country}};
    };
    QTest::newRow("no places") << QVariantList{} << "";
    // Miami is named by its city, Chile by its country because the city is empty, the invalid
    // variant leaves no gap or comma, and Lisboa needs no country.
    QTest::newRow("cities, else countries, skipping what is no place")
        << QVariantList{place(QStringLiteral("Miami"), QStringLiteral("Estados Unidos")),
                        place({}, QStringLiteral("Chile")), QVariant(), place(QStringLiteral("Lisboa"), {})}
        << "Em breve: Miami, Chile, Lisboa";
    // When nothing usable is left the "Em breve:" lead-in goes as well.
    QTest::newRow("nothing but odd entries") << QVariantList{QVariant(), QVariant(7)} << "";
}

void RankedRoutesTest::upcomingLine()
{
    QFETCH(QVariantList, places);
    QFETCH(QString, line);

    QCOMPARE(RankedRoutes::upcomingLine(places), line);
}

void RankedRoutesTest::entryFromMap_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<bool>("isRelay");
    QTest::addColumn<int>("ping");
    QTest::addColumn<int>("port");

    QTest::newRow("a RouteInfo map") << QVariantMap{{"id", 3}, {"pingMs", 25}, {"udpPort", 4500}} << true << 25 << 4500;
    QTest::newRow("an empty map: no relay") << QVariantMap{} << false << -1 << -1;
    // The text "3" would convert to a number, so this row demands a check of the stored type, not
    // of convertibility.
    QTest::newRow("an id that is text: no relay") << QVariantMap{{"id", "3"}} << false << -1 << -1;
    // A double is accepted as an id, 3.0 giving 3, but the text "12" is not read as a ping.
    QTest::newRow("figures that are not numbers read unmeasured")
        << QVariantMap{{"id", 3.0}, {"pingMs", "12"}, {"udpPort", QVariant()}} << true << -1 << -1;
    QTest::newRow("a negative figure reads unmeasured") << QVariantMap{{"id", 3}, {"pingMs", -2}} << true << -1 << -1;
}

void RankedRoutesTest::entryFromMap()
{
    QFETCH(QVariantMap, map);
    QFETCH(bool, isRelay);
    QFETCH(int, ping);
    QFETCH(int, port);

    const std::optional<RouteEntry> entry = RouteEntry::fromMap(map);
    QCOMPARE(entry.has_value(), isRelay);
    // Rows without a relay stop here, before the empty optional is dereferenced; their -1 figures
    // only fill the columns.
    if (!entry)
        return;
    QCOMPARE(entry->id, 3);
    QCOMPARE(entry->pingMs, ping);
    QCOMPARE(entry->udpPort, port);
}

QTEST_GUILESS_MAIN(RankedRoutesTest)
#include "tst_rankedroutes.moc"

#include "ReportingRig.h"
#include "SettingsSandbox.h"
#include "service/DebugReporter.h"
#include "service/KeyValueLine.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(ScriptedReply)

namespace {

const QString EventsPath = QStringLiteral("/api/debug/events");
const QString TestKind = QStringLiteral("test.event");

// Records events numbered first, first + 1, ... in their data.
void recordNumbered(DebugReporter& reporter, int first, int count)
{
    // The end is exclusive: first 50 with count 10 records 50 to 59.
    for (int n = first; n < first + count; ++n)
        reporter.record(TestKind, {{QStringLiteral("n"), n}});
}

// The numbers of numbered events; "app.start" reads as 0.
QList<int> numbersOf(const QJsonArray& events)
{
    // An event without "n" reads as 0 through toInt's default, which is why tests that leave
    // app.start in the list number their own events from 1.
    QList<int> numbers;
    for (const QJsonValue& event : events)
        numbers.append(event[QStringLiteral("data")][QStringLiteral("n")].toInt());
    return numbers;
}

// Both ends are included, so range(0, 3) holds four numbers.
QList<int> range(int first, int last)
{
    QList<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.append(n);
    return numbers;
}

// The sizes show where the queue was cut into requests, which the flat list of received events
// cannot tell.
QList<qsizetype> batchSizes(const ReportingEndpoints& endpoints)
{
    QList<qsizetype> sizes;
    for (const ReportingEndpoints::EventBatch& batch : endpoints.receivedBatches())
        sizes.append(batch.events.size());
    return sizes;
}

} // namespace

// A reporter works on the client and clock of its rig, so each test declares the rig first; at the
// end of the scope the reporter is then destroyed before them.
class TestDebugReporter : public QObject {
    Q_OBJECT

public:
    explicit TestDebugReporter(SettingsSandbox&) { }

private Q_SLOTS:
    void runOpensWithAppStart();
    void batchCarriesTheRun();
    void signedOutQueueKeepsNewest();
    void replyStatusDecidesBatch_data();
    void replyStatusDecidesBatch();
    void fiftiethEventLeavesAtOnce();
    void queueAtSignInLeavesInBatches();
    void timerFlushes();
    void overflowWhileInFlight_data();
    void overflowWhileInFlight();
    void throttledWriter_data();
    void throttledWriter();
    void freeFunctionsReachTheLatestReporter();
    void replyAfterReporterIsGone();
    void keyValueLine_data();
    void keyValueLine();
};

void TestDebugReporter::runOpensWithAppStart()
{
    ReportingRig rig;
    DebugReporter reporter(&rig.api(), rig.clock());

    const QJsonArray queued = reporter.queuedEvents();
    QCOMPARE(queued.size(), 1);
    const QJsonObject first = queued.first().toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order of writing.
    QCOMPARE(first.keys(), (QStringList{"data", "kind", "ts"}));
    QCOMPARE(first[QStringLiteral("kind")].toString(), QStringLiteral("app.start"));
    QCOMPARE(ReportingRig::compact(first[QStringLiteral("data")].toObject()), QByteArray(R"({"version":"0.4.13"})"));
    // The time stamp is taken from the injected clock, which the test moves by hand, so an exact
    // comparison is possible.
    QCOMPARE(first[QStringLiteral("ts")].toInteger(), rig.clock().wallMs());

    // Hexadecimal of a 64-bit number, without leading zeros.
    static const QRegularExpression runIdShape(QStringLiteral("^(0|[1-9a-f][0-9a-f]{0,15})$"));
    // Sixteen hexadecimal digits hold 64 bits. "0" and "1f" match, "01f" does not.
    QVERIFY2(runIdShape.match(reporter.runId()).hasMatch(), qPrintable(reporter.runId()));
    // The run id belongs to the reporter object: a second one on the same client and clock must
    // draw a different id.
    DebugReporter nextRun(&rig.api(), rig.clock());
    QVERIFY(nextRun.runId() != reporter.runId());
}

void TestDebugReporter::batchCarriesTheRun()
{
    ReportingRig rig;
    QVERIFY(rig.isListening());
    rig.signIn();
    DebugReporter reporter(&rig.api(), rig.clock());
    reporter.record(QStringLiteral("connect.start"), {{QStringLiteral("serverId"), 7}});
    // Two events are far below the fifty that start a post by themselves, so the test has to
    // flush.
    reporter.flush();
    QVERIFY(rig.waitForReplies());

    const QList<RecordedRequest> posts = rig.standIn().requestsTo("POST", EventsPath);
    QCOMPARE(posts.size(), 1);
    const QJsonObject body = posts.first().json().object();
    QCOMPARE(body.keys(), (QStringList{"appVersion", "events", "runId"}));
    QCOMPARE(body[QStringLiteral("appVersion")].toString(), QStringLiteral("0.4.13"));
    QCOMPARE(body[QStringLiteral("runId")].toString(), reporter.runId());
    const QJsonArray events = body[QStringLiteral("events")].toArray();
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[0][QStringLiteral("kind")].toString(), QStringLiteral("app.start"));
    QCOMPARE(events[1][QStringLiteral("kind")].toString(), QStringLiteral("connect.start"));
    QCOMPARE(events[1][QStringLiteral("data")][QStringLiteral("serverId")].toInt(), 7);
    // An accepted batch leaves the queue.
    QVERIFY(reporter.queuedEvents().isEmpty());
}

void TestDebugReporter::signedOutQueueKeepsNewest()
{
    ReportingRig rig;
    QVERIFY(rig.isListening());
    DebugReporter reporter(&rig.api(), rig.clock());
    // With app.start this makes 1002 events against a cap of 1000. The two oldest, app.start and
    // event 1, are dropped, which leaves 2 to 1001.
    recordNumbered(reporter, 1, 1001);
    reporter.flush();
    // A flush while signed out must not start a request, and the queue stays as it was.
    QCOMPARE(rig.api().pendingCount(), 0);
    QCOMPARE(numbersOf(reporter.queuedEvents()), range(2, 1001));

    // Once signed in, one flush drains the whole queue, oldest first.
    rig.signIn();
    // 1000 events make exactly twenty batches of 50. Each reply finds a full batch waiting and
    // sends it, so nothing is left over for a second flush.
    reporter.flush();
    QVERIFY(rig.waitForReplies());
    QCOMPARE(numbersOf(rig.endpoints().receivedEvents()), range(2, 1001));
    QVERIFY(reporter.queuedEvents().isEmpty());
}

void TestDebugReporter::replyStatusDecidesBatch_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("kept");

    QTest::newRow("200 accepted") << ScriptedReply::json(200, QJsonObject()) << false;
    QTest::newRow("204 accepted") << ScriptedReply::raw(204, {}, {}) << false;
    // These statuses are a final answer for the batch: it is dropped, so it cannot hold up the
    // events queued behind it.
    for (const int status : {400, 401, 403, 404, 413})
        QTest::addRow("%d rejected", status) << ScriptedReply::error(status, QStringLiteral("rejected")) << false;
    // 408, 409 and 429 keep the batch although they lie in the 4xx range, so the decision cannot
    // be made from the first digit alone.
    for (const int status : {408, 409, 429, 500, 502, 503})
        QTest::addRow("%d kept", status) << ScriptedReply::error(status, QStringLiteral("later")) << true;
    // Without any HTTP answer the status is 0, which counts as a passing failure like the 5xx
    // ones.
    QTest::newRow("connection closed, status 0") << ScriptedReply::closeWithoutReply() << true;
}

void TestDebugReporter::replyStatusDecidesBatch()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, kept);
    ReportingRig rig;
    QVERIFY(rig.isListening());
    DebugReporter reporter(&rig.api(), rig.clock());
    recordNumbered(reporter, 1, 3);
    // Repeated for each request, so that no attempt made before the scripts are cleared gets a
    // different answer.
    rig.standIn().script("POST", EventsPath, reply, ServiceStandIn::Repeat::Always);
    rig.signIn();
    reporter.flush();
    QVERIFY(rig.waitForReplies());
    // Four events were queued, app.start and 1 to 3. A kept batch is back in its full length and
    // order.
    QCOMPARE(numbersOf(reporter.queuedEvents()), kept ? range(0, 3) : QList<int>());

    // A kept batch goes again, whole, with the next flush; a dropped one never does.
    rig.standIn().clearScripts();
    reporter.flush();
    QVERIFY(rig.waitForReplies());
    // Posts answered by a scripted reply do not show up in receivedEvents, so even the rows
    // accepted with 200 or 204 expect an empty list here. Only a batch sent again after
    // clearScripts is counted.
    QCOMPARE(numbersOf(rig.endpoints().receivedEvents()), kept ? range(0, 3) : QList<int>());
    QVERIFY(reporter.queuedEvents().isEmpty());
}

void TestDebugReporter::fiftiethEventLeavesAtOnce()
{
    ReportingRig rig;
    QVERIFY(rig.isListening());
    rig.signIn();
    DebugReporter reporter(&rig.api(), rig.clock());
    // With app.start this is 49 events, one short of a full batch, so nothing may be sent yet.
    recordNumbered(reporter, 1, 48);
    QCOMPARE(rig.api().pendingCount(), 0);

    recordNumbered(reporter, 49, 1);
    // The request is pending before the event loop has run and without a flush, so record itself
    // must have started it.
    QCOMPARE(rig.api().pendingCount(), 1);
    QVERIFY(rig.waitForReplies());
    QCOMPARE(numbersOf(rig.endpoints().receivedEvents()), range(0, 49));
}

// 120 events queued while signed out: the tick after sign-in sends 50, its
// reply the next 50 at once, and the last 20 wait for another flush.
void TestDebugReporter::queueAtSignInLeavesInBatches()
{
    ReportingRig rig;
    QVERIFY(rig.isListening());
    DebugReporter reporter(&rig.api(), rig.clock());
    // The queue passes fifty several times here, but signed out it only grows.
    recordNumbered(reporter, 1, 119);
    rig.signIn();

    reporter.flush();
    QVERIFY(rig.waitForReplies());
    QCOMPARE(batchSizes(rig.endpoints()), (QList<qsizetype>{50, 50}));
    // After the second reply 20 events remain. That is less than a full batch, so the reply does
    // not send them.
    QCOMPARE(numbersOf(reporter.queuedEvents()), range(100, 119));

    reporter.flush();
    QVERIFY(rig.waitForReplies());
    QCOMPARE(batchSizes(rig.endpoints()), (QList<qsizetype>{50, 50, 20}));
    QCOMPARE(numbersOf(rig.endpoints().receivedEvents()), range(0, 119));
}

void TestDebugReporter::timerFlushes()
{
    ReportingRig rig;
    QVERIFY(rig.isListening());
    rig.signIn();
    DebugReporter reporter(&rig.api(), rig.clock());
    // The test never calls flush. The one event that arrives is app.start, sent by the timer.
    reporter.setFlushInterval(10ms);
    QTRY_COMPARE(rig.endpoints().receivedEvents().size(), 1);
}

void TestDebugReporter::overflowWhileInFlight_data()
{
    QTest::addColumn<int>("recordedInFlight");
    QTest::addColumn<int>("firstSurvivor");

    // A batch of events 0..49 is in flight while events 50.. are recorded.
    QTest::newRow("no overflow") << 10 << 50;
    // 50 + 980 = 1030 events, 30 over the cap, so 0 to 29 leave the queue. Only 30 to 49 of the
    // batch are still there, and the reply may remove just those 20.
    QTest::newRow("cap drops part of the batch") << 980 << 50;
    // 1050 events: the cap drops 50, which is the whole batch, so the reply has nothing left to
    // remove.
    QTest::newRow("cap drops the whole batch") << 1000 << 50;
    // 1150 events: the cap drops 150, the batch and also 50 to 149, which were never sent. The
    // first later event to arrive is 150.
    QTest::newRow("cap drops the batch and unsent events") << 1100 << 150;
}

// The service receives every event once, except those the cap dropped before
// they were sent: the reply must not remove unsent events in place of batch
// events that the cap already removed.
void TestDebugReporter::overflowWhileInFlight()
{
    QFETCH(int, recordedInFlight);
    QFETCH(int, firstSurvivor);
    ReportingRig rig;
    QVERIFY(rig.isListening());
    rig.signIn();
    DebugReporter reporter(&rig.api(), rig.clock());
    // Together with app.start these are the fifty events that send a batch at once.
    recordNumbered(reporter, 1, 49);
    QCOMPARE(rig.api().pendingCount(), 1);
    // The reply is handled by the event loop, so everything recorded here
    // happens while the batch is in flight.
    recordNumbered(reporter, 50, recordedInFlight);

    QVERIFY(rig.waitForReplies());
    // A remainder below fifty does not leave with a reply. With 10 recorded in flight, for
    // example, 50 to 59 wait for this flush.
    reporter.flush();
    QVERIFY(rig.waitForReplies());
    const int lastRecorded = 49 + recordedInFlight;
    // The batch 0 to 49 was already sent, so it arrives even in the rows where the cap removed it
    // from the queue.
    QCOMPARE(numbersOf(rig.endpoints().receivedEvents()), range(0, 49) + range(firstSurvivor, lastRecorded));
    QVERIFY(reporter.queuedEvents().isEmpty());
}

void TestDebugReporter::throttledWriter_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QList<int>>("recorded");

    // Each call is key@milliseconds on the wall clock, counted from its start
    // (an earlier time than the last is the clock set back); recorded lists
    // the calls that became events.
    QTest::newRow("second call within the interval") << QStringList{"K@0", "K@4000"} << QList<int>{0};
    // The bound is inclusive: a call exactly 5000 ms after the recorded one counts again.
    QTest::newRow("second call at the interval") << QStringList{"K@0", "K@5000"} << QList<int>{0, 1};
    // The interval runs from the last recorded call. Were it counted from the dropped call at
    // 4999, the one at 5000 would be dropped too.
    QTest::newRow("a dropped call does not restart the interval")
        << QStringList{"K@0", "K@4999", "K@5000"} << QList<int>{0, 2};
    // K@2000 is dropped because of K@0. L@6000 is recorded because it is measured from L@1000,
    // 5000 ms earlier.
    QTest::newRow("keys throttle apart") << QStringList{"K@0", "L@1000", "K@2000", "L@6000"} << QList<int>{0, 1, 3};
    // K@4000 lies before the last recorded time, so it is recorded and becomes the new reference.
    // K@5000 is then only 1000 ms later and is dropped.
    QTest::newRow("clock set back") << QStringList{"K@10000", "K@4000", "K@5000"} << QList<int>{0, 1};
}

void TestDebugReporter::throttledWriter()
{
    QFETCH(QStringList, calls);
    QFETCH(QList<int>, recorded);
    ReportingRig rig;
    ManualAppClock& clock = rig.clock();
    DebugReporter reporter(&rig.api(), clock);

    for (int i = 0; i < calls.size(); ++i) {
        const QStringList call = calls[i].split(u'@');
        // The distance from the clock's present time to the call's time. From K@10000 to K@4000 it
        // is -6000, which takes the stepWallMs branch.
        const qint64 step = ManualAppClock::StartWallMs + call[1].toLongLong() - clock.wallMs();
        if (step >= 0)
            clock.advanceMs(step);
        else
            clock.stepWallMs(step);
        // The event carries the index of its call, so the queue tells which calls got through.
        logDebugEventThrottled(call[0], ThrottledEventInterval, TestKind, {{QStringLiteral("n"), i}});
    }
    // app.start would read as 0, the same number as the first call, so it has to go before the
    // comparison.
    QJsonArray queued = reporter.queuedEvents();
    queued.removeFirst(); // "app.start"
    QCOMPARE(numbersOf(queued), recorded);
}

void TestDebugReporter::freeFunctionsReachTheLatestReporter()
{
    ReportingRig rig;
    QCOMPARE(DebugReporter::instance(), nullptr);
    // With no reporter alive both functions do nothing. The calls are not saved up either: the
    // queues checked below hold no trace of them.
    logDebugEvent(TestKind);
    logDebugEventThrottled(QStringLiteral("K"), ThrottledEventInterval, TestKind);

    auto first = std::make_unique<DebugReporter>(&rig.api(), rig.clock());
    // The reporter built last takes over as the instance, so the free functions write to second
    // while first keeps only its app.start.
    auto second = std::make_unique<DebugReporter>(&rig.api(), rig.clock());
    logDebugEvent(TestKind, {{QStringLiteral("n"), 1}});
    QCOMPARE(numbersOf(first->queuedEvents()), QList<int>{0});
    QCOMPARE(numbersOf(second->queuedEvents()), (QList<int>{0, 1}));

    // An older reporter going away leaves the newer one in place.
    first.reset();
    // A reporter being destroyed may clear the instance only if it is the instance itself;
    // otherwise later events would be lost while second still lives.
    QCOMPARE(DebugReporter::instance(), second.get());
    second.reset();
    QCOMPARE(DebugReporter::instance(), nullptr);
    logDebugEvent(TestKind);
}

void TestDebugReporter::replyAfterReporterIsGone()
{
    ReportingRig rig;
    QVERIFY(rig.isListening());
    rig.signIn();
    auto reporter = std::make_unique<DebugReporter>(&rig.api(), rig.clock());
    reporter->flush();
    QCOMPARE(rig.api().pendingCount(), 1);
    // The reply is still outstanding. Its handler must not touch the destroyed reporter, and the
    // request itself still completes and delivers app.start.
    reporter.reset();
    QVERIFY(rig.waitForReplies());
    QCOMPARE(rig.endpoints().receivedEvents().size(), 1);
}

void TestDebugReporter::keyValueLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("fields");

    // Fields are compared as compact JSON with sorted keys, so "up" comes first in the line but
    // last in the expected text.
    QTest::newRow("statistics line") << "up=1200 down=980 loss=0 rtt=-1 state=OK"
                                     << QByteArray(R"({"down":980,"loss":0,"rtt":-1,"state":"OK","up":1200})");
    QTest::newRow("decimal point stays text") << "avg=12.5" << QByteArray(R"({"avg":"12.5"})");
    QTest::newRow("letters stay text") << "id=12ab" << QByteArray(R"({"id":"12ab"})");
    // Only digits with an optional leading minus make a number; a plus sign leaves the value as
    // text.
    QTest::newRow("sign alone stays text") << "a=- b=+5" << QByteArray(R"({"a":"-","b":"+5"})");
    // These are Arabic-Indic digits, which Unicode also classes as digits. The parser must accept
    // ASCII digits only; the expected bytes are the same characters in UTF-8.
    QTest::newRow("other digits stay text")
        << QStringLiteral("a=\u0661\u0662") << QByteArray("{\"a\":\"\xd9\xa1\xd9\xa2\"}");
    QTest::newRow("empty value is empty text") << "note=" << QByteArray(R"({"note":""})");
    // "alone" has no equals sign and "=5" has nothing before it, so neither yields a field.
    QTest::newRow("words without a key are skipped") << "alone =5 k=1" << QByteArray(R"({"k":1})");
    QTest::newRow("value keeps later equals signs") << "a=b=c" << QByteArray(R"({"a":"b=c"})");
    QTest::newRow("runs of blanks") << "  a=1    b=2  " << QByteArray(R"({"a":1,"b":2})");
    // The tab becomes part of the value, and JSON writes it as the two characters \t.
    QTest::newRow("only the space separates") << "a=1\tb=2" << QByteArray(R"({"a":"1\tb=2"})");
    QTest::newRow("repeated key keeps the last") << "a=1 a=x" << QByteArray(R"({"a":"x"})");
    // A double holds whole numbers exactly only up to 2^53, so this value survives only if it is
    // stored as a 64-bit integer.
    QTest::newRow("largest 64-bit integer") << "n=9223372036854775807" << QByteArray(R"({"n":9223372036854775807})");
    QTest::newRow("smallest 64-bit integer") << "n=-9223372036854775808" << QByteArray(R"({"n":-9223372036854775808})");
    // One more than the largest value. It still looks like a number, so it does not fall back to
    // text, and the failed conversion gives 0.
    QTest::newRow("beyond 64 bits gives 0") << "n=9223372036854775808" << QByteArray(R"({"n":0})");
    QTest::newRow("empty line") << "" << QByteArray("{}");
}

void TestDebugReporter::keyValueLine()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, fields);
    QCOMPARE(ReportingRig::compact(parseKeyValueLine(line)), fields);
}

QUORVEL_SANDBOXED_TEST_MAIN(TestDebugReporter, QCoreApplication)
#include "tst_debugreporter.moc"

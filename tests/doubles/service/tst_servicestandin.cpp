#include "HttpRequestParser.h"
#include "ServiceStandIn.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <signal.h>

using namespace std::chrono_literals;

using Setup = std::function<void(ServiceStandIn &)>;
// Test data columns hold their values by meta type, so the function type has to be known there for
// QFETCH to hand it back.
Q_DECLARE_METATYPE(Setup)

namespace {

// Long enough for any answer on loopback, short enough that a held request
// costs the suite little.
constexpr int ShortTransferTimeoutMs = 3000;
// Bounds both the wait for the process to come up and the wait for it to exit.
constexpr int ProcessStartTimeoutMs = 10000;

const QByteArray HealthBody = R"({"ok":true})";

// Holds what the raw cases compare. The connection field stays empty when a response has no such
// header.
struct RawResponse
{
    int status = 0;
    QByteArray connection;
    QByteArray body;
};

// Reads complete responses off the front of a raw byte stream; framing by
// Content-Length only, which is all the stand-in sends.
QList<RawResponse> parseResponses(QByteArray bytes)
{
    // The bytes come in by value and are eaten from the front, so a caller can parse the same
    // growing buffer again and again. A response that is still incomplete at the end is left out
    // of the result.
    QList<RawResponse> responses;
    while (true) {
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return responses;
        // Splitting at the line feed leaves a carriage return on the header lines, which trimmed()
        // removes below.
        const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
        RawResponse response;
        // "HTTP/1.1 200 OK" gives "200" as its second word. A line without a second word yields 0
        // instead of an out-of-range access.
        response.status = lines.first().split(' ').value(1).toInt();
        qsizetype length = 0;
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            if (name == "connection")
                response.connection = value;
        }
        // The 4 is the length of the blank-line separator. With the head ending at 60 and a body
        // of 11 bytes, 75 bytes must have arrived before the response counts.
        if (bytes.size() < headEnd + 4 + length)
            return responses;
        response.body = bytes.mid(headEnd + 4, length);
        bytes.remove(0, headEnd + 4 + length);
        responses.append(response);
    }
}

// Each extra header has to bring its own CR LF, because the last line end added here is the blank
// line that closes the head.
QByteArray get(const QByteArray &target, const QByteArray &extraHeaders = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: standin\r\n" + extraHeaders + "\r\n";
}

} // namespace

class TestServiceStandIn : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scriptedReplies_data();
    void scriptedReplies();
    void recordsEveryRequest();
    void delayHoldsOnlyItsOwnConnection();
    void rawConnections_data();
    void rawConnections();
    void parserTakesRequestsHoweverTheBytesArrive_data();
    void parserTakesRequestsHoweverTheBytesArrive();
    void executableServesUntilSignalled_data();
    void executableServesUntilSignalled();
    void executableRefusesBadUpdateOptions_data();
    void executableRefusesBadUpdateOptions();

private:
    QNetworkReply *send(const QByteArray &method, const QString &path, const QByteArray &body = {},
                        const QList<QPair<QByteArray, QByteArray>> &headers = {},
                        int timeoutMs = ShortTransferTimeoutMs);
    // "<status> <body>", "<status> <body> X-Trace=<value>", or "no reply"
    // when the transfer ended without an HTTP answer.
    static QString describe(QNetworkReply *reply);

    std::unique_ptr<ServiceStandIn> m_standIn;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestServiceStandIn::init()
{
    m_standIn = std::make_unique<ServiceStandIn>();
    // No port is given, so later requests have to take it from baseUrl() or port().
    QVERIFY2(m_standIn->listen(), qPrintable(m_standIn->errorString()));
    m_network = std::make_unique<QNetworkAccessManager>();
    m_network->setProxy(QNetworkProxy::NoProxy);
}

void TestServiceStandIn::cleanup()
{
    // Destroying the manager also deletes the replies it owns, which ends transfers still open
    // before the server goes away.
    m_network.reset();
    m_standIn.reset();
}

QNetworkReply *TestServiceStandIn::send(const QByteArray &method, const QString &path, const QByteArray &body,
                                        const QList<QPair<QByteArray, QByteArray>> &headers, int timeoutMs)
{
    QNetworkRequest request(QUrl(m_standIn->baseUrl() + path));
    // Makes a request that is never answered finish with an error after this time, which
    // describe() then reports as "no reply".
    request.setTransferTimeout(timeoutMs);
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    // Takes the method as plain bytes, so one helper can send whatever verb a row names.
    QNetworkReply *reply = m_network->sendCustomRequest(request, method, body);
    // The manager owns the reply, so callers keep a plain pointer and must not use it after
    // cleanup().
    reply->setParent(m_network.get());
    return reply;
}

// Reads the body out of the reply, so a second call on the same reply would show an empty one.
QString TestServiceStandIn::describe(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP answer the status attribute is unset and converts to 0. The two texts keep a
    // transfer that failed apart from one that ended without an error yet has no status.
    if (status == 0)
        return reply->error() == QNetworkReply::NoError ? QStringLiteral("no error, no status")
                                                        : QStringLiteral("no reply");
    // The body is inserted last, so a percent sign followed by a digit inside it is not taken for
    // a placeholder.
    QString text = QStringLiteral("%1 %2").arg(status).arg(QString::fromUtf8(reply->readAll()));
    if (reply->hasRawHeader("X-Trace"))
        text += QStringLiteral(" X-Trace=") + QString::fromLatin1(reply->rawHeader("X-Trace"));
    return text;
}

// The calls and expected columns run in parallel: the answer to the first call is compared with
// the first expected text, and so on.
void TestServiceStandIn::scriptedReplies_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("expected");

    const QString health = QStringLiteral("GET /api/health");
    const QString ok = QStringLiteral("200 ") + QString::fromUtf8(HealthBody);

    QTest::newRow("failure once, then the default again")
            << Setup([](ServiceStandIn &s) { s.failNext("GET", "/api/health", 503, "maintenance"); })
            << QStringList{health, health}
            << QStringList{R"(503 {"error":"maintenance"})", ok};

    // failNext() and a one-shot script() share one queue per route: 500 first, then the plain 200,
    // and the third call is back at the default.
    QTest::newRow("one-shots are consumed in the order queued")
            << Setup([](ServiceStandIn &s) {
                   s.failNext("GET", "/api/health", 500, "first");
                   s.script("GET", "/api/health",
                            ScriptedReply::raw(200, "plain", "text/plain").withHeader("X-Trace", "7"),
                            ServiceStandIn::Repeat::Once);
               })
            << QStringList{health, health, health}
            << QStringList{R"(500 {"error":"first"})", "200 plain X-Trace=7", ok};

    // The health call in front neither receives nor uses up the failure queued for the events
    // route. Once that is spent, the same POST gets 404, since the route has no default answer
    // here.
    QTest::newRow("a one-shot waits for its own route")
            << Setup([](ServiceStandIn &s) { s.failNext("POST", "/api/events", 500, "busy"); })
            << QStringList{health, "POST /api/events", health, "POST /api/events"}
            << QStringList{ok, R"(500 {"error":"busy"})", ok, R"(404 {"error":"not_found"})"};

    // The one-shot goes first although the persistent reply was set before it, and the persistent
    // one then answers every later call of the row.
    QTest::newRow("persistent reply resumes after a one-shot")
            << Setup([](ServiceStandIn &s) {
                   s.reply("GET", "/api/health", 418, {{"teapot", true}});
                   s.failNext("GET", "/api/health", 500, "once");
               })
            << QStringList{health, health, health}
            << QStringList{R"(500 {"error":"once"})", R"(418 {"teapot":true})", R"(418 {"teapot":true})"};

    // One persistent reply and one queued failure are set, so the row shows that both kinds are
    // dropped.
    QTest::newRow("cleared scripts leave the defaults")
            << Setup([](ServiceStandIn &s) {
                   s.reply("GET", "/api/health", 418, {{"teapot", true}});
                   s.failNext("GET", "/api/health", 500, "once");
                   s.clearScripts();
               })
            << QStringList{health} << QStringList{ok};

    // A known path with another method gets 404 rather than 405, and a trailing slash makes a
    // different path.
    QTest::newRow("unknown path or method")
            << Setup()
            << QStringList{"GET /api/nowhere", "POST /api/health", "GET /api/health/"}
            << QStringList{R"(404 {"error":"not_found"})", R"(404 {"error":"not_found"})",
                           R"(404 {"error":"not_found"})"};

    // A single star stands for exactly one segment, so a path that is shorter or longer than the
    // pattern finds no route.
    QTest::newRow("id segment in the path")
            << Setup([](ServiceStandIn &s) {
                   // The leading slash makes field 0 empty, so in /api/sessions/42/end field 1 is
                   // "api", field 2 is "sessions" and field 3 is "42".
                   s.setDefaultHandler("POST", "/api/sessions/*/end", [](const RecordedRequest &request) {
                       return ScriptedReply::json(200, QJsonObject{{"ended", request.path().section('/', 3, 3)}});
                   });
               })
            << QStringList{"POST /api/sessions/42/end", "POST /api/sessions/42", "POST /api/sessions/7/end/x"}
            << QStringList{R"(200 {"ended":"42"})", R"(404 {"error":"not_found"})", R"(404 {"error":"not_found"})"};

    // The double star also matches no further segment, which is why /api/games itself gets the
    // wildcard's answer. Registering the wildcard second must not let it take over the literal
    // path.
    QTest::newRow("the more literal route wins")
            << Setup([](ServiceStandIn &s) {
                   s.setDefaultHandler("GET", "/api/games/featured",
                                       [](const RecordedRequest &) { return ScriptedReply::json(200, {{"featured", true}}); });
                   s.setDefaultHandler("GET", "/api/games/**",
                                       [](const RecordedRequest &) { return ScriptedReply::json(200, {{"any", true}}); });
               })
            << QStringList{"GET /api/games/featured", "GET /api/games/9/cover", "GET /api/games"}
            << QStringList{R"(200 {"featured":true})", R"(200 {"any":true})", R"(200 {"any":true})"};

    QTest::newRow("replaced default handler")
            << Setup([](ServiceStandIn &s) {
                   s.setDefaultHandler("GET", "/api/health",
                                       [](const RecordedRequest &) { return ScriptedReply::json(200, {{"ok", false}}); });
               })
            << QStringList{health} << QStringList{R"(200 {"ok":false})"};

    QTest::newRow("delayed answer")
            << Setup([](ServiceStandIn &s) {
                   s.script("GET", "/api/health", ScriptedReply::json(201, {{"late", true}}).withDelay(200ms),
                            ServiceStandIn::Repeat::Once);
               })
            << QStringList{health, health} << QStringList{R"(201 {"late":true})", ok};

    // The 60 seconds outlast the client's 3. The one-shot counts as used although its answer never
    // reached the client, so the second call gets the default.
    QTest::newRow("answer delayed past the client's time-out")
            << Setup([](ServiceStandIn &s) {
                   s.script("GET", "/api/health", ScriptedReply::error(500, "late").withDelay(60s),
                            ServiceStandIn::Repeat::Once);
               })
            << QStringList{health, health} << QStringList{"no reply", ok};

    QTest::newRow("never answered, once")
            << Setup([](ServiceStandIn &s) {
                   s.script("GET", "/api/health", ScriptedReply::neverAnswer(), ServiceStandIn::Repeat::Once);
               })
            << QStringList{health, health} << QStringList{"no reply", ok};

    // Persistent, because Qt's client sends the request once more after a drop.
    QTest::newRow("closed without reply")
            << Setup([](ServiceStandIn &s) {
                   s.script("POST", "/api/events", ScriptedReply::closeWithoutReply(), ServiceStandIn::Repeat::Always);
               })
            << QStringList{"POST /api/events", health}
            << QStringList{"no reply", ok};
}

void TestServiceStandIn::scriptedReplies()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, expected);

    // Rows that script nothing pass an empty function, and calling that would throw.
    if (setup)
        setup(*m_standIn);
    QStringList answers;
    for (const QString &call : std::as_const(calls)) {
        // "GET /api/health" splits at the first space into method and path. Each call waits for
        // the one before it, so queued replies meet the calls in a fixed order.
        QNetworkReply *reply = send(call.section(' ', 0, 0).toLatin1(), call.section(' ', 1));
        // Allows twice the transfer time-out, 6 seconds, so that an unanswered request is ended by
        // the client's own time-out before this check gives up.
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 2 * ShortTransferTimeoutMs);
        answers.append(describe(reply));
    }
    QCOMPARE(answers, expected);
}

void TestServiceStandIn::recordsEveryRequest()
{
    QSignalSpy received(m_standIn.get(), &ServiceStandIn::requestReceived);
    const QByteArray event = R"({"kind":"app.start","ts":1})";

    // The %26 in the name must be decoded only after the query is split at its ampersands;
    // otherwise "a b&c" would break into two parameters.
    QNetworkReply *first = send("GET", "/api/health?device=abc&name=a%20b%26c", {},
                                {{"X-Client-Version", "0.4.13"}, {"Authorization", "Bearer tok"}});
    // Waiting here fixes the order of the two requests, which the indexes 0 and 1 below rely on.
    QTRY_VERIFY(first->isFinished());
    QNetworkReply *second = send("POST", "/api/events", event,
                                 {{"Content-Type", "application/json"}, {"X-Device-Id", "d3v"}});
    QTRY_VERIFY(second->isFinished());

    QCOMPARE(received.size(), 2);
    const QList<RecordedRequest> record = m_standIn->requests();
    QCOMPARE(record.size(), 2);

    const RecordedRequest &health = record.at(0);
    QCOMPARE(health.index(), 0);
    QCOMPARE(health.method(), "GET");
    QCOMPARE(health.path(), "/api/health");
    QCOMPARE(health.queryValue("device"), "abc");
    QCOMPARE(health.queryValue("name"), "a b&c");
    // The three spellings used for lookups here and below differ from what was sent, so header
    // names have to match without regard to case.
    QCOMPARE(health.header("x-client-version"), "0.4.13");
    QCOMPARE(health.header("AUTHORIZATION"), "Bearer tok");
    QVERIFY(!health.hasHeader("X-Device-Id"));
    QVERIFY(health.body().isEmpty());

    const RecordedRequest &posted = record.at(1);
    QCOMPARE(posted.index(), 1);
    QCOMPARE(posted.method(), "POST");
    QCOMPARE(posted.path(), "/api/events");
    QCOMPARE(posted.body(), event);
    QCOMPARE(posted.json().object().value("kind").toString(), "app.start");
    QCOMPARE(posted.header("content-type"), "application/json");
    QCOMPARE(posted.header("x-device-id"), "d3v");
    QVERIFY(!posted.hasHeader("Authorization"));

    // The second emission's first argument is the request itself. It has to carry the same index
    // and body as the stored record.
    const auto signalled = received.at(1).at(0).value<RecordedRequest>();
    QCOMPARE(signalled.index(), 1);
    QCOMPARE(signalled.body(), event);
    QCOMPARE(m_standIn->requestsTo("POST", "/api/events").size(), 1);

    // Clearing also restarts the numbering, so the next request is index 0 again and not 2.
    m_standIn->clearRecord();
    QVERIFY(m_standIn->requests().isEmpty());
    QNetworkReply *third = send("GET", "/api/health");
    QTRY_VERIFY(third->isFinished());
    QCOMPARE(m_standIn->requests().size(), 1);
    QCOMPARE(m_standIn->requests().first().index(), 0);
}

// The delay runs on a timer: a second client is answered while the first waits.
void TestServiceStandIn::delayHoldsOnlyItsOwnConnection()
{
    m_standIn->script("GET", "/api/health", ScriptedReply::json(200, {{"slow", true}}).withDelay(2s),
                      ServiceStandIn::Repeat::Once);
    QStringList finished;
    // The replies outlive a case that failed half-way; the connections end with it.
    const QObject caseScope;

    QNetworkReply *slow = send("GET", "/api/health", {}, {}, 10000);
    // The scope object is declared after the list, so it is destroyed first and the handlers are
    // disconnected before the list they write to is gone.
    connect(slow, &QNetworkReply::finished, &caseScope, [&finished, slow] { finished.append(describe(slow)); });
    // The slow request must have reached the server before the quick one is sent, or the quick one
    // could take the delayed one-shot reply.
    QTRY_COMPARE(m_standIn->requests().size(), 1);
    QNetworkReply *quick = send("GET", "/api/health", {}, {}, 10000);
    connect(quick, &QNetworkReply::finished, &caseScope, [&finished, quick] { finished.append(describe(quick)); });

    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
    // The list holds the order of finishing, so the quick answer comes first although it was asked
    // for second.
    QCOMPARE(finished, (QStringList{"200 " + QString::fromUtf8(HealthBody), R"(200 {"slow":true})"}));
    // On a shared connection the quick answer would have to queue behind the slow one, so the case
    // only means something with two.
    QVERIFY(m_standIn->requests().at(0).connectionId() != m_standIn->requests().at(1).connectionId());
}

// The writes go out one after another on a single connection. The statuses column lists all
// answers expected, so a surplus one fails the row too, and closes tells whether the server must
// hang up afterwards.
void TestServiceStandIn::rawConnections_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("lastConnectionHeader");

    const QByteArray health = get("/api/health");
    // The head takes 63 bytes and the body 5, 68 in all. No handler exists for this route, so the
    // answer is 404, but the body must still be consumed for the next request to be found.
    const QByteArray post = "POST /api/events HTTP/1.1\r\nHost: standin\r\nContent-Length: 5\r\n\r\nabcde";

    // Served, and the connection kept.
    QTest::newRow("pipelined in one write")
            << Setup() << QList<QByteArray>{health + post + get("/api/nowhere")}
            << QList<int>{200, 404, 404} << false << QByteArray("keep-alive");
    // The first request's closing blank line is cut between its CR and LF. The cut at byte 65
    // leaves "ab" of the second request's body in one write and "cde" in the next.
    QTest::newRow("split inside head and body")
            << Setup() << QList<QByteArray>{"GET /api/he", "alth HTTP/1.1\r\nHo", "st: standin\r\n\r",
                                            "\n" + post.left(65), post.mid(65)}
            << QList<int>{200, 404} << false << QByteArray("keep-alive");
    QTest::newRow("stray line ends before a request")
            << Setup() << QList<QByteArray>{"\r\n\r\n" + health}
            << QList<int>{200} << false << QByteArray("keep-alive");
    // The 404 is ready at once but has to wait about 300 ms behind the delayed 200, because
    // answers on one connection must follow the order of the requests.
    QTest::newRow("pipelined behind a delayed reply keep their order")
            << Setup([](ServiceStandIn &s) {
                   s.script("GET", "/api/health", ScriptedReply::json(200, {{"slow", true}}).withDelay(300ms),
                            ServiceStandIn::Repeat::Once);
               })
            << QList<QByteArray>{health + get("/api/nowhere")} << QList<int>{200, 404} << false << QByteArray("keep-alive");

    // Served, then closed as asked.
    QTest::newRow("Connection: close")
            << Setup() << QList<QByteArray>{get("/api/health", "Connection: close\r\n") + health}
            << QList<int>{200} << true << QByteArray("close");
    // HTTP/1.0 closes by default, and it also needs no Host header, unlike the HTTP/1.1 row
    // further down.
    QTest::newRow("HTTP/1.0 without keep-alive")
            << Setup() << QList<QByteArray>{"GET /api/health HTTP/1.0\r\n\r\n"}
            << QList<int>{200} << true << QByteArray("close");
    // The only response was written before the drop, so it still says keep-alive. The request
    // behind the dropped one gets no answer.
    QTest::newRow("dropped after an answered request")
            << Setup([](ServiceStandIn &s) {
                   s.script("GET", "/api/nowhere", ScriptedReply::closeWithoutReply(), ServiceStandIn::Repeat::Once);
               })
            << QList<QByteArray>{health + get("/api/nowhere") + health} << QList<int>{200} << true
            << QByteArray("keep-alive");

    // Refused, then closed: the stream cannot be trusted any further.
    const auto refused = [](const char *name, const QByteArray &bytes, int status) {
        // Each of these rows sends its bytes in one write and expects exactly one status, a
        // "close" header and the end of the connection.
        QTest::newRow(name) << Setup() << QList<QByteArray>{bytes} << QList<int>{status} << true
                            << QByteArray("close");
    };
    refused("not HTTP", "hello\r\n\r\n", 400);
    refused("request line without version", "GET /api/health\r\nHost: standin\r\n\r\n", 400);
    refused("absolute target", "GET http://standin/api/health HTTP/1.1\r\nHost: standin\r\n\r\n", 400);
    refused("header without colon", get("/api/health", "X-Client-Version 1\r\n"), 400);
    refused("space before colon", get("/api/health", "Accept : */*\r\n"), 400);
    refused("folded header", get("/api/health", "Accept: a\r\n  b\r\n"), 400);
    refused("bare CR in a value", get("/api/health", "Accept: a\rInjected: b\r\n"), 400);
    refused("HTTP/1.1 without Host", "GET /api/health HTTP/1.1\r\n\r\n", 400);
    // get() already writes one Host line, so this extra header makes the second.
    refused("two Host fields", get("/api/health", "Host: other\r\n"), 400);
    refused("Content-Length not a number", get("/api/health", "Content-Length: 5x\r\n"), 400);
    refused("differing Content-Lengths", get("/api/health", "Content-Length: 1\r\nContent-Length: 2\r\n"), 400);
    // No body bytes follow, so the refusal has to come from the announced length alone and not
    // from data received.
    refused("body over the cap", get("/api/events", "Content-Length: 999999999999\r\n"), 413);
    refused("head over the cap", get("/api/health", "X-Pad: " + QByteArray(70 * 1024, 'a') + "\r\n"), 431);
    // The chunk data after the head must not be read as another request; a second answer would
    // make the status list differ.
    refused("chunked body", get("/api/events", "Transfer-Encoding: chunked\r\n") + "5\r\nabcde\r\n0\r\n\r\n", 501);
    refused("HTTP/2.0", "GET /api/health HTTP/2.0\r\nHost: standin\r\n\r\n", 505);
    // A well-formed request follows in the same write, yet only the 400 may come back.
    refused("request behind a malformed one", "hello\r\n\r\n" + health, 400);
}

void TestServiceStandIn::rawConnections()
{
    QFETCH(Setup, setup);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QList<int>, statuses);
    QFETCH(bool, closes);
    QFETCH(QByteArray, lastConnectionHeader);

    if (setup)
        setup(*m_standIn);
    // Declared ahead of the socket so that it outlives it, since the socket's handler appends to
    // it.
    QByteArray received;
    QTcpSocket socket;
    connect(&socket, &QTcpSocket::readyRead, this, [&socket, &received] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, m_standIn->port());
    QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
    for (const QByteArray &bytes : std::as_const(writes)) {
        socket.write(bytes);
        // Each piece is flushed and followed by a short pause, which gives the server a chance to
        // read it on its own before the next one arrives.
        QTRY_COMPARE(socket.bytesToWrite(), 0);
        QTest::qWait(10);
    }

    // A disconnect ends the wait as well, so a connection dropped early shows up as a difference
    // in the statuses instead of running into the time-out.
    QTRY_VERIFY(parseResponses(received).size() >= statuses.size()
                || socket.state() == QAbstractSocket::UnconnectedState);
    // The last response can be complete before the disconnect is noticed, so the close needs a
    // wait of its own.
    if (closes)
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    const QList<RawResponse> responses = parseResponses(received);
    QList<int> answered;
    for (const RawResponse &response : responses)
        answered.append(response.status);
    QCOMPARE(answered, statuses);
    // Every row expects at least one status, so once the lists have compared equal there is a last
    // response to look at.
    QCOMPARE(responses.last().connection, lastConnectionHeader);
    if (responses.last().status >= 400)
        QVERIFY(responses.last().body.contains("\"error\""));
    QCOMPARE(socket.state(), closes ? QAbstractSocket::UnconnectedState : QAbstractSocket::ConnectedState);
}

void TestServiceStandIn::parserTakesRequestsHoweverTheBytesArrive_data()
{
    QTest::addColumn<qsizetype>("chunkSize");
    QTest::addColumn<bool>("bareLineFeeds");

    // 1 << 20 is 1048576 bytes, more than the stream holds, so everything arrives in a single
    // append.
    QTest::newRow("whole stream") << qsizetype(1 << 20) << false;
    QTest::newRow("byte by byte") << qsizetype(1) << false;
    QTest::newRow("seven-byte pieces") << qsizetype(7) << false;
    QTest::newRow("byte by byte, LF line ends") << qsizetype(1) << true;
}

void TestServiceStandIn::parserTakesRequestsHoweverTheBytesArrive()
{
    QFETCH(qsizetype, chunkSize);
    QFETCH(bool, bareLineFeeds);

    // Three requests back to back: one with a query and no body, one whose 7-byte body ends in CR
    // LF, and one with an explicit length of 0.
    QByteArray stream = "GET /api/health?x=1 HTTP/1.1\r\nHost: a\r\nAccept: application/json\r\n\r\n"
                        "POST /api/events HTTP/1.1\r\nHost: a\r\nContent-Length: 7\r\n\r\n{\"a\":\r\n"
                        "POST /api/empty HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n";
    if (bareLineFeeds) {
        // The body's own CR LF is data and must survive.
        stream.replace("\r\n\r\n{\"a\":\r\n", "\n\n{\"a\":\r\n");
        // This matches the request lines, which end in "HTTP/1.1". The other header lines keep CR
        // LF, apart from those before the body changed above, so the parser meets both line ends
        // in one stream.
        stream.replace("1\r\n", "1\n");
    }

    HttpRequestParser parser(64 * 1024, 1024);
    QList<RecordedRequest> requests;
    for (qsizetype at = 0; at < stream.size(); at += chunkSize) {
        // The last piece is cut to what is left, because sliced() must not reach past the end.
        parser.append(QByteArrayView(stream).sliced(at, std::min(chunkSize, stream.size() - at)));
        // One append may complete several requests, all three for the whole stream, so next() is
        // called until it asks for more. A refusal fails the comparison inside and leaves the
        // test, so it cannot loop forever.
        for (auto outcome = parser.next(); outcome.result != HttpRequestParser::Result::NeedMore;
             outcome = parser.next()) {
            QCOMPARE(outcome.result, HttpRequestParser::Result::Complete);
            requests.append(outcome.request);
        }
    }

    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(0).target(), "/api/health?x=1");
    QCOMPARE(requests.at(0).header("accept"), "application/json");
    QCOMPARE(requests.at(1).method(), "POST");
    QCOMPARE(requests.at(1).body(), "{\"a\":\r\n");
    QCOMPARE(requests.at(2).path(), "/api/empty");
    QVERIFY(requests.at(2).body().isEmpty());
}

void TestServiceStandIn::executableServesUntilSignalled_data()
{
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestServiceStandIn::executableServesUntilSignalled()
{
    QFETCH(int, signalNumber);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString urlFile = dir.filePath("standin.url");
    // If a check below fails while the program is running, the destructor kills it, so no server
    // stays behind.
    QProcess process;
    process.start(QStringLiteral(STANDIN_EXECUTABLE), {"--url-file", urlFile});
    QVERIFY(process.waitForStarted());

    // The file is read once, as soon as it exists, so the complete address must be in it by the
    // time it appears.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(urlFile), ProcessStartTimeoutMs);
    QFile file(urlFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY(written.startsWith("http://127.0.0.1:"));
    QVERIFY(written.endsWith('\n'));
    QTRY_VERIFY(process.canReadLine());
    // Standard output must carry the same line as the file, including the line end.
    QCOMPARE(process.readLine(), written);

    QNetworkRequest request(QUrl(QString::fromUtf8(written.trimmed()) + "/api/health"));
    request.setTransferTimeout(ShortTransferTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(describe(reply), "200 " + QString::fromUtf8(HealthBody));

    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signalNumber), 0);
    QVERIFY(process.waitForFinished(ProcessStartTimeoutMs));
    // A process ended by an unhandled signal would be reported as a crash, so a normal exit with
    // code 0 shows that the signal was caught and led to an orderly stop.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void TestServiceStandIn::executableRefusesBadUpdateOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");

    // The program's own file stands in for an installer, since it is sure to exist; its content
    // does not matter to these rows.
    const QString readable = QStringLiteral(STANDIN_EXECUTABLE);
    QTest::newRow("release without installer") << QStringList{"--offer-release", "0.5.0"} << "--installer";
    QTest::newRow("unreadable installer")
        << QStringList{"--offer-release", "0.5.0", "--installer", "/nonexistent/installer"} << "--installer";
    QTest::newRow("unknown download")
        << QStringList{"--offer-release", "0.5.0", "--installer", readable, "--installer-serves", "slowly"}
        << "--installer-serves";
    // The tunnel options are still read beside the update ones.
    QTest::newRow("bad relay beside a release")
        << QStringList{"--offer-release", "0.5.0", "--installer", readable, "--relay", "nonsense"} << "--relay";
    QTest::newRow("more loopback relays than it starts") << QStringList{"--local-relays", "6"} << "--local-relays";
    QTest::newRow("loopback relays not a number") << QStringList{"--local-relays", "three"} << "--local-relays";
}

void TestServiceStandIn::executableRefusesBadUpdateOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);

    QProcess process;
    process.start(QStringLiteral(STANDIN_EXECUTABLE), arguments);
    // Bad options must end the program without any signal. If it started serving instead, this
    // wait would run out and fail.
    QVERIFY(process.waitForFinished(ProcessStartTimeoutMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    // The message on standard error has to name the option at fault, and standard output stays
    // empty, so a script reading the address from there gets nothing.
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(problem));
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

// Runs with a core application, which supplies the event loop for sockets and processes without
// needing a display.
QTEST_GUILESS_MAIN(TestServiceStandIn)
#include "tst_servicestandin.moc"

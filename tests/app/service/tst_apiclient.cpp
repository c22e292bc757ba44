// The REST client against the service stand-in: what every request carries,
// how each kind of reply becomes an ApiResponse, when the session counts as
// rejected, waiting at quit, redirects and oversized bodies. The script
// callbacks, which need a JavaScript engine, are tst_apiclient_script.
#include "ApiClientRig.h"
#include "service/ApiClient.h"
#include "service/DeviceIdentity.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// initTestCase gives this to the application, and requestEnvelope expects it back in the
// X-Client-Version header.
const QString ClientVersion = QStringLiteral("0.4.13-test");
const QString FirstToken = QStringLiteral("token-1");
const QString SecondToken = QStringLiteral("token-2");

// A chunked body of the given size whose Content-Length header claims 10 bytes,
// so only counting what arrives can catch it.
ScriptedReply chunkedWithFalseLength(qint64 totalBytes)
{
    // One piece is 1 MiB. The loop counts payload only and sends whole pieces, so a size that is
    // not a multiple is rounded up: 1 MiB + 1 byte goes out as two pieces.
    const QByteArray piece(1 << 20, 'x');
    QByteArray body;
    for (qint64 sent = 0; sent < totalBytes; sent += piece.size())
        body += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    // The zero-length chunk ends the body. Without it the reply would never be complete, and a
    // client that missed the limit would wait on instead of accepting it.
    body += "0\r\n\r\n";
    return ScriptedReply::raw(200, body, "application/json")
        .withHeader("Transfer-Encoding", "chunked")
        .withHeader("Content-Length", "10");
}

// The client method a requestEnvelope row sends through.
enum class Call { Get, Post, PostRaw };
// What a sessionRejection row does to the client's token between sending the request and the end
// of its callback.
enum class TokenChange { None, ChangedWhilePending, ClearedInCallback };

} // namespace

// Lets the enums be stored as test data columns. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace, and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(TokenChange)

class TestApiClient : public QObject {
    Q_OBJECT

public:
    explicit TestApiClient(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private Q_SLOTS:
    void initTestCase();
    void requestEnvelope_data();
    void requestEnvelope();
    void httpReplies_data();
    void httpReplies();
    void noHttpReply_data();
    void noHttpReply();
    void sessionRejection_data();
    void sessionRejection();
    void waitForIdle();
    void destroyedClientCallsNothing();
    void redirects_data();
    void redirects();
    void oversizedBody_data();
    void oversizedBody();

private:
    // Held by reference, so the sandbox has to outlive this object.
    const SettingsSandbox& m_sandbox;
};

void TestApiClient::initTestCase()
{
    // Qt Test runs this before the other slots, so each client made later sees the version.
    QCoreApplication::setApplicationVersion(ClientVersion);
}

void TestApiClient::requestEnvelope_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("token");
    // The type expected on the recorded request. The GET rows expect application/json too,
    // although they send no body.
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");

    // Keys in the order Qt writes them, so the bytes compare.
    const QByteArray json = R"({"n":1,"name":"Ana"})";
    QTest::newRow("get, signed out") << Call::Get << QString() << QByteArray("application/json") << QByteArray();
    QTest::newRow("get, signed in") << Call::Get << FirstToken << QByteArray("application/json") << QByteArray();
    QTest::newRow("post, signed in") << Call::Post << FirstToken << QByteArray("application/json") << json;
    QTest::newRow("post, signed out") << Call::Post << QString() << QByteArray("application/json") << json;
    // The token has a non-ASCII letter, so its encoding in the header shows: UTF-8 is expected.
    // The body starts with a zero byte, so its length is given explicitly; measured as a C string
    // it would be empty.
    QTest::newRow("upload with its own type and header")
        << Call::PostRaw << QStringLiteral("tok\u00e9n") << QByteArray("application/octet-stream")
        << QByteArray("\x00\x01dump", 6);
}

void TestApiClient::requestEnvelope()
{
    QFETCH(Call, call);
    QFETCH(QString, token);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);

    ClientRig rig(m_sandbox);
    rig.client().setToken(token);
    const auto response = rig.await([&](ApiCallback cb) {
        switch (call) {
        case Call::Get:
            rig.client().get(ClientRig::Path, std::move(cb));
            break;
        case Call::Post:
            // The row's text is parsed into an object and the client writes it out again. The byte
            // comparison below therefore holds only for compact text with its keys in sorted
            // order.
            rig.client().post(ClientRig::Path, QJsonDocument::fromJson(body).object(), std::move(cb));
            break;
        case Call::PostRaw:
            rig.client().postRaw(ClientRig::Path, body, contentType, {{"X-Dump-Name", "a.dmp"}, {"Accept", "*/*"}},
                                 std::move(cb));
            break;
        }
    });
    QVERIFY(response);

    const QList<RecordedRequest> requests = rig.server().requests();
    QCOMPARE(requests.size(), 1);
    const RecordedRequest& request = requests.first();
    QCOMPARE(request.method(), call == Call::Get ? QByteArray("GET") : QByteArray("POST"));
    QCOMPARE(request.path(), ClientRig::Path);
    QCOMPARE(request.body(), body);
    QCOMPARE(request.header("Content-Type"), contentType);
    // An extra header of the same name replaces the envelope's own.
    QCOMPARE(request.header("Accept"), call == Call::PostRaw ? QByteArray("*/*") : QByteArray("application/json"));
    QCOMPARE(request.header("X-Client-Version"), ClientVersion.toLatin1());
    // A device may have no id, and then the header must be missing, not sent empty. header() alone
    // cannot tell the two apart, as an absent header reads as an empty value, hence the separate
    // hasHeader check.
    const QString deviceId = DeviceIdentity::deviceId();
    QCOMPARE(request.hasHeader("X-Device-Id"), !deviceId.isEmpty());
    QCOMPARE(request.header("X-Device-Id"), deviceId.toLatin1());
    // The same rule for the token: signed out means no Authorization header at all, not a bare
    // "Bearer ".
    QCOMPARE(request.hasHeader("Authorization"), !token.isEmpty());
    if (!token.isEmpty())
        QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
    QCOMPARE(request.header("X-Dump-Name"), call == Call::PostRaw ? QByteArray("a.dmp") : QByteArray());
}

void TestApiClient::httpReplies_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("status");
    // A null document stands for a body that is missing or not JSON.
    QTest::addColumn<QJsonDocument>("doc");
    // Empty: the network layer's text, whatever it says.
    QTest::addColumn<QString>("error");

    const QJsonObject user{{QStringLiteral("name"), QStringLiteral("Ana")}};
    const QJsonArray list{1, 2};
    QTest::newRow("200 object") << ScriptedReply::json(200, user) << true << 200 << QJsonDocument(user) << QString();
    QTest::newRow("201 array") << ScriptedReply::json(201, QJsonDocument(list)) << true << 201 << QJsonDocument(list)
                               << QString();
    // The status alone decides ok. An unreadable body on a 200 only leaves the document null, with
    // no error set.
    QTest::newRow("200 not JSON") << ScriptedReply::raw(200, "<html>ok</html>", "text/html") << true << 200
                                  << QJsonDocument() << QString();
    QTest::newRow("204") << ScriptedReply::raw(204, {}, {}) << true << 204 << QJsonDocument() << QString();
    // The body's error text becomes the response's error, and the parsed document is still handed
    // over.
    QTest::newRow("400 with error") << ScriptedReply::error(400, QStringLiteral("E-mail inválido."))
                                    << false << 400 << QJsonDocument(QJsonObject{{"error", "E-mail inválido."}})
                                    << QStringLiteral("E-mail inválido.");
    QTest::newRow("400 empty body") << ScriptedReply::raw(400, {}, {}) << false << 400 << QJsonDocument()
                                    << QString();
    // A number under "error" is not usable as text, so some other non-empty message must take its
    // place. The document keeps the 7.
    QTest::newRow("400 error not a text")
        << ScriptedReply::json(400, QJsonObject{{"error", 7}}) << false << 400
        << QJsonDocument(QJsonObject{{"error", 7}}) << QString();
    // An empty text is treated like a missing one: a failed response never has an empty error.
    QTest::newRow("400 empty error text")
        << ScriptedReply::json(400, QJsonObject{{"error", ""}}) << false << 400
        << QJsonDocument(QJsonObject{{"error", ""}}) << QString();
    QTest::newRow("429 with error") << ScriptedReply::error(429, QStringLiteral("rate_limited")) << false << 429
                                    << QJsonDocument(QJsonObject{{"error", "rate_limited"}})
                                    << QStringLiteral("rate_limited");
    QTest::newRow("500 HTML") << ScriptedReply::raw(500, "<h1>oops</h1>", "text/html") << false << 500
                              << QJsonDocument() << QString();
    QTest::newRow("503 with error") << ScriptedReply::error(503, QStringLiteral("maintenance")) << false << 503
                                    << QJsonDocument(QJsonObject{{"error", "maintenance"}})
                                    << QStringLiteral("maintenance");
}

void TestApiClient::httpReplies()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, ok);
    QFETCH(int, status);
    QFETCH(QJsonDocument, doc);
    QFETCH(QString, error);

    ClientRig rig(m_sandbox);
    rig.server().script("GET", ClientRig::Path, reply, ServiceStandIn::Repeat::Always);
    const auto response = rig.get();
    QVERIFY(response);
    QCOMPARE(response->ok, ok);
    QCOMPARE(response->status, status);
    QCOMPARE(response->doc, doc);
    // Three cases: success has no error, a text in the row must match exactly, and an empty column
    // on a failure only asks for some message, because Qt's wording is not fixed here.
    if (ok)
        QCOMPARE(response->error, QString());
    else if (!error.isEmpty())
        QCOMPARE(response->error, error);
    else
        QVERIFY(!response->error.isEmpty());
    QCOMPARE(rig.client().pendingCount(), 0);
}

void TestApiClient::noHttpReply_data()
{
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<ScriptedReply>("reply");

    QTest::newRow("connection refused") << refusingBaseUrl() << ScriptedReply();
    // Qt sends once more on a fresh connection after a drop: the drop repeats.
    QTest::newRow("connection closed without reply") << QString() << ScriptedReply::closeWithoutReply();
    QTest::newRow("time-out") << QString() << ScriptedReply::neverAnswer();
}

void TestApiClient::noHttpReply()
{
    QFETCH(QString, baseUrl);
    QFETCH(ScriptedReply, reply);

    ClientRig rig(m_sandbox, baseUrl);
    rig.server().script("GET", ClientRig::Path, reply, ServiceStandIn::Repeat::Always);
    // Has to stay well below ReplyWaitMs. With a longer limit the time-out row would make await
    // give up first and return nothing.
    rig.client().setJsonTimeoutMs(300);
    // Signed in on purpose: a network failure must not be taken for a rejected session even when
    // there is a session to lose.
    rig.client().setToken(FirstToken);
    QSignalSpy rejected(&rig.client(), &ApiClient::sessionRejected);

    const auto response = rig.get();
    QVERIFY(response);
    QCOMPARE(response->ok, false);
    // Status 0 marks that no HTTP reply arrived, which sets these cases apart from an error status
    // such as 500.
    QCOMPARE(response->status, 0);
    QVERIFY(response->doc.isNull());
    QVERIFY(!response->error.isEmpty());
    QCOMPARE(rejected.count(), 0);
    QCOMPARE(rig.client().pendingCount(), 0);
}

// A rejection needs all of these: status 401, one of the two known codes spelled exactly, a token
// on the request, and that same token still current once the callback has run. Each row without a
// rejection breaks one of them.
void TestApiClient::sessionRejection_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("token");
    QTest::addColumn<TokenChange>("tokenChange");
    // Empty: no rejection.
    QTest::addColumn<QString>("rejection");

    const QString replaced = QStringLiteral("session_replaced");
    const QString expired = QStringLiteral("session_expired");
    QTest::newRow("replaced, current token") << 401 << replaced << FirstToken << TokenChange::None << replaced;
    QTest::newRow("expired, current token") << 401 << expired << FirstToken << TokenChange::None << expired;
    // The 401 speaks of a token the client no longer holds. Reporting it would end the newer
    // session.
    QTest::newRow("replaced, older token")
        << 401 << replaced << FirstToken << TokenChange::ChangedWhilePending << QString();
    // The callback has already signed out, so there is no session left to report as rejected.
    QTest::newRow("replaced, callback signs out")
        << 401 << replaced << FirstToken << TokenChange::ClearedInCallback << QString();
    QTest::newRow("replaced, sent signed out") << 401 << replaced << QString() << TokenChange::None << QString();
    QTest::newRow("other code") << 401 << QStringLiteral("invalid_token") << FirstToken << TokenChange::None
                                << QString();
    QTest::newRow("code in a different case") << 401 << QStringLiteral("SESSION_REPLACED") << FirstToken
                                              << TokenChange::None << QString();
    QTest::newRow("403 replaced") << 403 << replaced << FirstToken << TokenChange::None << QString();
}

void TestApiClient::sessionRejection()
{
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, token);
    QFETCH(TokenChange, tokenChange);
    QFETCH(QString, rejection);

    ClientRig rig(m_sandbox);
    const QJsonObject body{{QStringLiteral("error"), QStringLiteral("Sessão encerrada.")}, {QStringLiteral("code"), code}};
    // The delay keeps the request pending while the token is swapped.
    rig.server().script("GET", ClientRig::Path, ScriptedReply::json(status, body).withDelay(100ms),
                        ServiceStandIn::Repeat::Always);
    ApiClient& client = rig.client();
    client.setToken(token);
    QSignalSpy rejected(&client, &ApiClient::sessionRejected);

    // Starts at -1 so that a callback that never ran cannot pass for one that saw no rejection.
    // The expected 0 fixes the order: the callback first, then the signal.
    int rejectionsSeenByCallback = -1;
    const auto response = rig.await([&](ApiCallback done) {
        // done is copied because the outer lambda has returned by the time the reply comes. The
        // other captures live in this function, which waits inside await.
        client.get(ClientRig::Path, [&, done](const ApiResponse& r) {
            rejectionsSeenByCallback = int(rejected.count());
            if (tokenChange == TokenChange::ClearedInCallback)
                client.setToken({});
            done(r);
        });
        // Comes after get, so the request belongs to the first token while the client already
        // holds the second when the 401 arrives.
        if (tokenChange == TokenChange::ChangedWhilePending)
            client.setToken(SecondToken);
    });
    QVERIFY(response);
    QCOMPARE(response->status, status);
    QCOMPARE(rejectionsSeenByCallback, 0);
    QCOMPARE(rejected.count(), rejection.isEmpty() ? 0 : 1);
    if (!rejection.isEmpty())
        QCOMPARE(rejected.first().first().toString(), rejection);
}

void TestApiClient::waitForIdle()
{
    ClientRig rig(m_sandbox);
    ApiClient& client = rig.client();

    // Nothing pending: returns without turning the event loop even once.
    bool hasTurned = false;
    // A zero timer fires on the first turn of the event loop, so the flag tells whether
    // waitForIdle let it turn. Having the client as context cancels the timer if the client goes
    // first.
    QTimer::singleShot(0, &client, [&hasTurned] { hasTurned = true; });
    client.waitForIdle(10000);
    QVERIFY(!hasTurned);

    // A reply that comes runs its callback inside the wait.
    rig.server().script("GET", QStringLiteral("/api/slow"), ScriptedReply::json(200, QJsonObject{}).withDelay(100ms),
                        ServiceStandIn::Repeat::Always);
    bool isAnswered = false;
    client.get(QStringLiteral("/api/slow"), [&isAnswered](const ApiResponse&) { isAnswered = true; });
    // The limit is far above the 100 ms delay, so coming back with the callback run shows that the
    // wait ended on the reply.
    client.waitForIdle(ClientRig::ReplyWaitMs);
    QVERIFY(isAnswered);
    QCOMPARE(client.pendingCount(), 0);

    // A reply that never comes: the wait ends at its limit with the request still out.
    rig.server().script("GET", QStringLiteral("/api/never"), ScriptedReply::neverAnswer(),
                        ServiceStandIn::Repeat::Always);
    bool isCalled = false;
    client.get(QStringLiteral("/api/never"), [&isCalled](const ApiResponse&) { isCalled = true; });
    client.waitForIdle(200);
    QVERIFY(!isCalled);
    // Reaching the limit does not cancel the request: it still counts as pending and its callback
    // has not run.
    QCOMPARE(client.pendingCount(), 1);
}

void TestApiClient::destroyedClientCallsNothing()
{
    ClientRig rig(m_sandbox);
    rig.server().script("GET", ClientRig::Path, ScriptedReply::json(200, QJsonObject{}).withDelay(100ms),
                        ServiceStandIn::Repeat::Always);
    bool isCalled = false;
    rig.client().get(ClientRig::Path, [&isCalled](const ApiResponse&) { isCalled = true; });
    QTRY_COMPARE_WITH_TIMEOUT(rig.server().requests().size(), 1, ClientRig::ReplyWaitMs);
    rig.destroyClient();
    // Three times the reply's delay, so a late callback would have had time to show up.
    QTest::qWait(300);
    QVERIFY(!isCalled);
}

void TestApiClient::redirects_data()
{
    QTest::addColumn<bool>("toOtherOrigin");
    QTest::newRow("same origin is followed") << false;
    QTest::newRow("other origin is refused") << true;
}

void TestApiClient::redirects()
{
    QFETCH(bool, toOtherOrigin);

    ClientRig rig(m_sandbox);
    // A second server running beside the rig's own, so its address is another origin.
    ServiceStandIn other;
    QVERIFY(other.listen());
    const QString landing = QStringLiteral("/api/landing");
    const QString target = (toOtherOrigin ? other.baseUrl() : rig.server().baseUrl()) + landing;
    rig.server().script("GET", ClientRig::Path,
                        ScriptedReply::raw(302, {}, {}).withHeader("Location", target.toLatin1()),
                        ServiceStandIn::Repeat::Always);
    const QJsonObject landed{{QStringLiteral("landed"), true}};
    // Both servers would answer the landing path with the same success. A redirect followed by
    // mistake therefore shows up as a recorded request and an ok response, not as a chance
    // failure.
    rig.server().script("GET", landing, ScriptedReply::json(200, landed), ServiceStandIn::Repeat::Always);
    other.script("GET", landing, ScriptedReply::json(200, landed), ServiceStandIn::Repeat::Always);
    rig.client().setToken(FirstToken);

    const auto response = rig.get();
    QVERIFY(response);
    // Nothing, the token least of all, reaches the other origin.
    QCOMPARE(other.requests().size(), 0);
    if (toOtherOrigin) {
        QCOMPARE(response->ok, false);
        QVERIFY(response->doc.isNull());
        QVERIFY(!response->error.isEmpty());
        return;
    }
    // A redirect within the origin is invisible to the caller: the response is the landing page's,
    // and the token travels along on the second request.
    QCOMPARE(response->ok, true);
    QCOMPARE(response->doc.object(), landed);
    const QList<RecordedRequest> followed = rig.server().requestsTo("GET", landing);
    QCOMPARE(followed.size(), 1);
    QCOMPARE(followed.first().header("Authorization"), "Bearer " + FirstToken.toUtf8());
}

void TestApiClient::oversizedBody_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("ok");

    // The limit itself is still accepted; one byte more, in the next row, is not. The body is all
    // spaces, which is not JSON.
    QTest::newRow("exactly the limit") << ScriptedReply::raw(200, QByteArray(ApiClient::maxReplyBytes, ' '), "text/plain")
                                       << true;
    QTest::newRow("declared length past the limit")
        << ScriptedReply::raw(200, QByteArray(ApiClient::maxReplyBytes + 1, ' '), "application/json") << false;
    // One MiB over the limit, sent in whole 1 MiB pieces. The header claims 10 bytes, so a check
    // of the declared length alone would let it through.
    QTest::newRow("chunked past the limit, length understated")
        << chunkedWithFalseLength(ApiClient::maxReplyBytes + (1 << 20)) << false;
}

void TestApiClient::oversizedBody()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, ok);

    ClientRig rig(m_sandbox);
    rig.server().script("GET", ClientRig::Path, reply, ServiceStandIn::Repeat::Always);
    const auto response = rig.get();
    QVERIFY(response);
    QCOMPARE(response->ok, ok);
    // Holds for each row: the refused bodies give no document, and the accepted one is blank text.
    QVERIFY(response->doc.isNull());
    // A body over the limit fails with this exact text although its status was 200, so ok does not
    // depend on the status alone here.
    QCOMPARE(response->error, ok ? QString() : QStringLiteral("Resposta do servidor grande demais."));
    QCOMPARE(rig.client().pendingCount(), 0);
}

// QCoreApplication is enough, as nothing in these tests needs a GUI.
QUORVEL_SANDBOXED_TEST_MAIN(TestApiClient, QCoreApplication)
#include "tst_apiclient.moc"

// The REST client against the service stand-in: what every request carries,
// how each kind of reply becomes an ApiResponse, when the session counts as
// rejected, the script callbacks, waiting at quit, redirects and oversized bodies.
#include "ServiceStandIn.h"
#include "SettingsSandbox.h"
#include "service/ApiClient.h"
#include "service/DeviceIdentity.h"
#include "settings/AppConfig.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <optional>
#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

const QString ClientVersion = QStringLiteral("0.4.13-test");
const QString Path = QStringLiteral("/api/thing");
const QString FirstToken = QStringLiteral("token-1");
const QString SecondToken = QStringLiteral("token-2");
constexpr int ReplyWaitMs = 15000;

// One client pointed at one stand-in.
class ClientRig {
public:
    explicit ClientRig(const SettingsSandbox& sandbox, const QString& baseUrl = {})
    {
        const bool isListening = m_server.listen();
        Q_ASSERT(isListening);
        qputenv("QUORVEL_API_URL", (baseUrl.isEmpty() ? m_server.baseUrl() : baseUrl).toUtf8());
        m_config = std::make_unique<AppConfig>(sandbox.path(QStringLiteral("autostart")));
        qunsetenv("QUORVEL_API_URL");
        m_client = std::make_unique<ApiClient>(m_config.get());
    }

    ServiceStandIn& server() { return m_server; }
    ApiClient& client() { return *m_client; }
    void destroyClient() { m_client.reset(); }

    // Sends through the given call and waits for its one callback.
    template <typename Send>
    std::optional<ApiResponse> await(Send send)
    {
        std::optional<ApiResponse> response;
        send([&response](const ApiResponse& r) { response = r; });
        if (!QTest::qWaitFor([&response] { return response.has_value(); }, ReplyWaitMs))
            return std::nullopt;
        return response;
    }

    std::optional<ApiResponse> get(const QString& path = Path)
    {
        return await([this, &path](ApiCallback cb) { m_client->get(path, std::move(cb)); });
    }

private:
    ServiceStandIn m_server;
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<ApiClient> m_client;
};

// A port nothing listens on: a stand-in's, after it has closed.
// A loopback port bound and never listened on, held for the whole run: a
// connection to it is refused, and no server (the rigs' own included) can be
// given the port meanwhile, as one could after a server that listened there
// had closed.
QString refusingBaseUrl()
{
    static const int held = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return -1;
        return fd;
    }();
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (held < 0 || ::getsockname(held, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return QString();
    return QStringLiteral("http://127.0.0.1:%1").arg(ntohs(bound.sin_port));
}

// A chunked body of the given size whose Content-Length header claims 10 bytes,
// so only counting what arrives can catch it.
ScriptedReply chunkedWithFalseLength(qint64 totalBytes)
{
    const QByteArray piece(1 << 20, 'x');
    QByteArray body;
    for (qint64 sent = 0; sent < totalBytes; sent += piece.size())
        body += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    body += "0\r\n\r\n";
    return ScriptedReply::raw(200, body, "application/json")
        .withHeader("Transfer-Encoding", "chunked")
        .withHeader("Content-Length", "10");
}

enum class Call { Get, Post, PostRaw };
enum class TokenChange { None, ChangedWhilePending, ClearedInCallback };

} // namespace

Q_DECLARE_METATYPE(ScriptedReply)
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
    void scriptCallbacks_data();
    void scriptCallbacks();
    void scriptCallbackNotCalled();
    void waitForIdle();
    void destroyedClientCallsNothing();
    void redirects_data();
    void redirects();
    void oversizedBody_data();
    void oversizedBody();

private:
    const SettingsSandbox& m_sandbox;
};

void TestApiClient::initTestCase()
{
    QCoreApplication::setApplicationVersion(ClientVersion);
}

void TestApiClient::requestEnvelope_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");

    // Keys in the order Qt writes them, so the bytes compare.
    const QByteArray json = R"({"n":1,"name":"Ana"})";
    QTest::newRow("get, signed out") << Call::Get << QString() << QByteArray("application/json") << QByteArray();
    QTest::newRow("get, signed in") << Call::Get << FirstToken << QByteArray("application/json") << QByteArray();
    QTest::newRow("post, signed in") << Call::Post << FirstToken << QByteArray("application/json") << json;
    QTest::newRow("post, signed out") << Call::Post << QString() << QByteArray("application/json") << json;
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
            rig.client().get(Path, std::move(cb));
            break;
        case Call::Post:
            rig.client().post(Path, QJsonDocument::fromJson(body).object(), std::move(cb));
            break;
        case Call::PostRaw:
            rig.client().postRaw(Path, body, contentType, {{"X-Dump-Name", "a.dmp"}, {"Accept", "*/*"}},
                                 std::move(cb));
            break;
        }
    });
    QVERIFY(response);

    const QList<RecordedRequest> requests = rig.server().requests();
    QCOMPARE(requests.size(), 1);
    const RecordedRequest& request = requests.first();
    QCOMPARE(request.method(), call == Call::Get ? QByteArray("GET") : QByteArray("POST"));
    QCOMPARE(request.path(), Path);
    QCOMPARE(request.body(), body);
    QCOMPARE(request.header("Content-Type"), contentType);
    // An extra header of the same name replaces the envelope's own.
    QCOMPARE(request.header("Accept"), call == Call::PostRaw ? QByteArray("*/*") : QByteArray("application/json"));
    QCOMPARE(request.header("X-Client-Version"), ClientVersion.toLatin1());
    const QString deviceId = DeviceIdentity::deviceId();
    QCOMPARE(request.hasHeader("X-Device-Id"), !deviceId.isEmpty());
    QCOMPARE(request.header("X-Device-Id"), deviceId.toLatin1());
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
    QTest::addColumn<QJsonDocument>("doc");
    // Empty: the network layer's text, whatever it says.
    QTest::addColumn<QString>("error");

    const QJsonObject user{{QStringLiteral("name"), QStringLiteral("Ana")}};
    const QJsonArray list{1, 2};
    QTest::newRow("200 object") << ScriptedReply::json(200, user) << true << 200 << QJsonDocument(user) << QString();
    QTest::newRow("201 array") << ScriptedReply::json(201, QJsonDocument(list)) << true << 201 << QJsonDocument(list)
                               << QString();
    QTest::newRow("200 not JSON") << ScriptedReply::raw(200, "<html>ok</html>", "text/html") << true << 200
                                  << QJsonDocument() << QString();
    QTest::newRow("204") << ScriptedReply::raw(204, {}, {}) << true << 204 << QJsonDocument() << QString();
    QTest::newRow("400 with error") << ScriptedReply::error(400, QStringLiteral("E-mail inválido."))
                                    << false << 400 << QJsonDocument(QJsonObject{{"error", "E-mail inválido."}})
                                    << QStringLiteral("E-mail inválido.");
    QTest::newRow("400 empty body") << ScriptedReply::raw(400, {}, {}) << false << 400 << QJsonDocument()
                                    << QString();
    QTest::newRow("400 error not a text")
        << ScriptedReply::json(400, QJsonObject{{"error", 7}}) << false << 400
        << QJsonDocument(QJsonObject{{"error", 7}}) << QString();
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
    rig.server().script("GET", Path, reply, ServiceStandIn::Repeat::Always);
    const auto response = rig.get();
    QVERIFY(response);
    QCOMPARE(response->ok, ok);
    QCOMPARE(response->status, status);
    QCOMPARE(response->doc, doc);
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
    rig.server().script("GET", Path, reply, ServiceStandIn::Repeat::Always);
    rig.client().setJsonTimeoutMs(300);
    rig.client().setToken(FirstToken);
    QSignalSpy rejected(&rig.client(), &ApiClient::sessionRejected);

    const auto response = rig.get();
    QVERIFY(response);
    QCOMPARE(response->ok, false);
    QCOMPARE(response->status, 0);
    QVERIFY(response->doc.isNull());
    QVERIFY(!response->error.isEmpty());
    QCOMPARE(rejected.count(), 0);
    QCOMPARE(rig.client().pendingCount(), 0);
}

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
    QTest::newRow("replaced, older token")
        << 401 << replaced << FirstToken << TokenChange::ChangedWhilePending << QString();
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
    rig.server().script("GET", Path, ScriptedReply::json(status, body).withDelay(100ms), ServiceStandIn::Repeat::Always);
    ApiClient& client = rig.client();
    client.setToken(token);
    QSignalSpy rejected(&client, &ApiClient::sessionRejected);

    int rejectionsSeenByCallback = -1;
    const auto response = rig.await([&](ApiCallback done) {
        client.get(Path, [&, done](const ApiResponse& r) {
            rejectionsSeenByCallback = int(rejected.count());
            if (tokenChange == TokenChange::ClearedInCallback)
                client.setToken({});
            done(r);
        });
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

void TestApiClient::scriptCallbacks_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<ScriptedReply>("reply");
    // Checked against the global "result" the script callback sets.
    QTest::addColumn<QString>("check");

    const QString getThing = QStringLiteral("Api.qmlGet('/api/thing', function (r) { result = r })");
    const QString postThing = QStringLiteral("Api.qmlPost('/api/thing', {a: 1}, function (r) { result = r })");
    QTest::newRow("get, object")
        << getThing << QString() << ScriptedReply::json(200, QJsonObject{{"name", "Ana"}, {"games", QJsonArray{1, 2}}})
        << QStringLiteral("result.ok === true && result.status === 200 && result.error === ''"
                          " && result.data.name === 'Ana' && result.data.games.length === 2");
    QTest::newRow("get, array") << getThing << QString() << ScriptedReply::json(200, QJsonDocument(QJsonArray{"a", "b"}))
                                << QStringLiteral("Array.isArray(result.data) && result.data[1] === 'b'");
    QTest::newRow("post, empty body")
        << postThing << QString() << ScriptedReply::raw(204, {}, {})
        << QStringLiteral("result.ok === true && result.status === 204 && result.error === ''"
                          " && result.data === undefined");
    QTest::newRow("post, body not JSON")
        << postThing << QString() << ScriptedReply::raw(200, "<html>ok</html>", "text/html")
        << QStringLiteral("result.ok === true && result.data === undefined");
    QTest::newRow("refused with error")
        << postThing << QString() << ScriptedReply::error(409, QStringLiteral("Nome em uso."))
        << QStringLiteral("result.ok === false && result.status === 409 && result.error === 'Nome em uso.'"
                          " && result.data.error === 'Nome em uso.'");
    QTest::newRow("time-out") << getThing << QString() << ScriptedReply::neverAnswer()
                              << QStringLiteral("result.ok === false && result.status === 0 && result.error !== ''"
                                                " && result.data === undefined");
    QTest::newRow("connection refused")
        << postThing << refusingBaseUrl() << ScriptedReply()
        << QStringLiteral("result.ok === false && result.status === 0 && result.error !== ''"
                          " && result.data === undefined");
    QTest::newRow("callback that throws")
        << QStringLiteral("Api.qmlGet('/api/thing', function (r) { result = r; throw new Error('page bug') })")
        << QString() << ScriptedReply::json(200, QJsonObject{}) << QStringLiteral("result.ok === true");
}

void TestApiClient::scriptCallbacks()
{
    QFETCH(QString, script);
    QFETCH(QString, baseUrl);
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, check);

    ClientRig rig(m_sandbox, baseUrl);
    rig.server().script("GET", Path, reply, ServiceStandIn::Repeat::Always);
    rig.server().script("POST", Path, reply, ServiceStandIn::Repeat::Always);
    rig.client().setJsonTimeoutMs(300);
    QJSEngine engine;
    QJSEngine::setObjectOwnership(&rig.client(), QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("Api"), engine.newQObject(&rig.client()));
    engine.globalObject().setProperty(QStringLiteral("result"), QJSValue(QJSValue::NullValue));

    const QJSValue sent = engine.evaluate(script);
    QVERIFY2(!sent.isError(), qPrintable(sent.toString()));
    QTRY_VERIFY_WITH_TIMEOUT(!engine.globalObject().property(QStringLiteral("result")).isNull(), ReplyWaitMs);
    const QJSValue verdict = engine.evaluate(check);
    QVERIFY2(verdict.toBool(), qPrintable(check));
    QCOMPARE(rig.client().pendingCount(), 0);
    // A post carries the script's map as its JSON body.
    const QList<RecordedRequest> posts = rig.server().requestsTo("POST", Path);
    if (!posts.isEmpty())
        QCOMPARE(posts.first().json().object(), (QJsonObject{{"a", 1}}));
}

// The request goes out whenever the script asks; only the call back is left out.
void TestApiClient::scriptCallbackNotCalled()
{
    ClientRig rig(m_sandbox);
    rig.server().script("POST", Path, ScriptedReply::json(200, QJsonObject{}).withDelay(200ms),
                        ServiceStandIn::Repeat::Always);
    rig.server().script("GET", Path, ScriptedReply::json(200, QJsonObject{}), ServiceStandIn::Repeat::Always);
    auto engine = std::make_unique<QJSEngine>();
    QJSEngine::setObjectOwnership(&rig.client(), QJSEngine::CppOwnership);
    engine->globalObject().setProperty(QStringLiteral("Api"), engine->newQObject(&rig.client()));

    // Not a function: the request still goes out, nothing is called.
    const QJSValue sent = engine->evaluate(QStringLiteral("Api.qmlPost('/api/thing', {a: 1}, 42); "
                                                          "Api.qmlGet('/api/thing', 'text')"));
    QVERIFY2(!sent.isError(), qPrintable(sent.toString()));
    QTRY_COMPARE_WITH_TIMEOUT(rig.client().pendingCount(), 0, ReplyWaitMs);
    const QList<RecordedRequest> posts = rig.server().requestsTo("POST", Path);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().json().object(), (QJsonObject{{"a", 1}}));
    QCOMPARE(rig.server().requestsTo("GET", Path).size(), 1);

    // The window's engine is destroyed before the reply comes.
    engine->globalObject().setProperty(QStringLiteral("called"), false);
    engine->evaluate(QStringLiteral("Api.qmlPost('/api/thing', {}, function (r) { called = true })"));
    engine.reset();
    QTRY_COMPARE_WITH_TIMEOUT(rig.client().pendingCount(), 0, ReplyWaitMs);
    QCOMPARE(rig.server().requestsTo("POST", Path).size(), 2);

    // A client no engine has seen cannot call scripts back, but still sends.
    ClientRig unexposed(m_sandbox);
    unexposed.client().qmlGet(Path, QJSValue());
    QTRY_COMPARE_WITH_TIMEOUT(unexposed.server().requests().size(), 1, ReplyWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(unexposed.client().pendingCount(), 0, ReplyWaitMs);
}

void TestApiClient::waitForIdle()
{
    ClientRig rig(m_sandbox);
    ApiClient& client = rig.client();

    // Nothing pending: returns without turning the event loop even once.
    bool hasTurned = false;
    QTimer::singleShot(0, &client, [&hasTurned] { hasTurned = true; });
    client.waitForIdle(10000);
    QVERIFY(!hasTurned);

    // A reply that comes runs its callback inside the wait.
    rig.server().script("GET", QStringLiteral("/api/slow"), ScriptedReply::json(200, QJsonObject{}).withDelay(100ms),
                        ServiceStandIn::Repeat::Always);
    bool isAnswered = false;
    client.get(QStringLiteral("/api/slow"), [&isAnswered](const ApiResponse&) { isAnswered = true; });
    client.waitForIdle(ReplyWaitMs);
    QVERIFY(isAnswered);
    QCOMPARE(client.pendingCount(), 0);

    // A reply that never comes: the wait ends at its limit with the request still out.
    rig.server().script("GET", QStringLiteral("/api/never"), ScriptedReply::neverAnswer(),
                        ServiceStandIn::Repeat::Always);
    bool isCalled = false;
    client.get(QStringLiteral("/api/never"), [&isCalled](const ApiResponse&) { isCalled = true; });
    client.waitForIdle(200);
    QVERIFY(!isCalled);
    QCOMPARE(client.pendingCount(), 1);
}

void TestApiClient::destroyedClientCallsNothing()
{
    ClientRig rig(m_sandbox);
    rig.server().script("GET", Path, ScriptedReply::json(200, QJsonObject{}).withDelay(100ms),
                        ServiceStandIn::Repeat::Always);
    bool isCalled = false;
    rig.client().get(Path, [&isCalled](const ApiResponse&) { isCalled = true; });
    QTRY_COMPARE_WITH_TIMEOUT(rig.server().requests().size(), 1, ReplyWaitMs);
    rig.destroyClient();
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
    ServiceStandIn other;
    QVERIFY(other.listen());
    const QString landing = QStringLiteral("/api/landing");
    const QString target = (toOtherOrigin ? other.baseUrl() : rig.server().baseUrl()) + landing;
    rig.server().script("GET", Path, ScriptedReply::raw(302, {}, {}).withHeader("Location", target.toLatin1()),
                        ServiceStandIn::Repeat::Always);
    const QJsonObject landed{{QStringLiteral("landed"), true}};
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

    QTest::newRow("exactly the limit") << ScriptedReply::raw(200, QByteArray(ApiClient::maxReplyBytes, ' '), "text/plain")
                                       << true;
    QTest::newRow("declared length past the limit")
        << ScriptedReply::raw(200, QByteArray(ApiClient::maxReplyBytes + 1, ' '), "application/json") << false;
    QTest::newRow("chunked past the limit, length understated")
        << chunkedWithFalseLength(ApiClient::maxReplyBytes + (1 << 20)) << false;
}

void TestApiClient::oversizedBody()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, ok);

    ClientRig rig(m_sandbox);
    rig.server().script("GET", Path, reply, ServiceStandIn::Repeat::Always);
    const auto response = rig.get();
    QVERIFY(response);
    QCOMPARE(response->ok, ok);
    QVERIFY(response->doc.isNull());
    QCOMPARE(response->error, ok ? QString() : QStringLiteral("Resposta do servidor grande demais."));
    QCOMPARE(rig.client().pendingCount(), 0);
}

QUORVEL_SANDBOXED_TEST_MAIN(TestApiClient, QCoreApplication)
#include "tst_apiclient.moc"

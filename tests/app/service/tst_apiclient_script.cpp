// The REST client as a page's script calls it: qmlGet and qmlPost through a
// JavaScript engine, each reply kind as the script's callback sees it, and the
// calls whose callback cannot or must not run. Apart from tst_apiclient so
// that one keeps its run under the sanitizers, which leave out a JS engine.
#include "ApiClientRig.h"
#include "service/ApiClient.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

// Each test builds its own ClientRig and JavaScript engine and exposes the client to scripts as
// the global Api. What a callback saw is read back by evaluating a further expression in the same
// engine, so the globals are the only channel between script and test.
class TestApiClientScript : public QObject {
    Q_OBJECT

public:
    explicit TestApiClientScript(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private Q_SLOTS:
    void scriptCallbacks_data();
    void scriptCallbacks();
    void scriptCallbackNotCalled();

private:
    // Held by reference and passed to each rig, so the sandbox must outlive the test object.
    const SettingsSandbox& m_sandbox;
};

void TestApiClientScript::scriptCallbacks_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<ScriptedReply>("reply");
    // Checked against the global "result" the script callback sets.
    QTest::addColumn<QString>("check");

    // Both scripts store the callback's argument in the global result. scriptCallbacks polls that
    // global, so a row whose script never sets it fails by running out of time.
    const QString getThing = QStringLiteral("Api.qmlGet('/api/thing', function (r) { result = r })");
    const QString postThing = QStringLiteral("Api.qmlPost('/api/thing', {a: 1}, function (r) { result = r })");
    QTest::newRow("get, object")
        << getThing << QString() << ScriptedReply::json(200, QJsonObject{{"name", "Ana"}, {"games", QJsonArray{1, 2}}})
        << QStringLiteral("result.ok === true && result.status === 200 && result.error === ''"
                          " && result.data.name === 'Ana' && result.data.games.length === 2");
    QTest::newRow("get, array") << getThing << QString() << ScriptedReply::json(200, QJsonDocument(QJsonArray{"a", "b"}))
                                << QStringLiteral("Array.isArray(result.data) && result.data[1] === 'b'");
    // A 204 has no body. The call still counts as ok, and data is undefined rather than null or an
    // empty object.
    QTest::newRow("post, empty body")
        << postThing << QString() << ScriptedReply::raw(204, {}, {})
        << QStringLiteral("result.ok === true && result.status === 204 && result.error === ''"
                          " && result.data === undefined");
    // A body that does not parse as JSON does not turn a 200 into a failure; the script only finds
    // data undefined.
    QTest::newRow("post, body not JSON")
        << postThing << QString() << ScriptedReply::raw(200, "<html>ok</html>", "text/html")
        << QStringLiteral("result.ok === true && result.data === undefined");
    // The error text comes from the service's JSON body, and that body stays readable in data
    // although ok is false.
    QTest::newRow("refused with error")
        << postThing << QString() << ScriptedReply::error(409, QStringLiteral("Nome em uso."))
        << QStringLiteral("result.ok === false && result.status === 409 && result.error === 'Nome em uso.'"
                          " && result.data.error === 'Nome em uso.'");
    // Nothing answers here, so the callback runs only because the client's own time limit expires.
    // Status 0 stands for no HTTP answer, and error has to hold some text.
    QTest::newRow("time-out") << getThing << QString() << ScriptedReply::neverAnswer()
                              << QStringLiteral("result.ok === false && result.status === 0 && result.error !== ''"
                                                " && result.data === undefined");
    QTest::newRow("connection refused")
        << postThing << refusingBaseUrl() << ScriptedReply()
        << QStringLiteral("result.ok === false && result.status === 0 && result.error !== ''"
                          " && result.data === undefined");
    // The callback stores result before it throws, so the check can still read it. The throw must
    // not keep the client from finishing the request.
    QTest::newRow("callback that throws")
        << QStringLiteral("Api.qmlGet('/api/thing', function (r) { result = r; throw new Error('page bug') })")
        << QString() << ScriptedReply::json(200, QJsonObject{}) << QStringLiteral("result.ok === true");
}

void TestApiClientScript::scriptCallbacks()
{
    QFETCH(QString, script);
    QFETCH(QString, baseUrl);
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, check);

    ClientRig rig(m_sandbox, baseUrl);
    // The row's script decides between get and post, so the same reply is scripted for both. The
    // scripts spell the path out, and it has to equal ClientRig::Path for the reply to be found.
    rig.server().script("GET", ClientRig::Path, reply, ServiceStandIn::Repeat::Always);
    rig.server().script("POST", ClientRig::Path, reply, ServiceStandIn::Repeat::Always);
    // Keeps the time-out row short. The limit must stay below ClientRig::ReplyWaitMs, or the wait
    // below gives up before the callback runs.
    rig.client().setJsonTimeoutMs(300);
    QJSEngine engine;
    // An object without a parent that goes through newQObject would otherwise belong to the
    // engine, whose garbage collector could then delete the rig's client.
    QJSEngine::setObjectOwnership(&rig.client(), QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("Api"), engine.newQObject(&rig.client()));
    // Null marks "not called yet". The callback is handed an object, so any call ends the wait
    // below.
    engine.globalObject().setProperty(QStringLiteral("result"), QJSValue(QJSValue::NullValue));

    // An error here means the script itself failed to run or to start the request. The reply comes
    // later, once the wait below runs the event loop.
    const QJSValue sent = engine.evaluate(script);
    QVERIFY2(!sent.isError(), qPrintable(sent.toString()));
    QTRY_VERIFY_WITH_TIMEOUT(!engine.globalObject().property(QStringLiteral("result")).isNull(),
                             ClientRig::ReplyWaitMs);
    const QJSValue verdict = engine.evaluate(check);
    QVERIFY2(verdict.toBool(), qPrintable(check));
    // Holds for each row, including the one whose callback throws: the request is finished once
    // the callback has run.
    QCOMPARE(rig.client().pendingCount(), 0);
    // A post carries the script's map as its JSON body.
    const QList<RecordedRequest> posts = rig.server().requestsTo("POST", ClientRig::Path);
    // Get rows leave this list empty, so the body is compared only where a post arrived.
    if (!posts.isEmpty())
        QCOMPARE(posts.first().json().object(), (QJsonObject{{"a", 1}}));
}

// The request goes out whenever the script asks; only the call back is left out.
void TestApiClientScript::scriptCallbackNotCalled()
{
    ClientRig rig(m_sandbox);
    // The delay leaves time to destroy the engine between the request and its reply further down.
    rig.server().script("POST", ClientRig::Path, ScriptedReply::json(200, QJsonObject{}).withDelay(200ms),
                        ServiceStandIn::Repeat::Always);
    rig.server().script("GET", ClientRig::Path, ScriptedReply::json(200, QJsonObject{}),
                        ServiceStandIn::Repeat::Always);
    // On the heap so that it can be destroyed in the middle of the test while the client lives on.
    auto engine = std::make_unique<QJSEngine>();
    // An engine deletes the objects it owns when it is destroyed, which would take the client away
    // before its reply arrives.
    QJSEngine::setObjectOwnership(&rig.client(), QJSEngine::CppOwnership);
    engine->globalObject().setProperty(QStringLiteral("Api"), engine->newQObject(&rig.client()));

    // Not a function: the request still goes out, nothing is called.
    const QJSValue sent = engine->evaluate(QStringLiteral("Api.qmlPost('/api/thing', {a: 1}, 42); "
                                                          "Api.qmlGet('/api/thing', 'text')"));
    QVERIFY2(!sent.isError(), qPrintable(sent.toString()));
    // Waits for both requests to finish, so that the counts below are final.
    QTRY_COMPARE_WITH_TIMEOUT(rig.client().pendingCount(), 0, ClientRig::ReplyWaitMs);
    const QList<RecordedRequest> posts = rig.server().requestsTo("POST", ClientRig::Path);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().json().object(), (QJsonObject{{"a", 1}}));
    QCOMPARE(rig.server().requestsTo("GET", ClientRig::Path).size(), 1);

    // The window's engine is destroyed before the reply comes.
    engine->globalObject().setProperty(QStringLiteral("called"), false);
    engine->evaluate(QStringLiteral("Api.qmlPost('/api/thing', {}, function (r) { called = true })"));
    // The reply is still outstanding here. When it arrives, the client must notice that the engine
    // behind the callback is gone and still finish the request.
    engine.reset();
    QTRY_COMPARE_WITH_TIMEOUT(rig.client().pendingCount(), 0, ClientRig::ReplyWaitMs);
    // Two posts: the one sent with 42 as its callback and the one whose engine was destroyed.
    QCOMPARE(rig.server().requestsTo("POST", ClientRig::Path).size(), 2);

    // A client no engine has seen cannot call scripts back, but still sends.
    ClientRig unexposed(m_sandbox);
    // A default QJSValue is undefined, so there is neither a function to call nor an engine to
    // call it in.
    unexposed.client().qmlGet(ClientRig::Path, QJSValue());
    QTRY_COMPARE_WITH_TIMEOUT(unexposed.server().requests().size(), 1, ClientRig::ReplyWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(unexposed.client().pendingCount(), 0, ClientRig::ReplyWaitMs);
}

QUORVEL_SANDBOXED_TEST_MAIN(TestApiClientScript, QCoreApplication)
#include "tst_apiclient_script.moc"

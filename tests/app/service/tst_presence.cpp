#include "ReportingRig.h"
#include "SettingsSandbox.h"
#include "service/PresenceHeartbeat.h"

#include <QTest>

namespace {

const QString PresencePath = QStringLiteral("/api/presence");

// What the controllers report at the moment of a heartbeat.
struct ProgramState {
    bool signedIn = false;
    bool quitting = false;
    std::optional<PresenceRoute> route;
    QString runningGame;
};

// The callbacks hold a reference to state, not a copy: a change made after this call is seen by
// the next heartbeat, and the ProgramState must outlive the context.
PresenceContext contextReading(ApiClient& api, const ProgramState& state)
{
    PresenceContext context;
    context.api = &api;
    context.isSignedIn = [&state] { return state.signedIn; };
    context.isQuitting = [&state] { return state.quitting; };
    context.activeRoute = [&state] { return state.route; };
    context.runningGame = [&state] { return state.runningGame; };
    return context;
}

// These values come back in the expected records, the label as route and 23 as pingMs. The ã also
// has to pass through JSON as UTF-8.
const PresenceRoute SaoPauloSession{QStringLiteral("Counter-Strike 2"), QStringLiteral("São Paulo, BR"), 23};

} // namespace

class TestPresence : public QObject {
    Q_OBJECT

public:
    explicit TestPresence(SettingsSandbox&) { }

private Q_SLOTS:
    void whenPresenceGoesOut_data();
    void whenPresenceGoesOut();
    void recordFollowsTheRoute_data();
    void recordFollowsTheRoute();
    void signInStateAloneIsEnough();
    void replyIsIgnored();
    void standInWantsASignedInToken_data();
    void standInWantsASignedInToken();
};

void TestPresence::whenPresenceGoesOut_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("quitting");
    QTest::addColumn<bool>("routeOn");
    // An empty state asks for an ordinary heartbeat, which works out idle or connected from the
    // route; offline is passed in by the caller.
    QTest::addColumn<QString>("state");
    // Empty when nothing may go out.
    QTest::addColumn<QString>("sentState");

    QTest::newRow("signed out, heartbeat") << false << false << false << "" << "";
    QTest::newRow("signed out, route on, heartbeat") << false << false << true << "" << "";
    QTest::newRow("signed out, offline") << false << false << false << "offline" << "";
    QTest::newRow("signed out, quitting, offline") << false << true << false << "offline" << "";
    QTest::newRow("signed in, heartbeat") << true << false << false << "" << "idle";
    QTest::newRow("signed in, route on, heartbeat") << true << false << true << "" << "connected";
    // Quitting silences the ordinary heartbeat, but an explicit offline still goes out as long as
    // the user is signed in.
    QTest::newRow("signed in, quitting, heartbeat") << true << true << false << "" << "";
    QTest::newRow("signed in, quitting, route on, heartbeat") << true << true << true << "" << "";
    QTest::newRow("signed in, quitting, offline") << true << true << false << "offline" << "offline";
    QTest::newRow("signed in, quitting, route on, offline") << true << true << true << "offline" << "offline";
}

void TestPresence::whenPresenceGoesOut()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, quitting);
    QFETCH(bool, routeOn);
    QFETCH(QString, state);
    QFETCH(QString, sentState);
    ReportingRig rig;
    QVERIFY(rig.isListening());
    // The client is signed in on the signed-out rows too, so there it is the context's isSignedIn
    // that has to hold the post back.
    rig.signIn();
    ProgramState program{signedIn, quitting, std::nullopt, {}};
    if (routeOn)
        program.route = SaoPauloSession;

    presenceHeartbeat(contextReading(rig.api(), program), state);
    QVERIFY(rig.waitForReplies());
    QStringList sentStates;
    for (const RecordedRequest& request : rig.standIn().requestsTo("POST", PresencePath))
        sentStates.append(request.json()[QStringLiteral("state")].toString());
    // The whole list is compared: with sentState idle it must be exactly one entry, so a doubled
    // post fails as surely as a missing one.
    QCOMPARE(sentStates, sentState.isEmpty() ? QStringList() : QStringList{sentState});
    QCOMPARE(rig.endpoints().receivedPresence().size(), sentStates.size());
}

void TestPresence::recordFollowsTheRoute_data()
{
    QTest::addColumn<bool>("routeOn");
    QTest::addColumn<QString>("runningGame");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QByteArray>("record");

    // A QJsonObject keeps its keys sorted, so the compact text can be compared byte for byte. The
    // version is written out in each row and has to follow the one the client reports.
    QTest::newRow("no route, a game runs")
        << false << "Valorant" << ""
        << QByteArray(R"({"game":"Valorant","pingMs":0,"route":"","state":"idle","version":"0.4.13"})");
    QTest::newRow("no route, no game")
        << false << "" << ""
        << QByteArray(R"({"game":"","pingMs":0,"route":"","state":"idle","version":"0.4.13"})");
    QTest::newRow("route on: the session's game, not the running one")
        << true << "Dota 2" << ""
        << QByteArray(R"({"game":"Counter-Strike 2","pingMs":23,"route":"São Paulo, BR","state":"connected",)"
                      R"("version":"0.4.13"})");
    QTest::newRow("offline keeps the route's figures")
        << true << "Dota 2" << "offline"
        << QByteArray(R"({"game":"Counter-Strike 2","pingMs":23,"route":"São Paulo, BR","state":"offline",)"
                      R"("version":"0.4.13"})");
    QTest::newRow("offline without a route")
        << false << "Valorant" << "offline"
        << QByteArray(R"({"game":"Valorant","pingMs":0,"route":"","state":"offline","version":"0.4.13"})");
}

void TestPresence::recordFollowsTheRoute()
{
    QFETCH(bool, routeOn);
    QFETCH(QString, runningGame);
    QFETCH(QString, state);
    QFETCH(QByteArray, record);
    ReportingRig rig;
    QVERIFY(rig.isListening());
    rig.signIn();
    // Signed in and not quitting, so each row posts once, the offline ones included.
    ProgramState program{true, false, std::nullopt, runningGame};
    if (routeOn)
        program.route = SaoPauloSession;

    presenceHeartbeat(contextReading(rig.api(), program), state);
    QVERIFY(rig.waitForReplies());
    QCOMPARE(rig.endpoints().receivedPresence().size(), 1);
    QCOMPARE(ReportingRig::compact(rig.endpoints().lastPresence()), record);
}

// Before the route and the game detector exist, presence reads as idle with nothing running.
void TestPresence::signInStateAloneIsEnough()
{
    ReportingRig rig;
    QVERIFY(rig.isListening());
    rig.signIn();
    // isQuitting, activeRoute and runningGame are left unset, so the heartbeat must do without
    // them.
    PresenceContext context;
    context.api = &rig.api();
    context.isSignedIn = [] { return true; };

    presenceHeartbeat(context, QString());
    QVERIFY(rig.waitForReplies());
    QCOMPARE(ReportingRig::compact(rig.endpoints().lastPresence()),
             QByteArray(R"({"game":"","pingMs":0,"route":"","state":"idle","version":"0.4.13"})"));
}

void TestPresence::replyIsIgnored()
{
    ReportingRig rig;
    QVERIFY(rig.isListening());
    rig.signIn();
    // With Always a second attempt would meet the same 503 and be recorded, so the single request
    // below shows that the heartbeat does not retry.
    rig.standIn().script("POST", PresencePath, ScriptedReply::error(503, QStringLiteral("busy")),
                         ServiceStandIn::Repeat::Always);
    ProgramState program{true, false, std::nullopt, {}};

    presenceHeartbeat(contextReading(rig.api(), program), QString());
    QVERIFY(rig.waitForReplies());
    QCOMPARE(rig.standIn().requestsTo("POST", PresencePath).size(), 1);
}

void TestPresence::standInWantsASignedInToken_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("tokenSignedIn");
    QTest::addColumn<int>("status");

    // The token check would accept this row, so its 401 comes from the token being empty; the next
    // row has a token that the check turns down.
    QTest::newRow("no token") << "" << true << 401;
    QTest::newRow("token of nobody") << "stale" << false << 401;
    QTest::newRow("token of a signed-in user") << "fresh" << true << 200;
}

// The stand-in refuses presence like the service does, so a client that
// forgets its token cannot pass against it.
void TestPresence::standInWantsASignedInToken()
{
    QFETCH(QString, token);
    QFETCH(bool, tokenSignedIn);
    QFETCH(int, status);
    ReportingRig rig;
    QVERIFY(rig.isListening());
    rig.endpoints().setTokenCheck([tokenSignedIn](const QString&) { return tokenSignedIn; });
    rig.api().setToken(token);
    // No reply has status -1, so a callback that never ran fails the comparison.
    int replied = -1;
    rig.api().post(PresencePath,
                   QJsonObject{{"state", "idle"}, {"game", ""}, {"route", ""}, {"pingMs", 0}, {"version", "0.4.13"}},
                   [&replied](const ApiResponse& response) { replied = response.status; });

    QVERIFY(rig.waitForReplies());
    QCOMPARE(replied, status);
    QCOMPARE(rig.endpoints().receivedPresence().size(), status == 200 ? 1 : 0);
}

QUORVEL_SANDBOXED_TEST_MAIN(TestPresence, QCoreApplication)
#include "tst_presence.moc"

// The ticket manager through the real REST client against the service
// stand-in: what it asks for and when, what it keeps of good and bad replies,
// refusals, and the renewal of the tracked relays. Renewal periods are read
// off the armed timer, never waited out.
#include "TicketRig.h"

#include "TicketMint.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

// Lets the optional serve as a test data column, where an empty value stands for a setting left
// out of the reply.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// A well-formed ticket item, as the service would send it, for one of the
// rig's relays.
QJsonObject itemFor(int serverId, std::uint32_t lifetimeSeconds = 600)
{
    // One mint serves the whole run, so items built for different rows come from the same issuer.
    static const TicketMint mint;
    // The relay id goes into the minted blob here and into the item below. The two must agree, as
    // must the session id, or the item would be refused for a reason its row doesn't mean to test.
    // The lifetime is handed to the mint alone; expiresAt stays the same whatever it is.
    const TicketMint::Issued issued = mint.issue(std::uint32_t(4000 + serverId), 2, lifetimeSeconds);
    return QJsonObject{
        {QStringLiteral("serverId"), serverId},
        {QStringLiteral("relayId"), qint64(4000 + serverId)},
        {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("udpPort"), 40000 + serverId},
        {QStringLiteral("sessionId"), text(issued.sessionIdHex())},
        {QStringLiteral("sessionKey"), text(issued.keyHex())},
        {QStringLiteral("ticket"), text(issued.ticketBase64())},
        {QStringLiteral("expiresAt"), 1700000000},
    };
}

QJsonObject itemWith(int serverId, const QString& key, const QJsonValue& value)
{
    QJsonObject item = itemFor(serverId);
    // Inserting replaces the member of that name, so the item differs from a sound one in a single
    // field.
    item.insert(key, value);
    return item;
}

// Carries no renewal period or path allowance, so these replies leave both settings absent.
QByteArray ticketsReply(const QJsonArray& items)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("tickets"), items}}).toJson(QJsonDocument::Compact);
}

// Reports the usable tickets in the order of the ids passed in. An id that isn't held yields a
// ticket that fails the validity check, so it simply drops out.
QList<int> validIds(const TicketManager& manager, int channel, const QList<int>& ids)
{
    QList<int> valid;
    for (const int id : ids) {
        if (isTicketValid(manager.ticketFor(channel, id, 0)))
            valid.append(id);
    }
    return valid;
}

// Keeps the order of the tickets, which lets the renewal tests check it against the tracked list.
QList<int> serverIdsOf(const QList<TunnelTicket>& tickets)
{
    QList<int> ids;
    for (const TunnelTicket& ticket : tickets)
        ids.append(ticket.serverId);
    return ids;
}

} // namespace

class TicketManagerTest : public QObject {
    Q_OBJECT

public:
    explicit TicketManagerTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void cleanup();

    void ensureAsksOnlyForWhatIsMissingOrDue_data();
    void ensureAsksOnlyForWhatIsMissingOrDue();
    void idsGoInChunksOfThirtyTwoWithOneCompletion_data();
    void idsGoInChunksOfThirtyTwoWithOneCompletion();
    void replySettingsAreClamped_data();
    void replySettingsAreClamped();
    void badRepliesFailAndKeepWhatArrived_data();
    void badRepliesFailAndKeepWhatArrived();
    void refusalClearsEverything_data();
    void refusalClearsEverything();
    void refusalOfAnOlderRequestIsSilent();
    void newSessionIsReported();
    void setServersArmsTheRenewal_data();
    void setServersArmsTheRenewal();
    void renewalRearms_data();
    void renewalRearms();
    void renewalOvertakenByANewList_data();
    void renewalOvertakenByANewList();
    void withoutClientNothingSucceeds();
    void managerGoneBeforeReply();

private:
    // Borrowed from the caller and used again by each init(), so it must outlive this object.
    const SettingsSandbox& m_sandbox;
    std::unique_ptr<TicketRig> m_rig;
};

void TicketManagerTest::init()
{
    // The renewed signal carries this list; the spies need the type registered to record it and
    // hand it back.
    qRegisterMetaType<QList<TunnelTicket>>();
    m_rig = std::make_unique<TicketRig>(m_sandbox);
}

void TicketManagerTest::cleanup()
{
    m_rig.reset();
}

void TicketManagerTest::ensureAsksOnlyForWhatIsMissingOrDue_data()
{
    QTest::addColumn<QList<int>>("held");
    QTest::addColumn<int>("heldLifetime");
    QTest::addColumn<int>("heldChannel");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<QList<int>>("requested");

    // The ids are asked in another order than they were fetched in, which must make no difference.
    QTest::newRow("all fresh") << QList<int>{1, 2} << 600 << 0 << QList<int>{2, 1} << QList<int>{};
    // From 0, 3, -3, 3, 4, 0 the request keeps 3 and 4: ids below 1 are dropped, and a repeated id
    // stays at its first place.
    QTest::newRow("zero, negative and repeats") << QList<int>{} << 600 << 0 << QList<int>{0, 3, -3, 3, 4, 0}
                                                << QList<int>{3, 4};
    // With nothing usable left there is no request, and the call still counts as a success.
    QTest::newRow("only unusable ids") << QList<int>{} << 600 << 0 << QList<int>{0, -3} << QList<int>{};
    // A ticket that lives 15 s is due from the moment it arrives, so holding it doesn't spare a
    // request.
    QTest::newRow("due tickets") << QList<int>{1, 2} << 15 << 0 << QList<int>{1, 2} << QList<int>{1, 2};
    QTest::newRow("fresh and missing") << QList<int>{1} << 600 << 0 << QList<int>{1, 5} << QList<int>{5};
    // Tickets are kept per channel: one held for channel 1 does not serve channel 0.
    QTest::newRow("held in the other channel") << QList<int>{1} << 600 << 1 << QList<int>{1} << QList<int>{1};
}

void TicketManagerTest::ensureAsksOnlyForWhatIsMissingOrDue()
{
    QFETCH(QList<int>, held);
    QFETCH(int, heldLifetime);
    QFETCH(int, heldChannel);
    QFETCH(QList<int>, asked);
    QFETCH(QList<int>, requested);

    if (!held.isEmpty()) {
        m_rig->tunnel().setLifetimeSeconds(heldLifetime);
        QCOMPARE(m_rig->ensure(heldChannel, held), std::optional<bool>(true));
        // Put back to the full lifetime so that tickets fetched by the call under test are not due
        // at once, which the last check relies on.
        m_rig->tunnel().setLifetimeSeconds(600);
    }
    // Drops the fetch that filled the store, so that only requests of the call under test are
    // counted.
    m_rig->server().clearRecord();

    std::optional<bool> verdict;
    m_rig->manager().ensure(0, asked, [&verdict](bool ok) { verdict = ok; });
    // Read before the event loop turns: with nothing to request the completion runs inside
    // ensure(), otherwise it must wait for the reply.
    QCOMPARE(verdict.has_value(), requested.isEmpty());
    QVERIFY(m_rig->settle());
    QCOMPARE(verdict, std::optional<bool>(true));

    const QList<RecordedRequest> sent = m_rig->ticketRequests();
    QCOMPARE(sent.size(), requested.isEmpty() ? 0 : 1);
    if (!requested.isEmpty()) {
        QCOMPARE(TicketRig::askedIds(sent[0]), requested);
        QCOMPARE(sent[0].json().object().value(QStringLiteral("channel")).toInt(), 0);
    }
    // Looks each usable id up with the due margin in place of 0, so a ticket that is about to be
    // renewed would not do.
    for (const int id : asked) {
        if (id > 0)
            QVERIFY(m_rig->manager().ticketFor(0, id, TicketManager::DueWithinMs).serverId == id);
    }
}

void TicketManagerTest::idsGoInChunksOfThirtyTwoWithOneCompletion_data()
{
    QTest::addColumn<bool>("firstChunkFails");
    QTest::newRow("both chunks answered") << false;
    QTest::newRow("one chunk fails") << true;
}

void TicketManagerTest::idsGoInChunksOfThirtyTwoWithOneCompletion()
{
    QFETCH(bool, firstChunkFails);
    // One relay more than a request can take, the smallest list that needs two requests.
    m_rig->tunnel().setRelays(TicketRig::relays(1, 33));
    // Fails a single request, so the other chunk is answered as usual.
    if (firstChunkFails)
        m_rig->server().failNext("POST", TicketRig::TicketsPath, 503, QStringLiteral("busy"));
    QList<int> ids;
    for (int id = 1; id <= 33; ++id)
        ids.append(id);

    int completions = 0;
    bool verdict = false;
    // Both chunks report into one completion, which comes after the last of them and is true only
    // if both succeeded.
    m_rig->manager().ensure(1, ids, [&](bool ok) {
        ++completions;
        verdict = ok;
    });
    QVERIFY(m_rig->settle());

    QCOMPARE(completions, 1);
    QCOMPARE(verdict, !firstChunkFails);
    const QList<RecordedRequest> sent = m_rig->ticketRequests();
    QCOMPARE(sent.size(), 2);
    // The chunks may reach the service in either order, so their ids are joined and sorted before
    // comparing. Equality with the full list also rules out an id that is lost or sent twice.
    QList<int> askedTogether = TicketRig::askedIds(sent[0]) + TicketRig::askedIds(sent[1]);
    std::sort(askedTogether.begin(), askedTogether.end());
    QCOMPARE(askedTogether, ids);
    // A smaller part of one id means that the split was 32 and 1, not two halves.
    QCOMPARE(std::min(TicketRig::askedIds(sent[0]).size(), TicketRig::askedIds(sent[1]).size()), 1);
    // The failure strikes whichever chunk arrives first. If that is the one with 32 ids, 1 ticket
    // remains; if it is the single id, 32 remain. The answered chunk is kept either way.
    const qsizetype failedSize = firstChunkFails ? TicketRig::askedIds(sent[0]).size() : 0;
    QCOMPARE(validIds(m_rig->manager(), 1, ids).size(), 33 - failedSize);
}

void TicketManagerTest::replySettingsAreClamped_data()
{
    QTest::addColumn<std::optional<int>>("renewAfter");
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<std::optional<int>>("maxPaths");
    QTest::addColumn<int>("allowance");

    const std::optional<int> absent;
    // The period is given in seconds and held between 5 and 300 of them: 2 becomes 5000 ms and
    // 1000 becomes 300000 ms. The allowance is held between 0 and 8.
    QTest::newRow("short period, allowance above 8") << std::optional<int>(2) << 5000 << std::optional<int>(12) << 8;
    QTest::newRow("long period, negative allowance") << std::optional<int>(1000) << 300000 << std::optional<int>(-3)
                                                     << 0;
    // The two settings treat absence differently. The period falls back to 30 s and not to the 60
    // s of the previous reply, while the allowance stays at the 5 it had.
    QTest::newRow("both absent") << absent << 30000 << absent << 5;
    QTest::newRow("in range") << std::optional<int>(7) << 7000 << std::optional<int>(3) << 3;
}

void TicketManagerTest::replySettingsAreClamped()
{
    QFETCH(std::optional<int>, renewAfter);
    QFETCH(int, periodMs);
    QFETCH(std::optional<int>, maxPaths);
    QFETCH(int, allowance);

    // A first reply with known settings, so that the absent row can tell a kept value from a
    // default one.
    m_rig->tunnel().setRenewAfter(60);
    m_rig->tunnel().setMaxPaths(5);
    QCOMPARE(m_rig->ensure(0, {1}), std::optional<bool>(true));
    QCOMPARE(m_rig->manager().maxPaths(), 5);

    m_rig->tunnel().setRenewAfter(renewAfter);
    m_rig->tunnel().setMaxPaths(maxPaths);
    // Asks for a relay not held yet; asking for relay 1 again would send nothing, and the new
    // settings would never be read.
    QCOMPARE(m_rig->ensure(0, {2}), std::optional<bool>(true));
    QCOMPARE(m_rig->manager().maxPaths(), allowance);
    // Both tickets are fresh, so the timer is armed for a full period and shows the clamped value.
    m_rig->manager().setServers(0, {1, 2});
    QCOMPARE(m_rig->manager().armedRenewalMs(0), periodMs);
}

void TicketManagerTest::badRepliesFailAndKeepWhatArrived_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<int>>("kept");

    const QJsonObject good = itemFor(2);
    // The sound item stands behind the bad one, so it is kept only if the reader carries on after
    // a bad entry.
    auto beside = [&good](const QJsonObject& bad) { return ticketsReply(QJsonArray{bad, good}); };

    // When the reply as a whole has the wrong shape nothing is taken from it, even where sound
    // items are inside.
    QTest::newRow("not JSON") << 200 << QByteArray("tickets follow") << QList<int>{};
    QTest::newRow("an array") << 200 << QJsonDocument(QJsonArray{itemFor(1), good}).toJson() << QList<int>{};
    QTest::newRow("without tickets") << 200 << QByteArray(R"({"renewAfter": 10})") << QList<int>{};
    QTest::newRow("tickets not a list") << 200
                                        << QJsonDocument(QJsonObject{{QStringLiteral("tickets"), good}}).toJson()
                                        << QList<int>{};
    QTest::newRow("item not an object") << 200 << ticketsReply(QJsonArray{QStringLiteral("ticket"), good})
                                        << QList<int>{2};
    // The length is right at 16 characters; the final g is no hex digit.
    QTest::newRow("bad hex") << 200
                             << beside(itemWith(1, QStringLiteral("sessionId"), QStringLiteral("0123456789abcdeg")))
                             << QList<int>{2};
    QTest::newRow("mistyped key") << 200 << beside(itemWith(1, QStringLiteral("sessionKey"), 12345))
                                  << QList<int>{2};
    // Only the first character is exchanged, for one outside the Base64 alphabet, so the text
    // keeps its length.
    QTest::newRow("bad base64") << 200
                                << beside(itemWith(1, QStringLiteral("ticket"),
                                                   itemFor(1).value(QStringLiteral("ticket")).toString().replace(
                                                       0, 1, QLatin1Char('!'))))
                                << QList<int>{2};
    // 55 bytes, one short of a whole ticket blob.
    QTest::newRow("short blob") << 200
                                << beside(itemWith(1, QStringLiteral("ticket"),
                                                   QString::fromLatin1(QByteArray(55, '\1').toBase64())))
                                << QList<int>{2};
    // The lifetimes 0 and 601 lie just outside what is accepted; the sound item beside them has
    // the longest permitted, 600 s.
    QTest::newRow("lifetime 0") << 200 << beside(itemFor(1, 0)) << QList<int>{2};
    QTest::newRow("lifetime 601 s") << 200 << beside(itemFor(1, 601)) << QList<int>{2};
    // Cut down to 32 bits this number would be 4001 again and match the blob, so the range has to
    // be checked before the value is narrowed.
    QTest::newRow("relay id out of range") << 200 << beside(itemWith(1, QStringLiteral("relayId"), 4294967296.0 + 4001))
                                           << QList<int>{2};
    // A sound ticket for relay 3 is not stored, because nobody asked for it; relay 1 is still
    // missing, so the call fails.
    QTest::newRow("unasked id only") << 200 << ticketsReply(QJsonArray{itemFor(3), good}) << QList<int>{2};
    QTest::newRow("asked id missing") << 200 << ticketsReply(QJsonArray{good}) << QList<int>{2};
    QTest::newRow("server error") << 503 << QByteArray(R"({"error": "down"})") << QList<int>{};
    // The body would be a good answer for both relays; the status alone decides that nothing of it
    // is used.
    QTest::newRow("success status, error body") << 502 << ticketsReply(QJsonArray{itemFor(1), good})
                                                 << QList<int>{};
    QTest::newRow("no answer") << 0 << QByteArray() << QList<int>{};
}

void TicketManagerTest::badRepliesFailAndKeepWhatArrived()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, kept);

    // Shortens the row in which the service never answers, marked by status 0.
    m_rig->client().setJsonTimeoutMs(1000);
    m_rig->server().script("POST", TicketRig::TicketsPath,
                           status == 0 ? ScriptedReply::neverAnswer()
                                       : ScriptedReply::raw(status, body, QByteArrayLiteral("application/json")),
                           ServiceStandIn::Repeat::Once);
    QSignalSpy denied(&m_rig->manager(), &TicketManager::denied);

    QCOMPARE(m_rig->ensure(0, {1, 2}), std::optional<bool>(false));
    // Relay 3 is looked up too, since the unasked ticket would otherwise slip by unnoticed.
    QCOMPARE(validIds(m_rig->manager(), 0, {1, 2, 3}), kept);
    // Failures of this kind are not refusals: tickets already held stay usable and no denial is
    // announced.
    QCOMPARE(denied.count(), 0);
}

void TicketManagerTest::refusalClearsEverything_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");

    QTest::newRow("401 with a code") << 401 << QByteArray(R"({"error": "no", "code": "session_expired"})")
                                     << QStringLiteral("session_expired");
    // Without a body there is no code to pass on, but the status alone is enough for a refusal.
    QTest::newRow("401 without a body") << 401 << QByteArray() << QString();
    QTest::newRow("403 with a code") << 403 << QByteArray(R"({"code": "plan_required"})")
                                     << QStringLiteral("plan_required");
}

void TicketManagerTest::refusalClearsEverything()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);

    // Fills and arms both channels, so that the test can tell clearing everything from clearing
    // only the channel that was refused.
    QCOMPARE(m_rig->ensure(0, {1, 2}), std::optional<bool>(true));
    QCOMPARE(m_rig->ensure(1, {1}), std::optional<bool>(true));
    m_rig->manager().setServers(0, {1, 2});
    m_rig->manager().setServers(1, {1});
    m_rig->server().script("POST", TicketRig::TicketsPath,
                           ScriptedReply::raw(status, body, QByteArrayLiteral("application/json")),
                           ServiceStandIn::Repeat::Once);
    QSignalSpy denied(&m_rig->manager(), &TicketManager::denied);

    // Relay 3 isn't held, so this call really sends a request and meets the scripted refusal.
    QCOMPARE(m_rig->ensure(0, {3}), std::optional<bool>(false));

    QCOMPARE(denied.count(), 1);
    QCOMPARE(denied[0][0].toInt(), status);
    QCOMPARE(denied[0][1].toString(), code);
    // The refusal came on channel 0, yet the tickets of channel 1 go as well, and both renewal
    // timers stop. A period of -1 means that no timer is armed.
    QCOMPARE(validIds(m_rig->manager(), 0, {1, 2, 3}), QList<int>{});
    QCOMPARE(validIds(m_rig->manager(), 1, {1}), QList<int>{});
    QCOMPARE(m_rig->manager().armedRenewalMs(0), -1);
    QCOMPARE(m_rig->manager().armedRenewalMs(1), -1);
}

void TicketManagerTest::refusalOfAnOlderRequestIsSilent()
{
    using namespace std::chrono_literals;
    // Scripted replies are used up in order of arrival: the first request gets the 403 held back
    // for half a second, the second the immediate 401. The newer request is thus answered first.
    m_rig->server().script("POST", TicketRig::TicketsPath,
                           ScriptedReply::error(403, QStringLiteral("late")).withDelay(500ms),
                           ServiceStandIn::Repeat::Once);
    m_rig->server().failNext("POST", TicketRig::TicketsPath, 401, QStringLiteral("refused"));
    QSignalSpy denied(&m_rig->manager(), &TicketManager::denied);
    QSignalSpy received(&m_rig->server(), &ServiceStandIn::requestReceived);

    std::optional<bool> older;
    m_rig->manager().ensure(0, {1}, [&older](bool ok) { older = ok; });
    // The second request may only leave once the first has arrived; otherwise they could change
    // places and take each other's reply.
    QVERIFY(received.wait());
    std::optional<bool> newer;
    m_rig->manager().ensure(0, {2}, [&newer](bool ok) { newer = ok; });
    QTRY_COMPARE(denied.count(), 1);
    QCOMPARE(denied[0][0].toInt(), 401);
    // What is fetched after the refusal survives the older refusal's arrival.
    QCOMPARE(m_rig->ensure(0, {3}), std::optional<bool>(true));
    // Lets the delayed 403 come in before the final checks.
    QVERIFY(m_rig->settle());

    // The older request still completes with false; what it must not do is announce a second
    // denial or clear the store again.
    QCOMPARE(older, std::optional<bool>(false));
    QCOMPARE(newer, std::optional<bool>(false));
    QCOMPARE(denied.count(), 1);
    QCOMPARE(validIds(m_rig->manager(), 0, {1, 2, 3}), QList<int>{3});
}

void TicketManagerTest::newSessionIsReported()
{
    // Tickets this short are due at once, so each ensure() below goes to the service again instead
    // of being met from the store.
    m_rig->tunnel().setLifetimeSeconds(15);
    QSignalSpy changed(&m_rig->manager(), &TicketManager::sessionChanged);
    // Neither the first fetch nor a renewal that keeps its session counts as a change.
    QCOMPARE(m_rig->ensure(1, {1, 2}), std::optional<bool>(true));
    QCOMPARE(m_rig->ensure(1, {1, 2}), std::optional<bool>(true));
    QCOMPARE(changed.count(), 0);

    m_rig->tunnel().newSessionFor(2);
    QCOMPARE(m_rig->ensure(1, {1, 2}), std::optional<bool>(true));
    QCOMPARE(changed.count(), 1);
    // The signal names the channel and then the server id; relay 1, renewed in the same reply with
    // its old session, is not reported.
    QCOMPARE(changed[0][0].toInt(), 1);
    QCOMPARE(changed[0][1].toInt(), 2);
    QCOMPARE(m_rig->manager().ticketFor(1, 2, 0).sessionId, m_rig->tunnel().sessionIdOf(1, 2));
}

void TicketManagerTest::setServersArmsTheRenewal_data()
{
    QTest::addColumn<int>("lifetimeOfTwo");
    QTest::addColumn<QList<int>>("tracked");
    QTest::addColumn<int>("armedMs");

    // The expected value is the armed delay: a full period when every tracked relay has a fresh
    // ticket, 0 when at least one is due or not held, and -1 when nothing is tracked.
    QTest::newRow("fresh tickets wait a period") << 600 << QList<int>{1, 2} << 30000;
    QTest::newRow("one due ticket renews at once") << 15 << QList<int>{1, 2} << 0;
    QTest::newRow("an unheld relay renews at once") << 600 << QList<int>{1, 4} << 0;
    QTest::newRow("an empty list stops") << 600 << QList<int>{} << -1;
}

void TicketManagerTest::setServersArmsTheRenewal()
{
    QFETCH(int, lifetimeOfTwo);
    QFETCH(QList<int>, tracked);
    QFETCH(int, armedMs);

    QCOMPARE(m_rig->ensure(0, {1}), std::optional<bool>(true));
    // Changed between the two fetches, so that only the ticket of relay 2 takes the lifetime of
    // the row.
    m_rig->tunnel().setLifetimeSeconds(lifetimeOfTwo);
    QCOMPARE(m_rig->ensure(0, {2}), std::optional<bool>(true));
    // Starts a renewal beforehand, which gives the empty list a running timer to stop and the
    // other rows one to replace.
    m_rig->manager().setServers(0, {1, 2});

    m_rig->manager().setServers(0, tracked);
    // Read before the event loop runs, so a delay of 0 is seen while the timer is still waiting to
    // fire.
    QCOMPARE(m_rig->manager().armedRenewalMs(0), armedMs);
    QCOMPARE(m_rig->manager().armedRenewalMs(1), -1);
}

void TicketManagerTest::renewalRearms_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("rearmedMs");
    QTest::newRow("success waits the reply's period") << false << 7000;
    QTest::newRow("failure retries") << true << TicketManager::RetryAfterFailureMs;
}

void TicketManagerTest::renewalRearms()
{
    QFETCH(bool, fails);
    QFETCH(int, rearmedMs);

    m_rig->tunnel().setRenewAfter(7);
    QCOMPARE(m_rig->ensure(0, {1}), std::optional<bool>(true));
    // Set after the first fetch, which has to succeed, and repeated so that no later request gets
    // through either.
    if (fails)
        m_rig->server().script("POST", TicketRig::TicketsPath, ScriptedReply::error(500, QStringLiteral("down")),
                               ServiceStandIn::Repeat::Always);
    QSignalSpy renewed(&m_rig->manager(), &TicketManager::renewed);
    m_rig->server().clearRecord();

    // Relay 3 has no ticket yet, so the renewal starts at once.
    m_rig->manager().setServers(0, {3, 1});
    QTRY_COMPARE(m_rig->ticketRequests().size(), 1);
    QVERIFY(m_rig->settle());

    // A renewal asks for the whole tracked list in its own order, including relay 1, whose ticket
    // is still fresh.
    QCOMPARE(TicketRig::askedIds(m_rig->ticketRequests()[0]), (QList<int>{3, 1}));
    QCOMPARE(m_rig->manager().armedRenewalMs(0), rearmedMs);
    // Listeners hear of a renewal only when it succeeded; after a failure just the retry is armed.
    QCOMPARE(renewed.count(), fails ? 0 : 1);
    if (!fails) {
        QCOMPARE(renewed[0][0].toInt(), 0);
        QCOMPARE(serverIdsOf(renewed[0][1].value<QList<TunnelTicket>>()), (QList<int>{3, 1}));
    }
}

void TicketManagerTest::renewalOvertakenByANewList_data()
{
    QTest::addColumn<QList<int>>("replacement");
    QTest::addColumn<int>("armedMs");
    QTest::newRow("list emptied") << QList<int>{} << -1;
    QTest::newRow("another relay") << QList<int>{2} << 30000;
}

void TicketManagerTest::renewalOvertakenByANewList()
{
    QFETCH(QList<int>, replacement);
    QFETCH(int, armedMs);

    QSignalSpy renewed(&m_rig->manager(), &TicketManager::renewed);
    // The first renewal's request has reached the service, its reply not yet
    // the client, when the tracked list changes.
    bool replaced = false;
    // The connections end with the case, ahead of the locals they write into.
    const QObject caseScope;
    connect(&m_rig->server(), &ServiceStandIn::requestReceived, &caseScope, [&](const RecordedRequest&) {
        // The replacement's own renewal sends a request too and comes back here; the exchange
        // makes sure the list is swapped only once.
        if (!std::exchange(replaced, true))
            m_rig->manager().setServers(0, replacement);
    });
    // Relay 1 has no ticket, so its renewal starts without waiting for a period.
    m_rig->manager().setServers(0, {1});
    QTRY_VERIFY(replaced);
    // The new list's renewal begins from a timer, so its result is awaited before the rig is asked
    // to settle.
    if (!replacement.isEmpty())
        QTRY_COMPARE(renewed.count(), 1);
    QVERIFY(m_rig->settle());

    // The reply to the overtaken renewal must not be announced. With relay 2 as the new list, the
    // single signal belongs to the second request; with an empty list there is none.
    QCOMPARE(renewed.count(), replacement.isEmpty() ? 0 : 1);
    if (!replacement.isEmpty())
        QCOMPARE(serverIdsOf(renewed[0][1].value<QList<TunnelTicket>>()), replacement);
    // The late reply must not arm the timer again for an emptied list, nor disturb the period set
    // by the new one.
    QCOMPARE(m_rig->manager().armedRenewalMs(0), armedMs);
    QCOMPARE(m_rig->ticketRequests().size(), replacement.isEmpty() ? 1 : 2);
}

void TicketManagerTest::withoutClientNothingSucceeds()
{
    TicketManager manager(nullptr);
    std::optional<bool> none;
    // No id here is usable, so the call succeeds at once; a missing client matters only when
    // something has to be requested.
    manager.ensure(0, {0, -1}, [&none](bool ok) { none = ok; });
    QCOMPARE(none, std::optional<bool>(true));
    std::optional<bool> some;
    // A usable id can't be fetched without a client, and the failure is reported inside the call,
    // not later.
    manager.ensure(0, {1}, [&some](bool ok) { some = ok; });
    QCOMPARE(some, std::optional<bool>(false));

    manager.setServers(0, {1});
    // The renewal is armed with no delay, fails for want of a client and then waits for the retry.
    // That takes a turn of the event loop, hence the repeated check.
    QTRY_COMPARE(manager.armedRenewalMs(0), TicketManager::RetryAfterFailureMs);
}

void TicketManagerTest::managerGoneBeforeReply()
{
    bool called = false;
    auto manager = std::make_unique<TicketManager>(&m_rig->client());
    manager->ensure(0, {1}, [&called](bool) { called = true; });
    // Destroyed with its request under way, while the client lives on in the rig and still
    // receives the reply.
    manager.reset();
    // Waits for that reply to come in; it must find neither the manager nor the completion to
    // call.
    QVERIFY(m_rig->settle());
    QVERIFY(!called);
}

QUORVEL_SANDBOXED_TEST_MAIN(TicketManagerTest, QCoreApplication)
#include "tst_ticketmanager.moc"

// The tunnel endpoints of the service stand-in, spoken to over HTTP and their
// tickets checked with a mint of the same secret, as a relay would; and the
// route sessions over the same relay table, ending into the history.
#include "AuthEndpoints.h"
#include "ConnectionEndpoints.h"
#include "HistoryEndpoints.h"
#include "ServiceStandIn.h"
#include "TicketMint.h"
#include "TunnelEndpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

constexpr int TransferTimeoutMs = 3000;
constexpr int ProcessStartTimeoutMs = 10000;
// Sent by default. Tests that do not call useAccounts() expect it to be accepted without signing
// in first.
const QByteArray Token = "Bearer qv_test";

// A status of 0 means that no HTTP status arrived, and the body is an empty object when the reply
// was not a JSON object.
struct Answer
{
    int status = 0;
    QJsonObject body;
};

// The values run in the order server id, relay id, host, UDP, TCP and HTTP port, region, country,
// city. The second relay has no region and no city, so the listing tests can check that these come
// out as empty strings.
QList<TunnelEndpoints::Relay> sampleRelays()
{
    return {
        {7, 4001, QStringLiteral("127.0.0.7"), 40007, 41007, 42007, QStringLiteral("São Paulo"), QStringLiteral("BR"),
         QStringLiteral("São Paulo")},
        {8, 4002, QStringLiteral("relay8.test"), 40008, 41008, 42008, QString(), QStringLiteral("US")},
    };
}

QByteArray ticketsBody(const QJsonArray &servers, int channel)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("servers"), servers}, {QStringLiteral("channel"), channel}})
        .toJson(QJsonDocument::Compact);
}

RelayCrypto::Bytes bytesOf(const QByteArray &bytes)
{
    return RelayCrypto::Bytes(bytes.begin(), bytes.end());
}

// Reads four bytes, most significant first, so 00 00 02 58 gives 2 * 256 + 88 = 600. The cast to
// unsigned char matters where char is signed: a byte from 0x80 up would otherwise set all higher
// bits. The caller must make sure that at + 4 bytes exist.
quint32 bigEndian(const QByteArray &bytes, int at)
{
    quint32 value = 0;
    for (int i = at; i < at + 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The items of a ticket reply by serverId.
QHash<int, QJsonObject> itemsById(const QJsonObject &reply)
{
    // A repeated id would overwrite the earlier item, so duplicates can only be noticed by the
    // size of the array itself. Looking up an absent id gives an empty object, whose fields then
    // read as 0 or an empty string.
    QHash<int, QJsonObject> items;
    for (const QJsonValue &item : reply.value(QStringLiteral("tickets")).toArray())
        items.insert(item.toObject().value(QStringLiteral("serverId")).toInt(), item.toObject());
    return items;
}

} // namespace

class TestTunnelEndpoints : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ticketsAreMintedForTheRelaysTheyName();
    void replyCarriesRenewalAndAllowanceOnlyWhenSet();
    void lifetimeIsAtMostTenMinutes_data();
    void lifetimeIsAtMostTenMinutes();
    void renewalsKeepTheSessionUntilANewOneIsAsked();
    void refusedRequests_data();
    void refusedRequests();
    void accountBookDecidesWhoIsSignedIn();
    void routingListsTheRelayTable();
    void relayListNamesTheCities();
    void sessionsEndIntoTheHistory();
    void executableTakesTheRelaysFromItsCommandLine();
    void executableListsRelaysOfItsOwnOnLoopback();

private:
    Answer send(const QByteArray &method, const QString &url, const QByteArray &body = {},
                const QByteArray &authorization = Token);
    Answer postTickets(const QJsonArray &servers, int channel);
    // The started executable's base URL, and the demo account's bearer there.
    void signInToExecutable(QProcess &process, QString *baseUrl, QByteArray *bearer);

    std::unique_ptr<ServiceStandIn> m_standIn;
    TunnelEndpoints *m_tunnel = nullptr;
    HistoryEndpoints *m_history = nullptr;
    ConnectionEndpoints *m_sessions = nullptr;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestTunnelEndpoints::init()
{
    m_standIn = std::make_unique<ServiceStandIn>();
    QVERIFY2(m_standIn->listen(), qPrintable(m_standIn->errorString()));
    m_tunnel = TunnelEndpoints::install(*m_standIn);
    m_tunnel->setRelays(sampleRelays());
    m_history = HistoryEndpoints::install(*m_standIn);
    // Comes last because it takes the other two: a started session is answered from the tunnel's
    // relay table, and an ended one shows up in the history.
    m_sessions = ConnectionEndpoints::install(*m_standIn, *m_tunnel, *m_history);
    m_network = std::make_unique<QNetworkAccessManager>();
    m_network->setProxy(QNetworkProxy::NoProxy);
}

void TestTunnelEndpoints::cleanup()
{
    // The client side goes first, so its connections are gone before the server they lead to.
    m_network.reset();
    m_standIn.reset();
}

Answer TestTunnelEndpoints::send(const QByteArray &method, const QString &url, const QByteArray &body,
                                 const QByteArray &authorization)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(TransferTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A null array means no Authorization header at all, which is how tests leave out the token.
    // Passing nothing is different, as the default argument then sends Token.
    if (!authorization.isNull())
        request.setRawHeader("Authorization", authorization);
    std::unique_ptr<QNetworkReply> reply(m_network->sendCustomRequest(request, method, body));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // use up the full 6000 ms. Otherwise the transfer timeout of 3000 ms ends a stuck request well
    // before the wait does.
    if (!reply->isFinished())
        finished.wait(TransferTimeoutMs * 2);
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(reply->readAll()).object()};
}

Answer TestTunnelEndpoints::postTickets(const QJsonArray &servers, int channel)
{
    return send("POST", m_standIn->baseUrl() + "/api/tunnel/tickets", ticketsBody(servers, channel));
}

void TestTunnelEndpoints::ticketsAreMintedForTheRelaysTheyName()
{
    m_tunnel->setAllowance(1);
    // Mixes known, unknown and repeated ids. Unknown ones are skipped without failing the request,
    // a repeated one yields a single ticket, and the order asked for is kept, so 8 comes before 7.
    const Answer answer = postTickets({8, 99, 7, 8, 0}, 0);
    QCOMPARE(answer.status, 200);
    const QJsonArray tickets = answer.body.value(QStringLiteral("tickets")).toArray();
    QCOMPARE(tickets.size(), 2); // 99 and 0 are unknown, 8 asked twice
    QCOMPARE(tickets[0].toObject().value(QStringLiteral("serverId")).toInt(), 8);

    for (const TunnelEndpoints::Relay &relay : sampleRelays()) {
        const QJsonObject item = itemsById(answer.body).value(relay.serverId);
        QCOMPARE(item.value(QStringLiteral("relayId")).toInteger(), qint64(relay.relayId));
        QCOMPARE(item.value(QStringLiteral("host")).toString(), relay.host);
        QCOMPARE(item.value(QStringLiteral("udpPort")).toInt(), relay.udpPort);
        QCOMPARE(item.value(QStringLiteral("tcpPort")).toInt(), relay.tcpPort);
        QCOMPARE(item.value(QStringLiteral("httpPort")).toInt(), relay.httpPort);
        // Only the presence of a number is checked, since JSON numbers are doubles to Qt; the
        // value itself is left open.
        QVERIFY(item.value(QStringLiteral("keyId")).isDouble());

        // With this option a stray character gives an empty array and fails the size check below.
        // The default decoding would skip it silently.
        const QByteArray blob = QByteArray::fromBase64(item.value(QStringLiteral("ticket")).toString().toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
        QCOMPARE(blob.size(), 56);
        // The ticket is bound to one relay id. The second check, with the neighbouring id, shows
        // that verifies() does not simply accept whatever this mint has issued.
        QVERIFY(m_tunnel->mint().verifies(bytesOf(blob), relay.relayId));
        QVERIFY(!m_tunnel->mint().verifies(bytesOf(blob), relay.relayId + 1));
        QCOMPARE(blob[2], char(1));
        // Bytes 8 to 15 hold the session id, which the reply repeats as 16 hex digits.
        QCOMPARE(blob.mid(8, 8).toHex(), item.value(QStringLiteral("sessionId")).toString().toLatin1());
        // The key is recovered from the ticket and the mint alone, without the reply, and must
        // equal the one the client was given. That is what lets both ends of a tunnel arrive at
        // the same key.
        const std::optional<RelayCrypto::Bytes> key = m_tunnel->mint().keyFor(bytesOf(blob));
        QVERIFY(key);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key->data()), 32).toHex(),
                 item.value(QStringLiteral("sessionKey")).toString().toLatin1());
        // Bytes 28 to 31 hold the expiry and bytes 24 to 27 the start of the lifetime, both
        // big-endian. Their difference is 600 here because no lifetime was set.
        QCOMPARE(item.value(QStringLiteral("expiresAt")).toInteger(), qint64(bigEndian(blob, 28)));
        QCOMPARE(bigEndian(blob, 28) - bigEndian(blob, 24), 600u);
    }
}

void TestTunnelEndpoints::replyCarriesRenewalAndAllowanceOnlyWhenSet()
{
    const Answer plain = postTickets({7}, 0);
    QVERIFY(!plain.body.contains(QStringLiteral("renewAfter")));
    QVERIFY(!plain.body.contains(QStringLiteral("maxPaths")));

    m_tunnel->setRenewAfter(1000);
    // A negative number is passed on as it is rather than clamped or dropped, so a client can be
    // shown values that make no sense.
    m_tunnel->setMaxPaths(-3);
    const Answer set = postTickets({7}, 0);
    QCOMPARE(set.body.value(QStringLiteral("renewAfter")).toInt(), 1000);
    QCOMPARE(set.body.value(QStringLiteral("maxPaths")).toInt(), -3);

    // An empty optional takes the field out of the reply again, instead of sending it as 0 or
    // null.
    m_tunnel->setRenewAfter(std::nullopt);
    QVERIFY(!postTickets({7}, 0).body.contains(QStringLiteral("renewAfter")));
}

void TestTunnelEndpoints::lifetimeIsAtMostTenMinutes_data()
{
    QTest::addColumn<int>("asked");
    // The type has to match both the u suffix in the rows and the quint32 from bigEndian(),
    // because QTest and QCOMPARE do not convert between signed and unsigned.
    QTest::addColumn<uint>("lifetime");

    QTest::newRow("tens of seconds") << 30 << 30u;
    QTest::newRow("ten minutes") << 600 << 600u;
    // The lifetime is held between 1 and 600 seconds: 601 comes down to 600, and 0 goes up to 1,
    // so a ticket never expires at the moment it starts.
    QTest::newRow("longer") << 601 << 600u;
    QTest::newRow("none") << 0 << 1u;
}

void TestTunnelEndpoints::lifetimeIsAtMostTenMinutes()
{
    QFETCH(int, asked);
    QFETCH(uint, lifetime);

    m_tunnel->setLifetimeSeconds(asked);
    const QJsonObject item = itemsById(postTickets({7}, 0).body).value(7);
    const QByteArray blob = QByteArray::fromBase64(item.value(QStringLiteral("ticket")).toString().toLatin1());
    QCOMPARE(bigEndian(blob, 28) - bigEndian(blob, 24), lifetime);
}

void TestTunnelEndpoints::renewalsKeepTheSessionUntilANewOneIsAsked()
{
    // Returns session id, session key and ticket, in this order. The comparisons below use mid(0,
    // 2) to look at id and key without the ticket.
    const auto session = [this](int channel) {
        const QJsonObject item = itemsById(postTickets({7}, channel).body).value(7);
        return QStringList{item.value(QStringLiteral("sessionId")).toString(),
                           item.value(QStringLiteral("sessionKey")).toString(),
                           item.value(QStringLiteral("ticket")).toString()};
    };
    const QStringList first = session(0);
    const QStringList renewed = session(0);
    QCOMPARE(renewed.mid(0, 2), first.mid(0, 2));
    // Both requests usually fall into the same second, so the timestamps alone would not make the
    // tickets differ; a renewal has to be a new ticket for the same session.
    QVERIFY(renewed[2] != first[2]);
    QCOMPARE(m_tunnel->sessionIdOf(0, 7).toHex(), first[0].toLatin1());

    // Sessions are kept per channel and server, so another channel on the same relay gets an id
    // and a key of its own.
    const QStringList stream = session(1);
    QVERIFY(stream[0] != first[0]);
    QVERIFY(stream[1] != first[1]);

    // The call names a server but no channel, and so replaces the sessions of both channels:
    // channel 0 is checked next, channel 1 in the last line. The new session is then kept across
    // renewals just like the first.
    m_tunnel->newSessionFor(7);
    const QStringList fresh = session(0);
    QVERIFY(fresh[0] != first[0]);
    QVERIFY(fresh[1] != first[1]);
    QCOMPARE(session(0).mid(0, 2), fresh.mid(0, 2));
    QVERIFY(session(1)[0] != stream[0]);
}

void TestTunnelEndpoints::refusedRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");

    const QString tickets = QStringLiteral("/api/tunnel/tickets");
    const QString routing = QStringLiteral("/api/servers/routing");
    // A valid body for the rows about authorization, so that only the missing or wrong token can
    // cause their 401.
    const QByteArray good = ticketsBody({7}, 0);
    QJsonArray many;
    // Most of these ids are unknown, but unknown ids alone are skipped and still answered with
    // 200. The 400 for this list therefore comes from its length of 33.
    for (int id = 1; id <= 33; ++id)
        many.append(id);

    QTest::newRow("tickets without a token") << QByteArray("POST") << tickets << good << QByteArray() << 401;
    QTest::newRow("tickets with an empty token") << QByteArray("POST") << tickets << good << QByteArray("Bearer ") << 401;
    QTest::newRow("tickets with another scheme") << QByteArray("POST") << tickets << good << QByteArray("Basic qv_test") << 401;
    QTest::newRow("routing without a token") << QByteArray("GET") << routing << QByteArray() << QByteArray() << 401;
    QTest::newRow("relay list without a token") << QByteArray("GET") << QStringLiteral("/api/servers") << QByteArray()
                                                << QByteArray() << 401;
    QTest::newRow("no JSON") << QByteArray("POST") << tickets << QByteArray("{\"servers\": [7") << Token << 400;
    QTest::newRow("an array") << QByteArray("POST") << tickets << QByteArray("[7]") << Token << 400;
    QTest::newRow("no servers") << QByteArray("POST") << tickets << QByteArray("{\"channel\":0}") << Token << 400;
    QTest::newRow("servers not a list") << QByteArray("POST") << tickets << QByteArray("{\"servers\":7,\"channel\":0}") << Token << 400;
    QTest::newRow("an id as text") << QByteArray("POST") << tickets << QByteArray("{\"servers\":[\"7\"],\"channel\":0}") << Token << 400;
    QTest::newRow("a fractional id") << QByteArray("POST") << tickets << QByteArray("{\"servers\":[7.5],\"channel\":0}") << Token << 400;
    QTest::newRow("no channel") << QByteArray("POST") << tickets << QByteArray("{\"servers\":[7]}") << Token << 400;
    QTest::newRow("33 ids") << QByteArray("POST") << tickets << ticketsBody(many, 0) << Token << 400;

    const QString start = QStringLiteral("/api/connections/start");
    const QByteArray startBody = "{\"serverId\":7}";
    QTest::newRow("session start without a token") << QByteArray("POST") << start << startBody << QByteArray() << 401;
    // A well-formed id that is not in the relay table gives 404, while an id of the wrong type
    // gives 400 in the next row.
    QTest::newRow("session start on an unknown relay")
        << QByteArray("POST") << start << QByteArray("{\"serverId\":99}") << Token << 404;
    QTest::newRow("session start, relay id as text")
        << QByteArray("POST") << start << QByteArray("{\"serverId\":\"7\"}") << Token << 400;
    // The server id is valid here, so the refusal can only come from the game id. Leaving the game
    // id out altogether is allowed.
    QTest::newRow("session start, game id as text")
        << QByteArray("POST") << start << QByteArray("{\"serverId\":7,\"gameId\":\"3\"}") << Token << 400;
    QTest::newRow("session start, no JSON") << QByteArray("POST") << start << QByteArray("serverId=7") << Token << 400;
    // No session 1 exists at this point, yet the answer is 401 and not 404: the token is checked
    // before the session is looked up.
    QTest::newRow("session end without a token")
        << QByteArray("POST") << QStringLiteral("/api/connections/1/end") << QByteArray("{}") << QByteArray() << 401;
    QTest::newRow("end of an unknown session")
        << QByteArray("POST") << QStringLiteral("/api/connections/5/end") << QByteArray("{}") << Token << 404;
    QTest::newRow("end of no number")
        << QByteArray("POST") << QStringLiteral("/api/connections/abc/end") << QByteArray("{}") << Token << 404;
}

void TestTunnelEndpoints::refusedRequests()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);

    const Answer answer = send(method, m_standIn->baseUrl() + path, body, authorization);
    QCOMPARE(answer.status, status);
    QVERIFY(!answer.body.contains(QStringLiteral("tickets")));
    QVERIFY(!answer.body.contains(QStringLiteral("servers")));
    // A refusal must leave no trace. The valid body asks for relay 7 on channel 0, so a session
    // created before the token check would show up here.
    QVERIFY(m_tunnel->sessionIdOf(0, 7).isEmpty());
}

void TestTunnelEndpoints::accountBookDecidesWhoIsSignedIn()
{
    AuthEndpoints accounts(*m_standIn);
    // From here on a bearer has to come from this account book; a well-formed but unknown one is
    // refused.
    m_tunnel->useAccounts(accounts);
    const QString token = accounts.signIn(AuthEndpoints::demoEmail());
    const QByteArray bearer = "Bearer " + token.toUtf8();
    const QString url = m_standIn->baseUrl() + "/api/tunnel/tickets";

    QCOMPARE(send("POST", url, ticketsBody({7}, 0), bearer).status, 200);
    QCOMPARE(send("POST", url, ticketsBody({7}, 0), "Bearer qv_unknown").status, 401);
    // The same bearer that was accepted above now fails, and the code in the body tells an expired
    // session from other refusals. The routing endpoint goes by the same book.
    accounts.expireSessions(AuthEndpoints::demoEmail());
    const Answer expired = send("POST", url, ticketsBody({7}, 0), bearer);
    QCOMPARE(expired.status, 401);
    QCOMPARE(expired.body.value(QStringLiteral("code")).toString(), QStringLiteral("session_expired"));
    QCOMPARE(send("GET", m_standIn->baseUrl() + "/api/servers/routing", {}, bearer).status, 401);
}

void TestTunnelEndpoints::routingListsTheRelayTable()
{
    const Answer answer = send("GET", m_standIn->baseUrl() + "/api/servers/routing");
    QCOMPARE(answer.status, 200);
    // The whole body is compared, so an added field fails the test as well. This list uses
    // snake_case names and carries neither the city, the relay id nor the TCP port; an unset
    // region is an empty string, not null.
    const QJsonArray expected{
        QJsonObject{{"id", 7}, {"host", "127.0.0.7"}, {"udp_port", 40007}, {"http_port", 42007},
                    {"region", QStringLiteral("São Paulo")}, {"country", "BR"}},
        QJsonObject{{"id", 8}, {"host", "relay8.test"}, {"udp_port", 40008}, {"http_port", 42008},
                    {"region", ""}, {"country", "US"}},
    };
    QCOMPARE(answer.body, QJsonObject({{"servers", expected}}));
}

void TestTunnelEndpoints::relayListNamesTheCities()
{
    const Answer answer = send("GET", m_standIn->baseUrl() + "/api/servers");
    QCOMPARE(answer.status, 200);
    // Differs from the routing list by the city, which is separate from the region even though
    // both read the same for relay 7.
    const QJsonArray expected{
        QJsonObject{{"id", 7}, {"city", QStringLiteral("São Paulo")}, {"country", "BR"},
                    {"region", QStringLiteral("São Paulo")}, {"host", "127.0.0.7"}, {"udp_port", 40007},
                    {"http_port", 42007}},
        QJsonObject{{"id", 8}, {"city", ""}, {"country", "US"}, {"region", ""}, {"host", "relay8.test"},
                    {"udp_port", 40008}, {"http_port", 42008}},
    };
    QCOMPARE(answer.body, QJsonObject({{"servers", expected}}));
}

void TestTunnelEndpoints::sessionsEndIntoTheHistory()
{
    const QString base = m_standIn->baseUrl();
    // The string among the records is deliberately no object: rows set by a test are handed out
    // unchanged, whatever their type.
    m_history->setRecords({HistoryEndpoints::record(1, QStringLiteral("2026-01-01T10:00:00Z"),
                                                    QStringLiteral("2026-01-01T11:00:00Z"), 30, 0),
                           QJsonValue(QStringLiteral("not a row"))});
    // Fixes the numbering, so the two sessions started below get 40 and 41.
    m_sessions->setNextId(40);

    const Answer first = send("POST", base + "/api/connections/start", R"({"serverId":7,"gameId":12})");
    QCOMPARE(first.status, 200);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into more macro arguments.
    QCOMPARE(first.body, (QJsonObject{{"connection", QJsonObject{{"id", 40}}},
                                      {"server", QJsonObject{{"host", "127.0.0.7"}, {"udpPort", 40007},
                                                             {"httpPort", 42007}}}}));
    const Answer second = send("POST", base + "/api/connections/start", R"({"serverId":8})");
    QCOMPARE(second.body.value("connection").toObject().value("id").toInt(), 41);

    const QByteArray figures = R"({"avgPingMs":31,"jitterMs":4,"packetLossPct":-1})";
    // A session can be ended once; the second attempt gets 409 and must not add a row. Ending with
    // a figure of the wrong type still succeeds, but that figure is stored as null.
    QCOMPARE(send("POST", base + "/api/connections/40/end", figures).status, 200);
    QCOMPARE(send("POST", base + "/api/connections/40/end", figures).status, 409);
    QCOMPARE(send("POST", base + "/api/connections/41/end", R"({"avgPingMs":"x"})").status, 200);

    const QJsonArray rows = send("GET", base + "/api/connections").body.value("connections").toArray();
    // Two ended sessions plus the two rows set at the start.
    QCOMPARE(rows.size(), 4);
    // Newest first, then the rows the test set, as they were.
    QCOMPARE(rows[0].toObject().value("id").toInt(), 41);
    // The second session was started without a game id, which the history shows as an explicit
    // null.
    QCOMPARE(rows[0].toObject().value("game_id"), QJsonValue(QJsonValue::Null));
    QCOMPARE(rows[0].toObject().value("avg_ping_ms"), QJsonValue(QJsonValue::Null));
    QCOMPARE(rows[0].toObject().value("country").toString(), QStringLiteral("US"));
    const QJsonObject ended = rows[1].toObject();
    QCOMPARE(ended.value("id").toInt(), 40);
    QCOMPARE(ended.value("game_id").toInt(), 12);
    QCOMPARE(ended.value("avg_ping_ms").toInt(), 31);
    QCOMPARE(ended.value("jitter_ms").toInt(), 4);
    // The figure of -1 is stored as reported, not taken for a missing value.
    QCOMPARE(ended.value("packet_loss_pct").toInt(), -1);
    QCOMPARE(ended.value("region").toString(), QStringLiteral("São Paulo"));
    const QDateTime startedAt = QDateTime::fromString(ended.value("started_at").toString(), Qt::ISODate);
    const QDateTime endedAt = QDateTime::fromString(ended.value("ended_at").toString(), Qt::ISODate);
    // Equal times are allowed, because start and end can fall into the same tick of the clock.
    QVERIFY(startedAt.isValid() && endedAt.isValid() && startedAt <= endedAt);
    QCOMPARE(rows[2].toObject().value("id").toInt(), 1);
    QCOMPARE(rows[3], QJsonValue(QStringLiteral("not a row")));

    QCOMPARE(m_sessions->endedSessions().size(), 2);
    // The session keeps the end request's object with the client's own field names, while the
    // history row carries the renamed ones.
    QCOMPARE(m_sessions->sessions().first().endRecord, QJsonDocument::fromJson(figures).object());
}

// Hands its results back through pointers because the QTest macros need a void function. When one
// of them fails it returns from this helper only, so callers must check currentTestFailed() before
// using the results.
void TestTunnelEndpoints::signInToExecutable(QProcess &process, QString *baseUrl, QByteArray *bearer)
{
    QVERIFY(process.waitForStarted());
    // The executable prints its base URL as the first line. Waiting for a complete line keeps
    // readLine() from returning half an address.
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), ProcessStartTimeoutMs);
    *baseUrl = QString::fromUtf8(process.readLine().trimmed());

    const QJsonObject login{{"email", AuthEndpoints::demoEmail()},
                            {"password", AuthEndpoints::demoPassword()},
                            {"deviceId", "test-device"},
                            {"components", QJsonObject()}};
    // The null array suppresses the default Token, since no bearer exists before the login.
    const Answer signedIn = send("POST", *baseUrl + "/api/auth/login", QJsonDocument(login).toJson(), QByteArray());
    QCOMPARE(signedIn.status, 200);
    *bearer = "Bearer " + signedIn.body.value(QStringLiteral("token")).toString().toUtf8();
}

void TestTunnelEndpoints::executableTakesTheRelaysFromItsCommandLine()
{
    // Plays the relay's part: the executable is given this mint's secret in hex, so tickets it
    // issues must verify here without any other exchange.
    const TicketMint relays;
    const QByteArray secret(reinterpret_cast<const char *>(relays.secret().data()), 32);
    QProcess process;
    // The relay's comma-separated values follow the same order as in sampleRelays(), with server
    // id 5 and relay id 77.
    process.start(QStringLiteral(STANDIN_EXECUTABLE),
                  {"--relay-secret", QString::fromLatin1(secret.toHex()),
                   "--relay", QStringLiteral("5,77,10.0.0.5,40005,41005,42005,Frankfurt,DE,Frankfurt am Main"),
                   "--ticket-lifetime", "45", "--renew-after", "5", "--max-paths", "2"});
    QString baseUrl;
    QByteArray bearer;
    signInToExecutable(process, &baseUrl, &bearer);
    if (QTest::currentTestFailed())
        return;

    const Answer answer = send("POST", baseUrl + "/api/tunnel/tickets", ticketsBody({5}, 1), bearer);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body.value(QStringLiteral("renewAfter")).toInt(), 5);
    QCOMPARE(answer.body.value(QStringLiteral("maxPaths")).toInt(), 2);
    const QJsonObject item = itemsById(answer.body).value(5);
    QCOMPARE(item.value(QStringLiteral("host")).toString(), QStringLiteral("10.0.0.5"));
    QCOMPARE(item.value(QStringLiteral("tcpPort")).toInt(), 41005);
    const QByteArray blob = QByteArray::fromBase64(item.value(QStringLiteral("ticket")).toString().toLatin1());
    // The ticket was requested by server id 5 but is bound to relay id 77; mixing up the two would
    // fail here.
    QVERIFY(relays.verifies(bytesOf(blob), 77));
    QCOMPARE(bigEndian(blob, 28) - bigEndian(blob, 24), 45u);
    const Answer routing = send("GET", baseUrl + "/api/servers/routing", {}, bearer);
    QCOMPARE(routing.body.value(QStringLiteral("servers")).toArray().first().toObject().value("region").toString(),
             QStringLiteral("Frankfurt"));
    const Answer relayList = send("GET", baseUrl + "/api/servers", {}, bearer);
    QCOMPARE(relayList.body.value(QStringLiteral("servers")).toArray().first().toObject().value("city").toString(),
             QStringLiteral("Frankfurt am Main"));
    const Answer session = send("POST", baseUrl + "/api/connections/start", R"({"serverId":5})", bearer);
    QCOMPARE(session.body.value("server").toObject().value("host").toString(), QStringLiteral("10.0.0.5"));
    // The id is taken from the answer because this run does not set where the numbering starts.
    const int sessionId = session.body.value("connection").toObject().value("id").toInt();
    QCOMPARE(send("POST", baseUrl + QStringLiteral("/api/connections/%1/end").arg(sessionId), "{}", bearer).status, 200);
    const Answer history = send("GET", baseUrl + "/api/connections", {}, bearer);
    QCOMPARE(history.body.value("connections").toArray().first().toObject().value("id").toInt(), sessionId);

    process.terminate();
    QVERIFY(process.waitForFinished(ProcessStartTimeoutMs));
}

// The plain run's relays: started by the executable itself on loopback,
// listed before the ones given, answering their probe port, and taking the
// tickets the service hands out for them.
void TestTunnelEndpoints::executableListsRelaysOfItsOwnOnLoopback()
{
    const TicketMint mint;
    const QByteArray secret(reinterpret_cast<const char *>(mint.secret().data()), 32);
    QProcess process;
    process.start(QStringLiteral(STANDIN_EXECUTABLE),
                  {"--relay-secret", QString::fromLatin1(secret.toHex()), "--local-relays", "2", "--relay",
                   QStringLiteral("5,77,10.0.0.5,40005,41005,42005,Frankfurt,DE,Frankfurt am Main")});
    QString baseUrl;
    QByteArray bearer;
    signInToExecutable(process, &baseUrl, &bearer);
    if (QTest::currentTestFailed())
        return;

    const QJsonArray listed = send("GET", baseUrl + "/api/servers", {}, bearer).body.value("servers").toArray();
    // Two relays started by the executable and the one given on the command line.
    QCOMPARE(listed.size(), 3);
    QSet<QString> cities;
    for (int index = 0; index < 2; ++index) {
        const QJsonObject relay = listed.at(index).toObject();
        // The executable's own relays are numbered from 1 and come first; the given one follows
        // and keeps its id 5.
        QCOMPARE(relay.value("id").toInt(), index + 1);
        QCOMPARE(relay.value("host").toString(), QStringLiteral("127.0.0.1"));
        cities.insert(relay.value("city").toString());
        QTcpSocket probe;
        // Each relay must have a port that accepts connections, which shows that it is really
        // running and not just listed. No data is sent.
        probe.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(relay.value("http_port").toInt()));
        QVERIFY2(probe.waitForConnected(ProcessStartTimeoutMs), qPrintable(probe.errorString()));
    }
    QCOMPARE(cities.size(), 2);
    QCOMPARE(listed.at(2).toObject().value("id").toInt(), 5);

    const Answer tickets = send("POST", baseUrl + "/api/tunnel/tickets", ticketsBody({2}, 1), bearer);
    QCOMPARE(tickets.status, 200);
    const QJsonObject item = itemsById(tickets.body).value(2);
    QCOMPARE(item.value(QStringLiteral("host")).toString(), QStringLiteral("127.0.0.1"));
    const QByteArray blob = QByteArray::fromBase64(item.value(QStringLiteral("ticket")).toString().toLatin1());
    // For the relays started by the executable the relay id equals the server id, here 2, unlike
    // the given one with 5 and 77.
    QVERIFY(mint.verifies(bytesOf(blob), 2));

    process.terminate();
    QVERIFY(process.waitForFinished(ProcessStartTimeoutMs));
}

QTEST_GUILESS_MAIN(TestTunnelEndpoints)
#include "tst_tunnelendpoints.moc"

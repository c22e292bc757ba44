// Tunnel records: the 56-byte ticket blob, the service's ticket items (every
// check, the defaults, and numbers out of range), ticket validity, the
// routing list's elements and the records travelling through queued signals.
#include "common/HexText.h"
#include "tickets/TicketBlob.h"
#include "tickets/TunnelPath.h"
#include "tickets/TunnelRequest.h"
#include "tickets/TunnelTicket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cstdint>

namespace {

// Eight bytes, so sixteen hex digits in an item. The blob and the item both take this value by
// default, because the parser refuses an item whose session id differs from its blob's.
const QByteArray SessionId = QByteArray::fromHex("1122334455667788");
// 32 bytes, 64 hex digits as text. The key travels in the item alone; makeBlob writes no copy of
// it into the blob.
const QByteArray SessionKey =
    QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
// Used for both the blob's relay id and the item's "relayId". A test that changes one side must
// change the other too, unless it wants a refusal.
constexpr std::uint32_t RelayId = 77;

// What a test blob holds; the defaults make a ticket the item below accepts.
struct BlobSpec {
    unsigned char format = 1;
    unsigned char version = 1;
    // Ends up as the ticket's maxPaths. 0 to 8 is the accepted range, and 9 is the first value
    // refused.
    unsigned char extraPaths = 2;
    std::uint32_t relayId = RelayId;
    QByteArray sessionId = SessionId;
    // With expiresAt this gives 1600 - 1000 = 600 seconds, the longest lifetime the tests see
    // accepted; 601 is refused.
    std::uint32_t issuedAt = 1000;
    std::uint32_t expiresAt = 1600;
    // Applied after all fields are written: 55 cuts the last byte off, 57 adds one filler byte.
    // The fields themselves stay correct, so the length alone is wrong.
    qsizetype size = 56;
};

// Writes the value most significant byte first, with shifts of 24, 16, 8 and 0 bits. 1000 is 0x3e8
// and becomes 00 00 03 e8. The four bytes from offset must already exist in the array.
void putBE32(QByteArray& bytes, qsizetype offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
}

// Builds the blob at fixed offsets: three single bytes at 0 to 2, relay id at 4, session id at 8,
// issue time at 24, expiry at 28. Byte 3, bytes 16 to 23 and bytes 32 to 55 keep the filler, so an
// accepted blob also shows that the parser doesn't demand zeros there.
QByteArray makeBlob(const BlobSpec& spec)
{
    QByteArray bytes(56, '\x5a');
    bytes[0] = static_cast<char>(spec.format);
    bytes[1] = static_cast<char>(spec.version);
    bytes[2] = static_cast<char>(spec.extraPaths);
    putBE32(bytes, 4, spec.relayId);
    // The session id must be 8 bytes long. Another length would change the array's size here,
    // before the two times are written at their fixed offsets.
    bytes.replace(8, 8, spec.sessionId);
    putBE32(bytes, 24, spec.issuedAt);
    putBE32(bytes, 28, spec.expiresAt);
    bytes.resize(spec.size, '\x5a');
    return bytes;
}

// The item's relay id and session id come from the constants, not from spec. A spec that changes
// either one therefore yields an item that contradicts its blob, unless the caller adjusts the
// item as well. The blanks around the host make the accepted rows check trimming, and "expiresAt"
// is independent of the blob's own expiry.
QJsonObject makeItem(const BlobSpec& spec = {})
{
    return QJsonObject{
        {"serverId", 5},
        {"relayId", double(RelayId)},
        {"host", "  relay-5.example.net "},
        {"udpPort", 40000},
        {"tcpPort", 40001},
        {"httpPort", 8080},
        {"keyId", 3},
        {"expiresAt", 1700000600},
        {"sessionId", QString::fromLatin1(SessionId.toHex())},
        {"sessionKey", QString::fromLatin1(SessionKey.toHex())},
        {"ticket", QString::fromLatin1(makeBlob(spec).toBase64())},
    };
}

// The item is taken by value, so the caller's object stays as it was and calls can be nested to
// change several fields. An existing key gets its value replaced.
QJsonObject with(QJsonObject item, const QString& key, const QJsonValue& value)
{
    item.insert(key, value);
    return item;
}

// Also works on a copy. It makes the "missing" rows, which differ from rows where the key is
// present with an empty or wrong value.
QJsonObject without(QJsonObject item, const QString& key)
{
    item.remove(key);
    return item;
}

// A JSON number exactly as the service's text would carry it.
QJsonValue jsonNumber(const char* text)
{
    // The array makes the bare number a complete JSON document. Going through the parser keeps
    // large integers exact: 9223372036854775807 written as a double would round up to 2^63 and no
    // longer fit a qint64.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// Parses the default item anew on each call, so the returned ticket has its full 600 seconds ahead
// of it. The result is dereferenced unchecked, which relies on the default item being accepted;
// the "every field" row covers that.
TunnelTicket validTicket()
{
    return *parseTunnelTicket(makeItem());
}

} // namespace

// Qt Test finds these slots by name: a slot ending in _data fills a table, and the slot without
// the suffix then runs once per row. The column names and types in addColumn must match the QFETCH
// calls, or the run fails at that point.
class TunnelRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void blobKnownAnswer();
    void blobRefusals_data();
    void blobRefusals();
    void acceptedItems_data();
    void acceptedItems();
    void refusedItems_data();
    void refusedItems();
    void deadlineCountsTheLifetimeFromParsing();
    void validity_data();
    void validity();
    void routingElements_data();
    void routingElements();
    void routingListKeepsOrderAndSkipsJunk();
    void pathValidity_data();
    void pathValidity();
    void recordsTravelThroughQueuedSignals();
};

void TunnelRecordsTest::blobKnownAnswer()
{
    // Written out byte by byte, so the reader is checked against the layout
    // rather than against the test's own blob writer.
    const QByteArray bytes = QByteArray::fromHex("010103c4"
                                                 "00003039"
                                                 "a1a2a3a4a5a6a7a8"
                                                 "b1b2b3b4b5b6b7b8"
                                                 "000003e8"
                                                 "00000640"
                                                 "c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d2d3d4d5d6d7d8");
    // QByteArray::fromHex skips characters that aren't hex digits, so a slip in the literal would
    // shorten the bytes quietly. This catches it before the offsets are compared.
    QCOMPARE(bytes.size(), 56);
    const auto blob = parseTicketBlob(bytes);
    QVERIFY(blob);
    QCOMPARE(blob->format, 1);
    QCOMPARE(blob->version, 1);
    QCOMPARE(blob->extraPaths, 3);
    QCOMPARE(blob->reserved3, 0xc4);
    // 0x00003039 is 12345. Reading the bytes in the opposite order would give 0x39300000 instead.
    QCOMPARE(blob->relayId, 12345u);
    // The length is passed explicitly because the field holds raw bytes with no terminating zero.
    QCOMPARE(toHexLower({reinterpret_cast<const char*>(blob->sessionId.data()), 8}), "a1a2a3a4a5a6a7a8");
    QCOMPARE(toHexLower({reinterpret_cast<const char*>(blob->reserved16.data()), 8}), "b1b2b3b4b5b6b7b8");
    QCOMPARE(blob->issuedAt, 1000u);
    QCOMPARE(blob->expiresAt, 1600u);
    QCOMPARE(toHexLower({reinterpret_cast<const char*>(blob->reserved32.data()), 24}),
             "c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d2d3d4d5d6d7d8");

    // A relay id with high bits set in all four bytes. Joining the bytes as signed chars would
    // spread their sign bits and spoil the result, which the small id above wouldn't show.
    QByteArray highRelay = bytes;
    highRelay.replace(4, 4, QByteArray::fromHex("fedcba98"));
    QCOMPARE(parseTicketBlob(highRelay)->relayId, 0xfedcba98u);
}

// The rows break one property at a time. Resetting spec between groups matters: a size of 57 left
// over would refuse the next rows for the wrong reason.
void TunnelRecordsTest::blobRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");

    BlobSpec spec;
    QTest::newRow("valid") << makeBlob(spec) << true;
    spec.size = 55;
    QTest::newRow("55 bytes") << makeBlob(spec) << false;
    spec.size = 57;
    QTest::newRow("57 bytes") << makeBlob(spec) << false;
    QTest::newRow("empty") << QByteArray() << false;
    spec = {};
    spec.format = 2;
    QTest::newRow("first byte 2") << makeBlob(spec) << false;
    spec.format = 0;
    QTest::newRow("first byte 0") << makeBlob(spec) << false;
    spec = {};
    spec.version = 2;
    QTest::newRow("second byte 2") << makeBlob(spec) << false;
    spec = {};
    spec.extraPaths = 8;
    QTest::newRow("allowance 8") << makeBlob(spec) << true;
    spec.extraPaths = 9;
    QTest::newRow("allowance 9") << makeBlob(spec) << false;
    // 255 read as a signed byte is -1, which would pass a check that tests the upper bound alone.
    spec.extraPaths = 0xff;
    QTest::newRow("allowance 255") << makeBlob(spec) << false;
}

void TunnelRecordsTest::blobRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QCOMPARE(parseTicketBlob(bytes).has_value(), accepted);
}

void TunnelRecordsTest::acceptedItems_data()
{
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<uint>("relayId");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("udpPort");
    QTest::addColumn<int>("tcpPort");
    QTest::addColumn<int>("maxPaths");
    QTest::addColumn<qint64>("expiresAt");

    const QString host = QStringLiteral("relay-5.example.net");
    QTest::newRow("every field") << makeItem() << 77u << host << 40000 << 40001 << 2 << qint64(1700000600);
    // Without "tcpPort" the ticket takes the UDP port for both, hence 40000 twice instead of
    // 40001.
    QTest::newRow("no tcpPort: the UDP port") << without(makeItem(), "tcpPort") << 77u << host << 40000 << 40000 << 2
                                              << qint64(1700000600);
    // Missing ports become 0 and the ticket is still accepted. isPathValid is what turns down a
    // UDP port of 0, when the path is judged.
    QTest::newRow("no ports at all") << without(without(makeItem(), "tcpPort"), "udpPort") << 77u << host << 0 << 0 << 2
                                     << qint64(1700000600);
    QTest::newRow("upper-case hex") << with(with(makeItem(), "sessionId", QString::fromLatin1(SessionId.toHex().toUpper())),
                                            "sessionKey", QString::fromLatin1(SessionKey.toHex().toUpper()))
                                    << 77u << host << 40000 << 40001 << 2 << qint64(1700000600);
    // The blanks are trimmed and the parts of the address lose their leading zeros: 010 becomes
    // 10, 000 becomes 0 and 09 becomes 9.
    QTest::newRow("host with leading zeros leaves plain")
        << with(makeItem(), "host", " 010.000.0.09 ") << 77u << "10.0.0.9" << 40000 << 40001 << 2 << qint64(1700000600);
    QTest::newRow("no host") << without(makeItem(), "host") << 77u << "" << 40000 << 40001 << 2 << qint64(1700000600);

    BlobSpec spec;
    spec.extraPaths = 0;
    QTest::newRow("allowance 0") << makeItem(spec) << 77u << host << 40000 << 40001 << 0 << qint64(1700000600);
    spec.extraPaths = 8;
    QTest::newRow("allowance 8") << makeItem(spec) << 77u << host << 40000 << 40001 << 8 << qint64(1700000600);

    // 2^32 - 1 is the top of the 32-bit range. Blob and item are both set to it, so the two ids
    // still agree.
    spec = {};
    spec.relayId = 0xffffffffu;
    QTest::newRow("largest relay id")
        << with(makeItem(spec), "relayId", jsonNumber("4294967295")) << 0xffffffffu << host << 40000 << 40001 << 2
        << qint64(1700000600);
    // The fraction is dropped before the comparison with the blob: 77.9 counts as 77. The server
    // id is stricter, as 5.5 is refused there.
    QTest::newRow("relay id's integral part") << with(makeItem(), "relayId", 77.9) << 77u << host << 40000 << 40001 << 2
                                              << qint64(1700000600);
    // The two ends of the qint64 range have to arrive unchanged. A detour through double would
    // turn the upper one into 2^63, a value refusedItems expects to be turned down.
    QTest::newRow("largest expiry value") << with(makeItem(), "expiresAt", jsonNumber("9223372036854775807")) << 77u
                                          << host << 40000 << 40001 << 2 << std::numeric_limits<qint64>::max();
    QTest::newRow("lowest expiry value") << with(makeItem(), "expiresAt", jsonNumber("-9223372036854775808")) << 77u
                                         << host << 40000 << 40001 << 2 << std::numeric_limits<qint64>::min();
    QTest::newRow("expiry value as a fraction") << with(makeItem(), "expiresAt", 1700000600.75) << 77u << host << 40000
                                                << 40001 << 2 << qint64(1700000600);
}

void TunnelRecordsTest::acceptedItems()
{
    QFETCH(QJsonObject, item);
    QFETCH(uint, relayId);
    QFETCH(QString, host);
    QFETCH(int, udpPort);
    QFETCH(int, tcpPort);
    QFETCH(int, maxPaths);
    QFETCH(qint64, expiresAt);

    const auto ticket = parseTunnelTicket(item);
    QVERIFY(ticket);
    // Server id, HTTP port and key id are compared with constants because no row changes them in
    // makeItem.
    QCOMPARE(ticket->serverId, 5);
    QCOMPARE(ticket->relayId, relayId);
    QCOMPARE(ticket->host, host);
    QCOMPARE(ticket->udpPort, udpPort);
    QCOMPARE(ticket->tcpPort, tcpPort);
    QCOMPARE(ticket->httpPort, 8080);
    QCOMPARE(ticket->keyId, 3);
    QCOMPARE(ticket->maxPaths, maxPaths);
    QCOMPARE(ticket->expiresAt, expiresAt);
    QCOMPARE(ticket->sessionId, SessionId);
    QCOMPARE(ticket->sessionKey, SessionKey);
    // The ticket keeps the decoded blob, not its base64 text. Decoding the row's own item lets the
    // rows with other allowances or relay ids share this check.
    QCOMPARE(ticket->ticket, QByteArray::fromBase64(item.value("ticket").toString().toLatin1()));
    // Holds for the rows without a host or ports too, so validity of a ticket doesn't depend on
    // where the relay is reached.
    QVERIFY(isTicketValid(*ticket));
}

// Each row takes an item that would be accepted and spoils it in one respect, so a refusal points
// to the check named by the row.
void TunnelRecordsTest::refusedItems_data()
{
    QTest::addColumn<QJsonObject>("item");

    const QString id = QString::fromLatin1(SessionId.toHex());
    const QString key = QString::fromLatin1(SessionKey.toHex());
    QTest::newRow("session id of 15 digits") << with(makeItem(), "sessionId", id.left(15));
    QTest::newRow("session id of 17 digits") << with(makeItem(), "sessionId", id + "0");
    // 15 good digits and a "g" make the right length of 16, so the length check can't be what
    // refuses it. The key with a blank below works the same way with 63 + 1 characters.
    QTest::newRow("session id with a non-hex digit") << with(makeItem(), "sessionId", id.left(15) + "g");
    QTest::newRow("session id missing") << without(makeItem(), "sessionId");
    QTest::newRow("session key of 63 digits") << with(makeItem(), "sessionKey", key.left(63));
    QTest::newRow("session key of 65 digits") << with(makeItem(), "sessionKey", key + "0");
    QTest::newRow("session key with a blank") << with(makeItem(), "sessionKey", key.left(63) + " ");
    QTest::newRow("session key as a number") << with(makeItem(), "sessionKey", 12);

    const QString ticket = makeItem().value("ticket").toString();
    // The first character is replaced rather than added, which keeps the text's length. A lenient
    // decoder would skip the "*" and go on.
    QTest::newRow("ticket with a character outside base64") << with(makeItem(), "ticket", "*" + ticket.mid(1));
    // The appended "-_" makes sure that characters of the URL alphabet are present even if the
    // blob's base64 has no "+" or "/" to replace.
    QTest::newRow("ticket in the URL alphabet") << with(makeItem(), "ticket", QString(ticket).replace('+', '-').replace('/', '_') + "-_");
    // 56 bytes are 18 groups of three and two left over, so the base64 is 76 characters ending in
    // a single "=". Cutting one character removes just that padding.
    QTest::newRow("ticket without its padding") << with(makeItem(), "ticket", ticket.chopped(1));
    QTest::newRow("ticket with a non-ASCII character") << with(makeItem(), "ticket", QStringLiteral("\u00e9") + ticket.mid(1));
    QTest::newRow("ticket missing") << without(makeItem(), "ticket");

    BlobSpec spec;
    spec.size = 55;
    QTest::newRow("blob of 55 bytes") << makeItem(spec);
    spec.size = 57;
    QTest::newRow("blob of 57 bytes") << makeItem(spec);
    spec = {};
    spec.format = 2;
    QTest::newRow("blob's first byte 2") << makeItem(spec);
    spec = {};
    spec.version = 0;
    QTest::newRow("blob's second byte 0") << makeItem(spec);
    spec = {};
    spec.extraPaths = 9;
    QTest::newRow("allowance 9") << makeItem(spec);

    QTest::newRow("server id 0") << with(makeItem(), "serverId", 0);
    QTest::newRow("server id negative") << with(makeItem(), "serverId", -5);
    QTest::newRow("server id missing") << without(makeItem(), "serverId");
    QTest::newRow("server id a fraction") << with(makeItem(), "serverId", 5.5);
    // 4294967301 is 2^32 + 5. Cut to 32 bits it would become 5, the id of the accepted item.
    QTest::newRow("server id past int32") << with(makeItem(), "serverId", jsonNumber("4294967301"));

    QTest::newRow("relay id differs from the blob's") << with(makeItem(), "relayId", 78);
    // The blob's session id ends in 89 while the item keeps the constant ending in 88. Both are
    // well formed; the disagreement is what refuses the item.
    spec = {};
    spec.sessionId = QByteArray::fromHex("1122334455667789");
    QTest::newRow("session id differs from the blob's") << makeItem(spec);

    spec = {};
    spec.expiresAt = 1601;
    QTest::newRow("lifetime 601 s") << makeItem(spec);
    spec.expiresAt = 1000;
    QTest::newRow("lifetime 0") << makeItem(spec);
    spec.expiresAt = 999;
    QTest::newRow("expiry before issue") << makeItem(spec);
    // The issue time lies 256 seconds before the 32-bit wrap and the expiry 256 after it. An
    // unsigned subtraction gives 0x200, or 512 seconds, which looks like a proper lifetime, so the
    // order of the two times has to be checked as well.
    spec.issuedAt = 0xffffff00u;
    spec.expiresAt = 0x100;
    QTest::newRow("expiry past a wrapped issue time") << makeItem(spec);

    // Each of these would match the blob after an unchecked conversion.
    spec = {};
    // The low 32 bits of 2^32 are 0, so this blob id would match after a plain cut. The next row
    // sends the same value as a double, in case integers and doubles are converted differently.
    spec.relayId = 0;
    QTest::newRow("relay id 2^32 against blob id 0") << with(makeItem(spec), "relayId", jsonNumber("4294967296"));
    QTest::newRow("relay id 2^32 as a double") << with(makeItem(spec), "relayId", 4294967296.0);
    // -1 converted to an unsigned 32-bit number is 0xffffffff, exactly this blob id.
    spec.relayId = 0xffffffffu;
    QTest::newRow("relay id -1 against blob id 2^32-1") << with(makeItem(spec), "relayId", -1);
    // 4294967373 is 2^32 + 77, which would shrink to the ordinary relay id.
    spec.relayId = RelayId;
    QTest::newRow("relay id 2^32+77") << with(makeItem(spec), "relayId", jsonNumber("4294967373"));
    QTest::newRow("relay id 1e300") << with(makeItem(), "relayId", 1e300);
    // One more than the largest qint64. Converting a double outside the target's range to an
    // integer is undefined in C++, so the range must be tested before the conversion, here and for
    // 1e300 and 1e19.
    QTest::newRow("expiry value 2^63") << with(makeItem(), "expiresAt", jsonNumber("9223372036854775808"));
    QTest::newRow("expiry value -1e300") << with(makeItem(), "expiresAt", -1e300);
    QTest::newRow("expiry value 1e19") << with(makeItem(), "expiresAt", 1e19);
}

void TunnelRecordsTest::refusedItems()
{
    QFETCH(QJsonObject, item);
    QVERIFY(!parseTunnelTicket(item));
}

// Takes the time before and after parsing and expects the deadline between the two, each moved on
// by the lifetime. This needs no tolerance for slow machines, since the parser must have read the
// clock somewhere in between.
void TunnelRecordsTest::deadlineCountsTheLifetimeFromParsing()
{
    struct Case {
        std::uint32_t issuedAt;
        std::uint32_t expiresAt;
        qint64 lifetimeMs;
    };
    // The service's own clock is far from ours in the second case: only the
    // difference counts.
    for (const Case c : {Case{1000, 1600, 600000}, Case{4000000000u, 4000000030u, 30000}, Case{5, 6, 1000}}) {
        BlobSpec spec;
        spec.issuedAt = c.issuedAt;
        spec.expiresAt = c.expiresAt;
        const qint64 before = QDeadlineTimer::current().deadline();
        const auto ticket = parseTunnelTicket(makeItem(spec));
        const qint64 after = QDeadlineTimer::current().deadline();
        QVERIFY(ticket);
        QVERIFY(!ticket->deadline.isForever());
        QVERIFY(ticket->deadline.deadline() >= before + c.lifetimeMs);
        QVERIFY(ticket->deadline.deadline() <= after + c.lifetimeMs);
        // Time has passed since parsing, so the rest may be below the full lifetime but not above
        // it. The one-second case needs this point to be reached within that second.
        QVERIFY(ticket->remainingMs() <= c.lifetimeMs);
        QVERIFY(ticket->remainingMs() > 0);
    }
}

void TunnelRecordsTest::validity_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("remainingMs");
    QTest::addColumn<TunnelTicket>("ticket");

    // A default-constructed ticket must count as expired as well as invalid, with no time left
    // rather than an endless deadline.
    QTest::newRow("empty ticket") << false << qint64(0) << TunnelTicket{};

    TunnelTicket expired = validTicket();
    // A timer of 0 ms has expired as soon as it exists, so the row needs no waiting. The other
    // fields stay good, which leaves the deadline as the sole reason.
    expired.deadline = QDeadlineTimer(0, Qt::CoarseTimer);
    QTest::newRow("expired") << false << qint64(0) << expired;

    // From here the deadline is still running and one field has the wrong size. The -1 makes the
    // test confirm that time is left, so expiry can't explain the refusal.
    TunnelTicket shortId = validTicket();
    shortId.sessionId.chop(1);
    QTest::newRow("session id of 7 bytes") << false << qint64(-1) << shortId;
    TunnelTicket longBlob = validTicket();
    longBlob.ticket.append('\0');
    QTest::newRow("blob of 57 bytes") << false << qint64(-1) << longBlob;
    TunnelTicket noKey = validTicket();
    noKey.sessionKey.clear();
    QTest::newRow("no key") << false << qint64(-1) << noKey;
    QTest::newRow("fresh") << true << qint64(-1) << validTicket();
}

void TunnelRecordsTest::validity()
{
    QFETCH(bool, valid);
    QFETCH(qint64, remainingMs); // -1: some time left
    QFETCH(TunnelTicket, ticket);
    QCOMPARE(isTicketValid(ticket), valid);
    if (remainingMs >= 0)
        QCOMPARE(ticket.remainingMs(), remainingMs);
    else
        QVERIFY(ticket.remainingMs() > 0);
}

// The routing list spells its keys "udp_port" and "http_port", unlike the ticket item's "udpPort"
// and "httpPort". An element taken from makeItem would not serve here.
void TunnelRecordsTest::routingElements_data()
{
    QTest::addColumn<QJsonObject>("element");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("label");

    const QJsonObject good{{"id", 9},         {"host", "relay-9.example.net"}, {"udp_port", 40000},
                           {"http_port", 8080}, {"region", "Europa"},           {"country", "Alemanha"}};
    // A middle dot with a blank on either side joins region and country. If one of them is empty
    // or missing, the label is the other one alone, without the separator.
    const QString dot = QStringLiteral(" \u00b7 ");
    QTest::newRow("region and country") << good << true << "relay-9.example.net" << "Europa" + dot + "Alemanha";
    QTest::newRow("no region") << with(good, "region", "") << true << "relay-9.example.net" << "Alemanha";
    QTest::newRow("no country") << without(good, "country") << true << "relay-9.example.net" << "Europa";
    QTest::newRow("neither") << without(without(good, "country"), "region") << true << "relay-9.example.net" << "";
    QTest::newRow("host trimmed") << with(good, "host", "  relay-9.example.net\t") << true << "relay-9.example.net"
                                  << "Europa" + dot + "Alemanha";
    QTest::newRow("host with leading zeros leaves plain") << with(good, "host", "203.000.113.007") << true
                                                          << "203.0.113.7" << "Europa" + dot + "Alemanha";
    QTest::newRow("udp port 65535") << with(good, "udp_port", 65535) << true << "relay-9.example.net"
                                    << "Europa" + dot + "Alemanha";
    // A colon refuses IPv6 addresses as well as a host with a port attached. This row and those
    // with a comma, blank, tab or quote inside the host expect the element to be dropped, not
    // repaired.
    QTest::newRow("host with a colon") << with(good, "host", "::1") << false << "" << "";
    QTest::newRow("host with a comma") << with(good, "host", "a,b") << false << "" << "";
    QTest::newRow("host with a space") << with(good, "host", "relay 9") << false << "" << "";
    QTest::newRow("host with a tab") << with(good, "host", "relay\t9") << false << "" << "";
    QTest::newRow("host with a double quote") << with(good, "host", "relay\"9") << false << "" << "";
    QTest::newRow("blank host") << with(good, "host", "   ") << false << "" << "";
    QTest::newRow("host not a text") << with(good, "host", 9) << false << "" << "";
    QTest::newRow("udp port 0") << with(good, "udp_port", 0) << false << "" << "";
    QTest::newRow("udp port 70000") << with(good, "udp_port", 70000) << false << "" << "";
    QTest::newRow("udp port missing") << without(good, "udp_port") << false << "" << "";
    QTest::newRow("udp port as text") << with(good, "udp_port", "40000") << false << "" << "";
    QTest::newRow("id 0") << with(good, "id", 0) << false << "" << "";
    QTest::newRow("id negative") << with(good, "id", -9) << false << "" << "";
    QTest::newRow("id missing") << without(good, "id") << false << "" << "";
}

void TunnelRecordsTest::routingElements()
{
    QFETCH(QJsonObject, element);
    QFETCH(bool, kept);
    QFETCH(QString, host);
    QFETCH(QString, label);

    const QList<TunnelPath> paths = parseRoutingServers(QJsonArray{element});
    QCOMPARE(paths.size(), kept ? 1 : 0);
    // A dropped element leaves an empty list, so reading paths[0] below would be out of bounds.
    if (!kept)
        return;
    QCOMPARE(paths[0].serverId, element.value("id").toInt());
    QCOMPARE(paths[0].host, host);
    QCOMPARE(paths[0].udpPort, element.value("udp_port").toInt());
    QCOMPARE(paths[0].httpPort, 8080);
    QCOMPARE(paths[0].label, label);
    // The routing list carries no tickets. A path from it starts with an empty one, which
    // isTicketValid refuses.
    QVERIFY(paths[0].ticket.ticket.isEmpty());
}

void TunnelRecordsTest::routingListKeepsOrderAndSkipsJunk()
{
    // Leaves out "http_port", region and country, so these elements also show that a missing HTTP
    // port becomes 0 and doesn't drop the server.
    const auto server = [](int id) {
        return QJsonObject{{"id", id}, {"host", QStringLiteral("10.0.0.%1").arg(id)}, {"udp_port", 40000 + id}};
    };
    // Text, null, a number and a nested array stand between the servers. The nested array is
    // skipped whole, so server 4 must not turn up, and 3, 1, 2 must keep the order of the list,
    // not of their ids.
    const QJsonArray servers{server(3), "text", server(1), QJsonValue(), 17, QJsonArray{server(4)}, server(2)};
    const QList<TunnelPath> paths = parseRoutingServers(servers);
    QCOMPARE(paths.size(), 3);
    QCOMPARE(paths[0].serverId, 3);
    QCOMPARE(paths[1].serverId, 1);
    QCOMPARE(paths[2].serverId, 2);
    QCOMPARE(paths[2].udpPort, 40002);
    QCOMPARE(paths[2].httpPort, 0);
    QVERIFY(parseRoutingServers(QJsonArray{}).isEmpty());
}

void TunnelRecordsTest::pathValidity_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("udpPort");
    QTest::addColumn<bool>("valid");

    QTest::newRow("address") << "203.0.113.7" << 1 << true;
    QTest::newRow("name") << "relay.example.net" << 65535 << true;
    QTest::newRow("empty host") << "" << 40000 << false;
    QTest::newRow("port 0") << "203.0.113.7" << 0 << false;
    // The port is an int, so values beyond 16 bits reach the check. Cut to 16 bits, 65536 would be
    // 0, but -40000 in the next row would become 25536 and pass as a real port.
    QTest::newRow("port 65536") << "203.0.113.7" << 65536 << false;
    QTest::newRow("negative port") << "203.0.113.7" << -40000 << false;
    QTest::newRow("host with a newline") << "relay\nx" << 40000 << false;
    QTest::newRow("host and port") << "203.0.113.7:40000" << 40000 << false;
}

void TunnelRecordsTest::pathValidity()
{
    QFETCH(QString, host);
    QFETCH(int, udpPort);
    QFETCH(bool, valid);
    TunnelRequest request;
    request.exit.host = host;
    request.exit.udpPort = udpPort;
    QCOMPARE(isPathValid(request.exit), valid);
    // Nothing but the exit is set, so the request must get the same answer as its exit path.
    QCOMPARE(isPathValid(request), valid);
}

namespace {

// Declares the signals with the record types as arguments, as a queued connection needs them.
// Because a Q_OBJECT class sits in this source file, the .moc include at the end is required.
class Planned : public QObject {
    Q_OBJECT
signals:
    void planned(const TunnelRequest& request);
    void renewed(int channel, const QList<TunnelTicket>& tickets);
};

} // namespace

// A queued signal stores copies of its arguments and delivers them later from the event loop, so
// Qt must know how to copy the record types. The test sends a full request and a list of tickets
// that way and checks what arrives.
void TunnelRecordsTest::recordsTravelThroughQueuedSignals()
{
    // Must come before the lookups: QMetaType::fromName finds a type by its text name only once it
    // has been registered.
    registerTunnelRecordTypes();
    QVERIFY(QMetaType::fromName("TunnelRequest").isValid());
    QVERIFY(QMetaType::fromName("QList<TunnelTicket>").isValid());

    TunnelRequest request;
    request.exit.serverId = 5;
    request.exit.host = QStringLiteral("203.0.113.7");
    request.exit.ticket = validTicket();
    TunnelPath entry;
    entry.serverId = 6;
    entry.ticket = validTicket();
    request.entries = {entry};
    request.maxPaths = 2;
    request.requestedPaths = 3;
    request.processDirs = QStringLiteral("/games/a|/games/b");
    request.parentPid = 4321;

    Planned source;
    QObject receiver;
    std::optional<TunnelRequest> got;
    QList<TunnelTicket> tickets;
    // The connection type is given explicitly. Sender and receiver live in the same thread, where
    // the default would call the lambda directly and nothing would be queued.
    connect(&source, &Planned::planned, &receiver, [&](const TunnelRequest& r) { got = r; }, Qt::QueuedConnection);
    connect(&source, &Planned::renewed, &receiver, [&](int, const QList<TunnelTicket>& t) { tickets = t; },
            Qt::QueuedConnection);
    emit source.planned(request);
    emit source.renewed(0, {request.exit.ticket, entry.ticket});
    // Nothing has been delivered yet at this point. Clearing the original proves that the receiver
    // gets its own copy and doesn't look at the sender's object.
    request = {};
    // QTRY_VERIFY runs the event loop while it waits, which is what delivers the queued calls. A
    // plain QVERIFY here would fail.
    QTRY_VERIFY(got.has_value());
    QTRY_COMPARE(tickets.size(), 2);
    QCOMPARE(got->exit.host, QStringLiteral("203.0.113.7"));
    QCOMPARE(got->entries.size(), 1);
    QCOMPARE(got->entries[0].serverId, 6);
    QVERIFY(isTicketValid(got->entries[0].ticket));
    QCOMPARE(got->requestedPaths, 3);
    QCOMPARE(got->processDirs, QStringLiteral("/games/a|/games/b"));
    QCOMPARE(got->parentPid, 4321);
    // The second ticket in the list is the entry's, so this checks that the list arrived whole and
    // with its key bytes intact.
    QCOMPARE(tickets[1].sessionKey, SessionKey);
}

// Creates a QCoreApplication without any GUI, which is enough for the event loop the queued
// signals need.
QTEST_GUILESS_MAIN(TunnelRecordsTest)
#include "tst_tunnelrecords.moc"

// The application's pipe lines and sluicer's command line, read back by
// sluicer's own readers: what the writers produce must be what sluicer takes.
#include "sluicer/HelperArguments.h"
#include "sluicer/HelperMessages.h"
#include "tickets/TunnelRequest.h"

#include "pipe/ConfigMessage.h"
#include "pipe/RenewMessage.h"
#include "run/CommandLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <arpa/inet.h>
#include <cstdint>

namespace {

constexpr int TicketLifetimeMs = 60000;
const QString PipeName = QStringLiteral("\\\\.\\pipe\\quorvel-0123456789abcdef0123456789abcdef");

// Repeatable filler: seed 1 gives 37, 48, 59 and so on, modulo 256. Different small seeds start on
// different bytes, so mixed-up ids, keys or tickets do not compare equal. The loop writes every
// byte, so the uninitialized start is never read.
QByteArray filled(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((seed * 37 + i * 11) & 0xff);
    return bytes;
}

// A channel-0 ticket sluicer accepts: its blob names its session id and
// admits `allowance` extra paths.
TunnelTicket makeTicket(int seed, int allowance = 2, int lifetimeMs = TicketLifetimeMs)
{
    TunnelTicket ticket;
    ticket.serverId = 100 + seed;
    ticket.relayId = static_cast<std::uint32_t>(seed);
    ticket.sessionId = filled(TunnelTicket::SessionIdSize, seed);
    ticket.sessionKey = filled(TunnelTicket::SessionKeySize, seed + 50);
    ticket.ticket = filled(56, seed + 90);
    // The filler has to come first, because the next lines overwrite its head: bytes 0 to 2, then
    // the session id from byte 8.
    ticket.ticket[0] = 1;
    ticket.ticket[1] = 1;
    ticket.ticket[2] = static_cast<char>(allowance);
    ticket.ticket.replace(8, 8, ticket.sessionId);
    // The time runs from here, so a test can only bound the remaining lifetime, not compare it
    // exactly.
    ticket.deadline = QDeadlineTimer(lifetimeMs);
    return ticket;
}

TunnelPath makePath(int serverId, const QString& host, int port, int seed)
{
    TunnelPath path;
    path.serverId = serverId;
    path.host = host;
    path.udpPort = port;
    // The ticket keeps its own serverId, 100 + seed, which differs from the path's. The tests can
    // thus tell which of the two a writer used.
    path.ticket = makeTicket(seed);
    return path;
}

TunnelRequest threePathRequest(int maxPaths)
{
    TunnelRequest request;
    request.exit = makePath(7, QStringLiteral("198.18.0.10"), 51820, 1);
    // The second entry's host has a leading zero on purpose: the config line must carry it as
    // 10.0.0.7.
    request.entries = {makePath(8, QStringLiteral("198.18.1.20"), 51821, 2),
        makePath(9, QStringLiteral("010.0.0.7"), 51822, 3)};
    request.maxPaths = maxPaths;
    return request;
}

// The result is in network byte order, the form in which sluicer's parsed path holds its address.
std::uint32_t networkAddress(const char* dotted)
{
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return address.s_addr;
}

// Views the container's storage as raw bytes. size() is taken as a byte count, so the elements
// must be one byte wide and contiguous.
template<typename Bytes>
QByteArray asBytes(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A failed QCOMPARE returns from this helper only: the test is marked as failed, but the calling
// function goes on.
void compareSession(const sluicer::SessionMaterial& session, const TunnelTicket& ticket)
{
    QCOMPARE(asBytes(session.sessionId()), ticket.sessionId);
    QCOMPARE(asBytes(session.key()), ticket.sessionKey);
    QCOMPARE(asBytes(session.ticket().bytes), ticket.ticket);
}

std::string toStd(const QByteArray& line)
{
    return line.toStdString();
}

sluicer::CommandLine::Parsed parseArguments(const QStringList& arguments)
{
    // The parser expects the program's own path in front, as in a real argv; helperArguments()
    // does not supply it.
    std::vector<std::string> argv{"/usr/libexec/quorvel/sluicer"};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    return sluicer::CommandLine::parse(argv);
}

// Text that is no JSON object gives an empty object, so the failure shows up in the caller's
// checks of single values.
QJsonObject parseLine(const QByteArray& line)
{
    return QJsonDocument::fromJson(line).object();
}

} // namespace

class HelperContractTest : public QObject {
    Q_OBJECT

private slots:
    void configLineGivesSluicerThePlan_data();
    void configLineGivesSluicerThePlan();
    void configLineIsOneLineOfCompactJson();
    void renewLineCarriesOnlyValidTickets();
    void ticketTextEncodesEveryLength_data();
    void ticketTextEncodesEveryLength();
    void hostTextSurvivesAnyCharacter();
    void argumentsAreReadBackAsGiven();
    void argumentsLeaveOutWhatHasNoMeaning_data();
    void argumentsLeaveOutWhatHasNoMeaning();
};

void HelperContractTest::configLineGivesSluicerThePlan_data()
{
    QTest::addColumn<int>("maxPaths");
    QTest::addColumn<int>("pathsInUse");
    // The exit is in use whatever the limit, so the expected count is maxPaths + 1.
    QTest::newRow("no extra paths") << 0 << 1;
    QTest::newRow("one extra path") << 1 << 2;
    QTest::newRow("both entries") << 2 << 3;
}

void HelperContractTest::configLineGivesSluicerThePlan()
{
    QFETCH(int, maxPaths);
    QFETCH(int, pathsInUse);
    const TunnelRequest request = threePathRequest(maxPaths);

    // A full round trip: the application's writer makes the line, its line feed included, and
    // sluicer's parser reads it.
    const auto plan = sluicer::parseConfigMessage(toStd(configMessage(request)));

    QVERIFY(plan.has_value());
    QCOMPARE(int(plan->paths.size()), pathsInUse);
    const QList<TunnelPath> expected = QList<TunnelPath>{request.exit} + request.entries;
    const char* addresses[] = {"198.18.0.10", "198.18.1.20", "10.0.0.7"};
    for (int i = 0; i < pathsInUse; ++i) {
        const sluicer::RelayPathConfig& path = plan->paths[std::size_t(i)];
        QCOMPARE(path.isExit, i == 0);
        QCOMPARE(path.serverId, expected[i].serverId);
        QCOMPARE(path.address, networkAddress(addresses[i]));
        QCOMPARE(int(path.port), expected[i].udpPort);
        compareSession(path.session, expected[i].ticket);
        // The line carries the time left, not the full lifetime, so some of the 60000 ms may
        // already be gone.
        QVERIFY(path.lifetimeMs > 0 && path.lifetimeMs <= TicketLifetimeMs);
    }
}

void HelperContractTest::configLineIsOneLineOfCompactJson()
{
    // Even with maxPaths 0 all three relays are written, as checked below. Keeping to the limit is
    // left to sluicer's parser, which uses one path for the same request.
    const QByteArray line = configMessage(threePathRequest(0));

    QVERIFY(line.endsWith('\n'));
    // Together with the check above, this puts the only line feed at the very end, where it marks
    // the end of the message.
    QCOMPARE(line.count('\n'), 1);
    QVERIFY(!line.contains(' '));
    const QJsonObject message = parseLine(line);
    QCOMPARE(message.value("type").toString(), QStringLiteral("config"));
    // The default of -1 separates a missing maxPaths from a written 0.
    QCOMPARE(message.value("maxPaths").toInt(-1), 0);
    const QJsonArray relays = message.value("relays").toArray();
    QCOMPARE(relays.size(), 3);
    QCOMPARE(relays[0].toObject().value("role").toString(), QStringLiteral("exit"));
    QCOMPARE(relays[2].toObject().value("role").toString(), QStringLiteral("entry"));
    // The leading zero would be octal to the C library: plain decimal only.
    QCOMPARE(relays[2].toObject().value("host").toString(), QStringLiteral("10.0.0.7"));
}

void HelperContractTest::renewLineCarriesOnlyValidTickets()
{
    TunnelTicket expired = makeTicket(4);
    // A deadline of 0 ms has passed at once, so no waiting is needed.
    expired.deadline = QDeadlineTimer(0);
    const TunnelTicket shortLived = makeTicket(5, 2, 1500);

    const QByteArray line = renewMessage({expired, shortLived});

    const std::vector<sluicer::SessionRenewal> renewals = sluicer::parseRenewMessage(toStd(line));
    // The expired ticket is left out and the other still goes through; the server id, 105 and not
    // 104, shows which one remained.
    QCOMPARE(int(renewals.size()), 1);
    QCOMPARE(renewals[0].serverId, shortLived.serverId);
    compareSession(renewals[0].session, shortLived);
    const QJsonObject relay = parseLine(line).value("relays").toArray().at(0).toObject();
    QVERIFY(relay.value("expiresInMs").toInteger() > 0);
    QVERIFY(relay.value("expiresInMs").toInteger() <= 1500);
    // When no ticket is valid the message lists no relay.
    QCOMPARE(parseLine(renewMessage({expired})).value("relays").toArray().size(), 0);
}

void HelperContractTest::ticketTextEncodesEveryLength_data()
{
    QTest::addColumn<int>("length");
    // Base64 works in groups of three bytes, so the lengths cover all remainders, both near zero
    // and around the 56 bytes that makeTicket() uses: 55 leaves 1, 56 leaves 2, 57 leaves 0.
    for (int length : {0, 1, 2, 3, 4, 5, 55, 56, 57})
        QTest::addRow("%d bytes", length) << length;
}

void HelperContractTest::ticketTextEncodesEveryLength()
{
    QFETCH(int, length);
    TunnelTicket ticket = makeTicket(6);
    // This also replaces the head that makeTicket() set. That does no harm here, as only the
    // encoding is checked and sluicer's parser is not asked.
    ticket.ticket = filled(length, 200);
    QByteArray line;

    appendTicketJson(line, ticket);

    const QJsonObject entry = parseLine(line);
    // Qt's own encoder is the yardstick: standard alphabet with padding, so a single byte ends in
    // "==".
    QCOMPARE(entry.value("ticket").toString().toLatin1(), ticket.ticket.toBase64());
    QCOMPARE(entry.value("sessionId").toString().toLatin1(), ticket.sessionId.toHex());
    QCOMPARE(entry.value("sessionKey").toString().toLatin1(), ticket.sessionKey.toHex());
    QCOMPARE(entry.value("serverId").toInt(), ticket.serverId);
}

void HelperContractTest::hostTextSurvivesAnyCharacter()
{
    // A quote, a backslash and two control characters, which JSON requires to be escaped, and one
    // letter outside ASCII. The host is no IPv4 address and must come back unchanged.
    const QString host = QStringLiteral("a\"b\\c\x01\x1f\u00e9");
    QByteArray line;

    appendRelayJson(line, makePath(3, host, 9, 7), u"entry");

    QJsonParseError error{};
    const QJsonObject entry = QJsonDocument::fromJson(line, &error).object();
    // Checked first, since a failed parse would only show as empty values below.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(entry.value("host").toString(), host);
    // The path's id is the one written, not the ticket's 107.
    QCOMPARE(entry.value("serverId").toInt(), 3);
    QCOMPARE(entry.value("port").toInt(), 9);
}

void HelperContractTest::argumentsAreReadBackAsGiven()
{
    TunnelRequest request;
    request.pipeName = PipeName;
    request.udpRanges = QStringLiteral("27015-27030,3478");
    request.processes = QStringLiteral("cs2,steam");
    // Folders are separated by a bar, while process names and port ranges use commas.
    request.processDirs = QStringLiteral("/games/one|/games/two");
    request.processStrict = true;
    request.tcpRanges = QStringLiteral("443,27040-27041");
    // The two ports differ so that a swap between proxy and query port would be noticed.
    request.tcpProxyPort = 40001;
    request.tcpQueryPort = 40002;
    request.tcpResetExisting = true;
    request.statusFile = QStringLiteral("/home/u/.local/share/Quorvel/run/quorvel-helper-1.status");
    request.statsFile = QStringLiteral("/home/u/.local/share/Quorvel/run/quorvel-helper-1.stats");
    request.parentPid = 4242;

    const sluicer::CommandLine::Parsed parsed = parseArguments(helperArguments(request));

    // Stops the test before the empty optional is dereferenced, and prints the parser's own
    // message.
    QVERIFY2(parsed.options.has_value(), parsed.errorLine.c_str());
    const sluicer::HelperOptions& options = *parsed.options;
    QCOMPARE(QString::fromStdString(options.pipeName), PipeName);
    // An option that never arrived reads as empty text here and so fails the comparison.
    QCOMPARE(QString::fromStdString(options.udpRangesText.value_or("")), request.udpRanges);
    QCOMPARE(options.processNames, (std::vector<std::string>{"cs2", "steam"}));
    // sluicer keeps folders in its own normal form.
    QCOMPARE(options.processFolders, (std::vector<std::string>{"\\games\\one\\", "\\games\\two\\"}));
    QVERIFY(options.processStrict);
    // A single port becomes a range with equal ends: "443" is read as 443 to 443.
    const std::vector<sluicer::PortRange> tcp{{443, 443}, {27040, 27041}};
    QVERIFY(options.tcpRanges == tcp);
    QCOMPARE(int(options.tcpProxyPort), 40001);
    QCOMPARE(int(options.tcpQueryPort), 40002);
    QVERIFY(options.tcpResetExisting);
    QCOMPARE(QString::fromStdString(options.statusFile), request.statusFile);
    QCOMPARE(QString::fromStdString(options.statsFile), request.statsFile);
    QCOMPARE(options.parentPid, 4242);
}

void HelperContractTest::argumentsLeaveOutWhatHasNoMeaning_data()
{
    QTest::addColumn<TunnelRequest>("request");
    QTest::addColumn<QStringList>("absent");

    // The smallest request the rows share. Each row changes a copy, so it shows the effect of its
    // own settings only.
    TunnelRequest base;
    base.pipeName = PipeName;
    base.udpRanges = QStringLiteral("27015-27030");
    base.statusFile = QStringLiteral("/run/x.status");
    base.parentPid = 77;

    TunnelRequest strictAlone = base;
    strictAlone.processStrict = true;
    QTest::newRow("strict without processes or folders") << strictAlone << QStringList{"--process-strict"};

    TunnelRequest tcpWithoutRanges = base;
    // Both ports and the reset flag are set, yet all must vanish, because they mean something only
    // together with TCP ranges.
    tcpWithoutRanges.tcpProxyPort = 40001;
    tcpWithoutRanges.tcpQueryPort = 40002;
    tcpWithoutRanges.tcpResetExisting = true;
    QTest::newRow("TCP settings without TCP ranges")
        << tcpWithoutRanges
        << QStringList{"--tcp-ranges", "--tcp-proxy-port", "--tcp-query-port", "--tcp-reset-existing"};

    // The ranges are given but the ports stay unset, so no port option may be written.
    TunnelRequest zeroPorts = base;
    zeroPorts.tcpRanges = QStringLiteral("443");
    QTest::newRow("TCP ranges with unset ports")
        << zeroPorts << QStringList{"--tcp-proxy-port", "--tcp-query-port", "--tcp-reset-existing"};

    QTest::newRow("direct start") << base << QStringList{"--stats-file", "--process", "--process-dir"};
}

void HelperContractTest::argumentsLeaveOutWhatHasNoMeaning()
{
    QFETCH(TunnelRequest, request);
    QFETCH(QStringList, absent);

    const QStringList arguments = helperArguments(request);

    // contains() compares whole arguments, so looking for "--process" does not stumble over
    // "--process-strict" or "--process-dir".
    for (const QString& option : absent)
        QVERIFY2(!arguments.contains(option), qPrintable(option));
    // Whatever is left out, sluicer still takes the rest.
    const sluicer::CommandLine::Parsed parsed = parseArguments(arguments);
    QVERIFY2(parsed.options.has_value(), parsed.errorLine.c_str());
    QCOMPARE(parsed.options->parentPid, 77);
}

QTEST_GUILESS_MAIN(HelperContractTest)
#include "tst_helpercontract.moc"

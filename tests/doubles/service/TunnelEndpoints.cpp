/*
 * Answers ticket and relay list requests out of one in-memory relay table. A request first passes
 * the session check; a ticket request then has its body validated, its ids looked up in the table
 * and each relay found turned into one item by the mint. The session bytes kept per channel and
 * server id are fed into the next issue, which is how a relay keeps its session between tickets.
 * Setters change what later replies contain, and replacing the secret also drops the kept
 * sessions.
 */
#include "TunnelEndpoints.h"

#include "AuthEndpoints.h"
#include "RecordedRequest.h"
#include "ServiceStandIn.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

constexpr int KeyId = 1;
constexpr int LargestAllowance = 8;

// A JSON 3 or 3.0 passes, while 2.5, the string "3" and a missing key do not. Infinity equals its
// own floor, so it has to be ruled out separately.
bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::floor(number) == number;
}

// The ids asked for, distinct, in their order; nothing when the body is no
// ticket request.
std::optional<QList<int>> askedIds(const QJsonObject &body)
{
    const QJsonValue servers = body.value(QStringLiteral("servers"));
    if (!servers.isArray() || !isWholeNumber(body.value(QStringLiteral("channel"))))
        return std::nullopt;
    QList<int> ids;
    for (const QJsonValue &id : servers.toArray()) {
        // The bound keeps each id inside the range of int. Beyond that range toInt() falls back to
        // 0, and different large ids would merge into one.
        if (!isWholeNumber(id) || std::abs(id.toDouble()) > 1e9)
            return std::nullopt;
        // Servers [3, 1, 3] become [3, 1], so a repeated id gets one ticket and counts once
        // towards MaxIdsPerRequest.
        if (!ids.contains(id.toInt()))
            ids.append(id.toInt());
    }
    return ids;
}

QByteArray bytesOf(const RelayCrypto::Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

RelayCrypto::Bytes bytesOf(const QByteArray &bytes)
{
    return RelayCrypto::Bytes(bytes.begin(), bytes.end());
}

// Reads the expiry back out of a minted ticket, where bytes 28 to 31 hold it with the highest byte
// first: 65 00 00 0A in hex gives 1694498826. The ticket must have at least 32 bytes, as no length
// is checked here.
qint64 expiryOf(const RelayCrypto::Bytes &ticket)
{
    qint64 expiresAt = 0;
    for (std::size_t i = 28; i < 32; ++i)
        expiresAt = (expiresAt << 8) | ticket[i];
    return expiresAt;
}

} // namespace

TunnelEndpoints::TunnelEndpoints(QObject *parent)
    : QObject(parent)
{
}

TunnelEndpoints *TunnelEndpoints::install(ServiceStandIn &standIn)
{
    auto *endpoints = new TunnelEndpoints(&standIn);
    standIn.setDefaultHandler("POST", QStringLiteral("/api/tunnel/tickets"),
                              [endpoints](const RecordedRequest &request) { return endpoints->tickets(request); });
    standIn.setDefaultHandler("GET", QStringLiteral("/api/servers/routing"),
                              [endpoints](const RecordedRequest &request) { return endpoints->routing(request); });
    standIn.setDefaultHandler("GET", QStringLiteral("/api/servers"),
                              [endpoints](const RecordedRequest &request) { return endpoints->servers(request); });
    return endpoints;
}

std::optional<TunnelEndpoints::Relay> TunnelEndpoints::parseRelay(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 8 && fields.size() != 9)
        return std::nullopt;
    // One flag for each of the five numbers and a last one for the positive server id and
    // non-empty host. All six are judged together once every field is read.
    bool ok[6] = {};
    Relay relay;
    relay.serverId = fields[0].toInt(&ok[0]);
    relay.relayId = fields[1].toUInt(&ok[1]);
    relay.host = fields[2].trimmed();
    relay.udpPort = fields[3].toInt(&ok[2]);
    relay.tcpPort = fields[4].toInt(&ok[3]);
    relay.httpPort = fields[5].toInt(&ok[4]);
    ok[5] = relay.serverId > 0 && !relay.host.isEmpty();
    relay.region = fields[6].trimmed();
    relay.country = fields[7].trimmed();
    // value() gives an empty string when there is no ninth field, where operator[] would go out of
    // bounds.
    relay.city = fields.value(8).trimmed();
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool each) { return each; }))
        return std::nullopt;
    return relay;
}

void TunnelEndpoints::setSessionCheck(SessionCheck check)
{
    m_sessionCheck = std::move(check);
}

void TunnelEndpoints::useAccounts(const AuthEndpoints &accounts)
{
    // The check holds its own copy of the account book object, not a reference to the caller's.
    setSessionCheck([accounts](const RecordedRequest &request) { return accounts.sessionRefusal(request); });
}

void TunnelEndpoints::setRelays(const QList<Relay> &relays)
{
    m_relays = relays;
}

QList<TunnelEndpoints::Relay> TunnelEndpoints::relays() const
{
    return m_relays;
}

void TunnelEndpoints::setSecret(const QByteArray &secret)
{
    m_mint = TicketMint(bytesOf(secret));
    // The kept sessions came from the old mint, so each relay starts from an empty session again
    // under the new secret.
    m_sessions.clear();
}

QByteArray TunnelEndpoints::secret() const
{
    return bytesOf(m_mint.secret());
}

const TicketMint &TunnelEndpoints::mint() const
{
    return m_mint;
}

void TunnelEndpoints::setLifetimeSeconds(int seconds)
{
    // The lower bound also keeps the cast to an unsigned number in ticketItem() from seeing a
    // negative: 0 becomes 1, and 900 becomes 600.
    m_lifetimeSeconds = std::clamp(seconds, 1, MaxLifetimeSeconds);
}

void TunnelEndpoints::setAllowance(int extraPaths)
{
    m_allowance = std::clamp(extraPaths, 0, LargestAllowance);
}

void TunnelEndpoints::setRenewAfter(std::optional<int> seconds)
{
    m_renewAfter = seconds;
}

void TunnelEndpoints::setMaxPaths(std::optional<int> maxPaths)
{
    m_maxPaths = maxPaths;
}

void TunnelEndpoints::newSessionFor(int serverId)
{
    // With the entry gone, ticketItem() finds empty session bytes for the relay, just as before
    // its first ticket. Removing a missing entry does nothing.
    m_sessions.remove({0, serverId});
    m_sessions.remove({1, serverId});
}

QByteArray TunnelEndpoints::sessionIdOf(int channel, int serverId) const
{
    // Channels other than 1 read as 0, the same folding tickets() applies, so both use the same
    // keys. value() looks up without adding an entry.
    return bytesOf(m_sessions.value({channel == 1 ? 1 : 0, serverId}));
}

ScriptedReply TunnelEndpoints::tickets(const RecordedRequest &request)
{
    // The session is judged before the body, so a malformed request without a live session gets
    // 401, not 400.
    if (std::optional<ScriptedReply> refused = refusal(request))
        return *refused;
    const QJsonObject body = request.json().object();
    const std::optional<QList<int>> ids = askedIds(body);
    // The limit applies to distinct ids. An empty list is valid and gets 200 with no tickets.
    if (!ids || ids->size() > MaxIdsPerRequest)
        return ScriptedReply::error(400, QStringLiteral("invalid_request"));
    const int channel = body.value(QStringLiteral("channel")).toInt() == 1 ? 1 : 0;
    QJsonArray items;
    for (const int id : *ids) {
        // Unknown ids are skipped without an error, so asking for [1, 9] when only 1 is in the
        // table gives one item. Callers match items by serverId, not by position.
        if (const Relay *known = relay(id))
            items.append(ticketItem(*known, channel));
    }
    QJsonObject reply{{QStringLiteral("tickets"), items}};
    // This tests whether a value is set, not whether it is nonzero, so a given 0 is still sent.
    if (m_renewAfter)
        reply.insert(QStringLiteral("renewAfter"), *m_renewAfter);
    if (m_maxPaths)
        reply.insert(QStringLiteral("maxPaths"), *m_maxPaths);
    return ScriptedReply::json(200, reply);
}

ScriptedReply TunnelEndpoints::routing(const RecordedRequest &request) const
{
    return relayList(request, [](const Relay &relay) {
        return QJsonObject{
            {QStringLiteral("id"), relay.serverId},
            {QStringLiteral("host"), relay.host},
            {QStringLiteral("udp_port"), relay.udpPort},
            {QStringLiteral("http_port"), relay.httpPort},
            {QStringLiteral("region"), relay.region},
            {QStringLiteral("country"), relay.country},
        };
    });
}

ScriptedReply TunnelEndpoints::servers(const RecordedRequest &request) const
{
    return relayList(request, [](const Relay &relay) {
        return QJsonObject{
            {QStringLiteral("id"), relay.serverId},
            {QStringLiteral("city"), relay.city},
            {QStringLiteral("country"), relay.country},
            {QStringLiteral("region"), relay.region},
            {QStringLiteral("host"), relay.host},
            {QStringLiteral("udp_port"), relay.udpPort},
            {QStringLiteral("http_port"), relay.httpPort},
        };
    });
}

// The shared part of both GET lists: the session check, then one object per relay in table order.
// The callers differ only in the fields their item function picks.
ScriptedReply TunnelEndpoints::relayList(const RecordedRequest &request,
                                         const std::function<QJsonObject(const Relay &)> &item) const
{
    if (std::optional<ScriptedReply> refused = refusal(request))
        return *refused;
    QJsonArray servers;
    for (const Relay &relay : m_relays)
        servers.append(item(relay));
    return ScriptedReply::json(200, QJsonObject{{QStringLiteral("servers"), servers}});
}

std::optional<ScriptedReply> TunnelEndpoints::refusal(const RecordedRequest &request) const
{
    // An installed check has the full say, and the bearer token test below is then not reached.
    if (m_sessionCheck)
        return m_sessionCheck(request);
    if (request.hasBearerToken())
        return std::nullopt;
    return ScriptedReply::json(401, QJsonObject{{QStringLiteral("error"), QStringLiteral("unauthorized")},
                                                {QStringLiteral("code"), QStringLiteral("unauthorized")}});
}

// The first match wins if an id occurs twice. The pointer leads into the table itself, so it must
// not be kept across setRelays().
const TunnelEndpoints::Relay *TunnelEndpoints::relay(int serverId) const
{
    const auto found = std::find_if(m_relays.cbegin(), m_relays.cend(),
                                    [serverId](const Relay &relay) { return relay.serverId == serverId; });
    return found == m_relays.cend() ? nullptr : &*found;
}

QJsonObject TunnelEndpoints::ticketItem(const Relay &relay, int channel)
{
    // operator[] adds empty bytes on a relay's first ticket in this channel. The reference stays
    // good because nothing else is inserted into the hash before it is written back below.
    RelayCrypto::Bytes &session = m_sessions[{channel, relay.serverId}];
    // The ticket is minted for the relay's own id, while sessions are keyed by server id. The
    // setters' clamps make both narrowing casts lossless.
    const TicketMint::Issued issued = m_mint.issue(relay.relayId, static_cast<std::uint8_t>(m_allowance),
                                                   static_cast<std::uint32_t>(m_lifetimeSeconds), session);
    // Storing the id that was issued lets the next ticket in this channel continue the same
    // session.
    session = issued.sessionId;
    // The expiry comes from the ticket's own bytes, so the reply cannot disagree with it. relayId
    // is widened because QJsonValue has no unsigned constructor and the call would be ambiguous.
    return QJsonObject{
        {QStringLiteral("serverId"), relay.serverId},
        {QStringLiteral("relayId"), static_cast<qint64>(relay.relayId)},
        {QStringLiteral("host"), relay.host},
        {QStringLiteral("udpPort"), relay.udpPort},
        {QStringLiteral("tcpPort"), relay.tcpPort},
        {QStringLiteral("httpPort"), relay.httpPort},
        {QStringLiteral("keyId"), KeyId},
        {QStringLiteral("expiresAt"), expiryOf(issued.ticket)},
        {QStringLiteral("sessionId"), QString::fromStdString(issued.sessionIdHex())},
        {QStringLiteral("sessionKey"), QString::fromStdString(issued.keyHex())},
        {QStringLiteral("ticket"), QString::fromStdString(issued.ticketBase64())},
    };
}

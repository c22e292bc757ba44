#include "tickets/TunnelTicket.h"

#include "common/HexText.h"
#include "common/Ipv4Text.h"
#include "tickets/TicketBlob.h"

#include <QJsonValue>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t MsPerSecond = 1000;

// The integral part of a JSON number, when it fits the target type. An
// integer the parser kept exact is taken as it is, so int64's far end
// survives; anything else goes through a range check before the conversion,
// which would be undefined out of range. A value that is not a number reads
// as 0, as the other numeric fields do.
template <typename Int>
std::optional<Int> integralPart(const QJsonValue& value)
{
    if (!value.isDouble())
        return Int{0};
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        const qlonglong exact = variant.toLongLong();
        if (exact < static_cast<qlonglong>(std::numeric_limits<Int>::min())
            || (exact > 0 && static_cast<unsigned long long>(exact) > std::numeric_limits<Int>::max()))
            return std::nullopt;
        return static_cast<Int>(exact);
    }
    const double whole = std::trunc(value.toDouble());
    // Both bounds are powers of two, so they are exact as doubles.
    const double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    const double pastHighest = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (!(whole >= lowest && whole < pastHighest))
        return std::nullopt;
    return static_cast<Int>(whole);
}

std::optional<QByteArray> ticketBytes(const QJsonValue& value)
{
    const QString text = value.toString();
    // Standard base64 with its padding: a short last group is a damaged text.
    if (text.size() % 4 != 0)
        return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

bool lifetimeAcceptable(const TicketBlob& blob)
{
    return blob.expiresAt > blob.issuedAt && blob.expiresAt - blob.issuedAt <= TicketBlob::MaxLifetimeSeconds;
}

bool sessionIdMatches(const TicketBlob& blob, const QByteArray& sessionId)
{
    return QByteArrayView(reinterpret_cast<const char*>(blob.sessionId.data()), qsizetype(blob.sessionId.size()))
        == QByteArrayView(sessionId);
}

} // namespace

std::int64_t TunnelTicket::remainingMs() const
{
    if (deadline.isForever())
        return 0;
    return std::max<std::int64_t>(0, deadline.remainingTime());
}

bool isTicketValid(const TunnelTicket& ticket)
{
    return ticket.sessionId.size() == TunnelTicket::SessionIdSize && ticket.ticket.size() == TicketBlob::Size
        && ticket.sessionKey.size() == TunnelTicket::SessionKeySize && !ticket.deadline.hasExpired();
}

std::optional<TunnelTicket> parseTunnelTicket(const QJsonObject& item)
{
    TunnelTicket parsed;
    parsed.serverId = item.value(QLatin1String("serverId")).toInt(0);
    const auto relayId = integralPart<std::uint32_t>(item.value(QLatin1String("relayId")));
    const auto expiresAt = integralPart<std::int64_t>(item.value(QLatin1String("expiresAt")));
    if (!relayId || !expiresAt)
        return std::nullopt;
    parsed.relayId = *relayId;
    parsed.expiresAt = *expiresAt;
    parsed.host = canonicalHost(item.value(QLatin1String("host")).toString().trimmed());
    parsed.udpPort = item.value(QLatin1String("udpPort")).toInt(0);
    parsed.tcpPort = item.value(QLatin1String("tcpPort")).toInt(parsed.udpPort);
    parsed.httpPort = item.value(QLatin1String("httpPort")).toInt(0);
    parsed.keyId = item.value(QLatin1String("keyId")).toInt(0);

    const QString keyText = item.value(QLatin1String("sessionKey")).toString();
    auto sessionId = bytesFromHex(item.value(QLatin1String("sessionId")).toString(), TunnelTicket::SessionIdSize);
    if (!sessionId || keyText.size() != TunnelTicket::SessionKeySize * 2)
        return std::nullopt;
    auto ticket = ticketBytes(item.value(QLatin1String("ticket")));
    if (!ticket || parsed.serverId < 1)
        return std::nullopt;
    const auto blob = parseTicketBlob(*ticket);
    if (!blob || blob->relayId != parsed.relayId || !sessionIdMatches(*blob, *sessionId) || !lifetimeAcceptable(*blob))
        return std::nullopt;
    // The key is decoded last, so no path that refuses the item leaves a
    // decoded copy of it behind.
    auto sessionKey = bytesFromHex(keyText, TunnelTicket::SessionKeySize);
    if (!sessionKey)
        return std::nullopt;

    parsed.maxPaths = blob->extraPaths;
    parsed.sessionId = std::move(*sessionId);
    parsed.ticket = std::move(*ticket);
    parsed.sessionKey = std::move(*sessionKey);
    parsed.deadline = QDeadlineTimer(std::int64_t(blob->expiresAt - blob->issuedAt) * MsPerSecond, Qt::CoarseTimer);
    return parsed;
}

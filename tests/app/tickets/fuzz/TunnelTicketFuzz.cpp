// libFuzzer target: the reader of one ticket item of the service's reply.
// The input is JSON; when it is an object its members replace those of a
// sound item, so the fuzzer reaches every check. An accepted ticket is whole:
// its byte fields have their sizes, its blob carries its relay and session
// ids, and its lifetime is within what the reader allows.
#include "tickets/TunnelTicket.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

constexpr std::int64_t LongestLifetimeMs = 600 * 1000;

QJsonObject soundItem()
{
    // Format 1, version 1, two extra paths, relay 77, the session id, issued
    // at 1000 and valid until 1600.
    const QByteArray blob = QByteArray::fromHex("0101025a0000004d1122334455667788"
                                                "5a5a5a5a5a5a5a5a000003e800000640"
                                                "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a");
    return QJsonObject{
        {"serverId", 5},
        {"relayId", 77},
        {"host", "  relay-5.example.net "},
        {"udpPort", 40000},
        {"tcpPort", 40001},
        {"httpPort", 8080},
        {"keyId", 3},
        {"expiresAt", 1700000600},
        {"sessionId", "1122334455667788"},
        {"sessionKey", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},
        {"ticket", QString::fromLatin1(blob.toBase64())},
    };
}

std::uint32_t bigEndian32(const QByteArray& bytes, qsizetype offset)
{
    std::uint32_t value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without a sound starting point the checks below would never be reached.
    static const bool soundItemPasses = parseTunnelTicket(soundItem()).has_value();
    require(soundItemPasses);
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    QJsonObject item = soundItem();
    if (document.isObject()) {
        const QJsonObject changes = document.object();
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isNull())
                item.remove(it.key());
            else
                item.insert(it.key(), it.value());
        }
    }
    const std::optional<TunnelTicket> ticket = parseTunnelTicket(item);
    if (!ticket)
        return 0;
    require(isTicketValid(*ticket));
    require(ticket->sessionId.size() == TunnelTicket::SessionIdSize);
    require(ticket->sessionKey.size() == TunnelTicket::SessionKeySize);
    require(ticket->ticket.size() == 56);
    require(bigEndian32(ticket->ticket, 4) == ticket->relayId);
    require(ticket->ticket.mid(8, TunnelTicket::SessionIdSize) == ticket->sessionId);
    require(ticket->remainingMs() > 0 && ticket->remainingMs() <= LongestLifetimeMs);
    return 0;
}
